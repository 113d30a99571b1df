/*
 * Checks TDravikUpdater against small files written byte by byte into a new temporary folder:
 * renup.dat for the address, reneva.ini for the update list, and version.dat for the version and
 * date of the last update. Cases either read values through the getters or change version.dat
 * through the setters and compare the resulting bytes. Date handling is tried under several
 * default locales; that setting is shared by the whole process, so it is put back after each case.
 */
#include "uUpdater.h"

#include "FirmaPrueba.h"

#include "OsError.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

// The update files of the program folder: address, update list and version file.
class TstUUpdater : public QObject
{
    Q_OBJECT

    static void escribir(const QString &ruta, const QByteArray &bytes)
    {
        // WriteOnly empties an existing file first, so a case can call this again to replace the
        // content. The file is closed on return, which makes the bytes visible to the next reader.
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    // Qt Test calls this after each data row as well, so a locale set by one row does not reach
    // the next.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void direccion_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("espacios y salto") << QByteArray("  http://a.mx/upd/ \r\n") << "http://a.mx/upd/";
        // The three mark bytes, the tab and the trailing control character 0x01 must all be gone
        // from the result.
        QTest::newRow("BOM y tabulador") << QByteArray("\xEF\xBB\xBF\thttp://a.mx/\x01") << "http://a.mx/";
        // A lone F1 byte followed by "o" is not valid UTF-8, so the text has to be read as
        // Windows-1252, where F1 is ñ.
        QTest::newRow("Windows-1252") << QByteArray("http://a.mx/a\xF1o/") << "http://a.mx/año/";
        // The length is given because the text holds zero bytes, at which a plain C string would
        // stop: 2 mark bytes plus 11 units of 2 bytes make 24.
        QTest::newRow("UTF-16 con marca") << QByteArray("\xFF\xFEh\0t\0t\0p\0:\0/\0/\0a\0/\0\r\0\n\0", 24)
                                          << "http://a/";
    }
    void direccion()
    {
        QFETCH(QByteArray, contenido);
        QFETCH(QString, esperada);
        QTemporaryDir dir;
        escribir(dir.filePath("renup.dat"), contenido);
        QCOMPARE(TDravikUpdater(dir.path()).DireccionActualizacion(), esperada);
    }

    void sinDireccionFalla()
    {
        // The folder is empty, so the address file is absent; the error has to name it so the user
        // knows what is needed.
        QTemporaryDir dir;
        TDravikUpdater u(dir.path());
        try {
            u.DireccionActualizacion();
            QFAIL("no error");
        } catch (const EOSError &e) {
            QVERIFY(e.Mensaje().contains(QLatin1String("renup.dat")));
        }
    }

    void lista()
    {
        QTemporaryDir dir;
        escribir(dir.filePath("reneva.ini"),
                 "[Update]\r\nFecha=31/12/2023\r\nVersion=3.0.0.23\r\n[Bin]\r\na.exe=a.zip\r\nb.dll=pack.zip\r\nc.txt=\r\n[EXE]\r\nMain=tesdra\r\n");
        TDravikUpdater u(dir.path());
        QCOMPARE(u.TotalBins(), 0); // nothing read before Refresh
        u.Refresh();
        QCOMPARE(u.TotalBins(), 3);
        // Entries keep the order of the [Bin] section, and an index gives the value to the right
        // of the equals sign.
        QCOMPARE(u.Bin(0), QStringLiteral("a.zip"));
        QCOMPARE(u.Bin(1), QStringLiteral("pack.zip"));
        QCOMPARE(u.Bin(2), QStringLiteral("c.txt")); // the key itself
        // With three entries the valid indexes are 0 to 2; one past the end throws instead of
        // returning an empty name.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, u.Bin(3));
        QCOMPARE(u.Ejecutable(), QStringLiteral("tesdra"));
        QCOMPARE(u.VersionINI(), QStringLiteral("3.0.0.23"));
        QCOMPARE(u.FechaINI(), QDate(2023, 12, 31));
    }

