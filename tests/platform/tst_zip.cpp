/*
 * Runs sample entry names through ZipArchive::safeEntryPath and compares the relative path it
 * returns. The rows need no archive on disk, and an empty result is how a refusal shows.
 */
#include "archive/ZipArchive.h"

#include <QTest>

// Which stored entry names may be written under the target folder, and as what.
class TstZip : public QObject
{
    Q_OBJECT

private slots:
    void nombresDeEntrada_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("ruta"); // empty: refused
        QTest::newRow("simple") << "a.txt" << "a.txt";
        QTest::newRow("subcarpeta") << "bin/a.so" << "bin/a.so";
        QTest::newRow("carpeta") << "bin/" << "bin";
        QTest::newRow("separador de Windows") << "bin\\a.dll" << "bin/a.dll";
        QTest::newRow("punto y barras dobles") << "./bin//a" << "bin/a";
        // Two dots inside a longer name are ordinary characters; only a whole ".." component
        // climbs.
        QTest::newRow("puntos en el nombre") << "a..b.txt" << "a..b.txt";
        QTest::newRow("absoluta") << "/etc/passwd" << "";
        QTest::newRow("absoluta de Windows") << "\\Windows\\a.dll" << "";
        QTest::newRow("unidad") << "C:/a.txt" << "";
        QTest::newRow("sube") << "../a.txt" << "";
        // Depth counts, not the first component: "bin" goes down one, the two ".." go up two,
        // ending one level above the target.
        QTest::newRow("sube adentro") << "bin/../../a.txt" << "";
        QTest::newRow("sube con barra invertida") << "bin\\..\\..\\a.txt" << "";
        QTest::newRow("control") << QStringLiteral("a\nb") << "";
        QTest::newRow("vacío") << "" << "";
    }
    void nombresDeEntrada()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, ruta);
        QCOMPARE(ZipArchive::safeEntryPath(nombre), ruta);
    }
};

QTEST_GUILESS_MAIN(TstZip)
#include "tst_zip.moc"