    void fechaDeLista_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("lista");
        QTest::addColumn<QDate>("fecha");
        QTest::newRow("es_MX") << "es_MX" << QByteArray("[Update]\nFecha=31/12/2023\n") << QDate(2023, 12, 31);
        // The day comes first even under a month-first locale, where 31 could not be a month.
        QTest::newRow("en_US") << "en_US" << QByteArray("[Update]\nFecha=31/12/2023\n") << QDate(2023, 12, 31);
        // Two fallbacks are kept apart: text that does not convert gives 30/12/1899, while a list
        // without the entry gives 1/1/100.
        QTest::newRow("ISO no convierte") << "es_MX" << QByteArray("[Update]\nFecha=2023-12-31\n") << QDate(1899, 12, 30);
        QTest::newRow("sin sección") << "es_MX" << QByteArray("[Bin]\n") << QDate(100, 1, 1);
    }
    void fechaDeLista()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, lista);
        QFETCH(QDate, fecha);
        QLocale::setDefault(QLocale(locale));
        QTemporaryDir dir;
        escribir(dir.filePath("reneva.ini"), lista);
        TDravikUpdater u(dir.path());
        // Loads the version part by itself; this case does not need a Refresh.
        u.CargarVersionINI();
        QCOMPARE(u.FechaINI(), fecha);
    }

    void archivoDeVersion_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("es_MX") << "es_MX";
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("de_DE") << "de_DE";
    }
    void archivoDeVersion()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        QTemporaryDir dir;
        TDravikUpdater u(dir.path());
        // With no version.dat at all, the getters answer with defaults instead of throwing.
        QCOMPARE(u.VersionUltimaActualizacion(), QStringLiteral("0"));
        QCOMPARE(u.FechaUltimaActualizacion(), QDate(100, 1, 1));

        // The date first: "0" stands in for the version until one is written.
        u.setFechaUltimaActualizacion(QDate(1999, 12, 31));
        // Line one holds the version and line two the date, each ended by CR LF, so writing the
        // date first needs something on line one.
        QVERIFY(LeerArchivo(dir.filePath("version.dat")).startsWith("0\r\n"));
        QVERIFY(LeerArchivo(dir.filePath("version.dat")).contains("1999")); // four-digit year
        QCOMPARE(u.FechaUltimaActualizacion(), QDate(1999, 12, 31));
        u.setVersionUltimaActualizacion(QStringLiteral("3.0.0.30"));
        QCOMPARE(u.VersionUltimaActualizacion(), QStringLiteral("3.0.0.30"));
        QCOMPARE(u.FechaUltimaActualizacion(), QDate(1999, 12, 31));

        // The version alone, then the date: the "Fecha" placeholder is replaced.
        QFile::remove(dir.filePath("version.dat"));
        u.setVersionUltimaActualizacion(QString());
        // An empty version still takes up its line, and no date line is written yet; the next
        // setter has to supply line two.
        QCOMPARE(LeerArchivo(dir.filePath("version.dat")), QByteArray("\r\n"));
        u.setFechaUltimaActualizacion(QDate(2030, 1, 2));
        QCOMPARE(u.FechaUltimaActualizacion(), QDate(2030, 1, 2));

        // Further lines are carried along.
        escribir(dir.filePath("version.dat"), "1\r\nno es fecha\r\nextra\r\n");
        // A second line that is there but is not a date gives the fallback date, unlike a missing
        // line, which throws.
        QCOMPARE(u.FechaUltimaActualizacion(), QDate(100, 1, 1));
        u.setVersionUltimaActualizacion(QStringLiteral("2"));
        QVERIFY(LeerArchivo(dir.filePath("version.dat")).endsWith("extra\r\n"));

        // Lines a file does not have.
        escribir(dir.filePath("version.dat"), "");
        // An existing empty file is not treated like an absent one: the absent file reads as "0",
        // this one has no first line to return.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, u.VersionUltimaActualizacion());
        escribir(dir.filePath("version.dat"), "1\r\n");
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, u.FechaUltimaActualizacion());
    }

    // The product's program reads version.dat too: a rewrite keeps the file's form.
    void archivoDeVersion_codificacion_data()
    {
        QTest::addColumn<QByteArray>("antes");
        QTest::addColumn<QByteArray>("despues");
        QTest::addColumn<QString>("version"); // the one written
        // The third line is the same before and after, so it shows whether text the setters do not
        // own survives. Its € is byte 80 in Windows-1252 and takes three bytes in UTF-8, which
        // makes a mix-up of forms visible.
        const QString leido = QStringLiteral("3.0.0.1\r\n01/02/2023\r\nAño € ok\r\n");
        // The ñ forces a choice of encoding when writing, even where the old file held nothing but
        // ASCII.
        const QString nueva = QStringLiteral("3.0.0.30-ñ");
        const QString escrito = nueva + QStringLiteral("\r\n31/12/2029\r\nAño € ok\r\n");
        // The same texts in one of the Unicode forms.
        const auto enForma = [&](const char *nombre, QStringConverter::Encoding forma, bool marca) {
            const auto en = [&](const QString &texto) {
                QStringEncoder codificador(forma, marca ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
                // encode returns a lazy object that refers to the encoder, so it is turned into
                // bytes here while the encoder still exists.
                return QByteArray(codificador.encode(texto));
            };
            QTest::newRow(nombre) << en(leido) << en(escrito) << nueva;
        };
        QTest::newRow("Windows-1252") << QByteArray("3.0.0.1\r\n01/02/2023\r\nA\xF1o \x80 ok\r\n")
                                      << QByteArray("3.0.0.30-\xF1\r\n31/12/2029\r\nA\xF1o \x80 ok\r\n") << nueva;
        // Plain ASCII fits the code page and UTF-8 equally well; the single byte F1 expected
        // afterwards shows that the code page wins.
        QTest::newRow("ASCII, como la página de códigos")
            << QByteArray("3.0.0.1\r\n01/02/2023\r\n") << QByteArray("3.0.0.30-\xF1\r\n31/12/2029\r\n") << nueva;
        // There is no mark to go by, so the form must be recognised from the bytes, and the
        // rewrite must not add a mark.
        enForma("UTF-8 sin marca", QStringConverter::Utf8, false);
        enForma("UTF-8 con marca", QStringConverter::Utf8, true);
        enForma("UTF-16 LE", QStringConverter::Utf16LE, true);
        enForma("UTF-16 BE", QStringConverter::Utf16BE, true);
        enForma("UTF-32 LE", QStringConverter::Utf32LE, true);
        enForma("UTF-32 BE", QStringConverter::Utf32BE, true);
        // A new file is in the code page; what it cannot hold goes out as UTF-8 with its mark.
        QTest::newRow("nuevo") << QByteArray() << QByteArray("3.0.0.30-\xF1\r\n31/12/2029\r\n") << nueva;
        // Windows-1252 has no ł, which is C5 82 in UTF-8. The literal is split after the mark
        // because the digit 3 would otherwise be read as part of the last hex escape.
        QTest::newRow("nuevo, letras fuera de la página")
            << QByteArray() << QByteArray("\xEF\xBB\xBF" "3.0.0.30-\xC5\x82\r\n31/12/2029\r\n")
            << QStringLiteral("3.0.0.30-ł");
    }
    void archivoDeVersion_codificacion()
    {
        QFETCH(QByteArray, antes);
        QFETCH(QByteArray, despues);
        QFETCH(QString, version);
        // Fixes the day-first form, so that 01/02/2023 reads as 1 February and the expected bytes
        // hold 31/12/2029.
        QLocale::setDefault(QLocale(QStringLiteral("es_MX")));
        QTemporaryDir dir;
        const QString ruta = dir.filePath("version.dat");
        // Empty bytes stand for "no file"; writing an empty file instead would make the setters
        // start from a different state.
        if (!antes.isEmpty())
            escribir(ruta, antes);
        TDravikUpdater u(dir.path());
        if (!antes.isEmpty()) {
            QCOMPARE(u.VersionUltimaActualizacion(), QStringLiteral("3.0.0.1"));
            QCOMPARE(u.FechaUltimaActualizacion(), QDate(2023, 2, 1));
        }
        u.setVersionUltimaActualizacion(version);
        // The second setter works on the file the first one has just written, so the form chosen
        // there has to be recognised and kept.
        u.setFechaUltimaActualizacion(QDate(2029, 12, 31));
        QCOMPARE(LeerArchivo(ruta), despues);
        QCOMPARE(u.VersionUltimaActualizacion(), version);
        QCOMPARE(u.FechaUltimaActualizacion(), QDate(2029, 12, 31));
    }
};

QTEST_GUILESS_MAIN(TstUUpdater)
#include "tst_uUpdater.moc"
