/*
 * Tests the data module around its main database: creation, opening with and without a key,
 * reopening, statements, folders and naming. Most tests put TempHome and MessageCapture before
 * TestModule, because the module looks up its folders and may show a message while it is being
 * built. A base may be opened from a folder other than the data folder, yet the module remembers a
 * bare name and builds its own path from the data folder, and several tests turn on that
 * difference.
 */
#include "ModuloPrueba.h"

#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestDBase : public QObject
{
    Q_OBJECT

private slots:
    // A missing translation file costs one message and nothing more: the module still creates its
    // objects, with no base open.
    void creationWithoutTranslationShowsOneErrorAndWorks()
    {
        TempHome home;
        MessageCapture boxes;
        TestModule dm;
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.at(0).text, QStringLiteral("No se encontro el archivo de traducción."));
        QCOMPARE(boxes.at(0).flags, 16);
        QVERIFY(dm.Base());
        QVERIFY(dm.Opciones() && dm.Cuentas() && dm.Empresas());
        QVERIFY(!dm.EstaAbierta());
        // With no name set, what remains is the extension alone; other tests use this value to
        // recognise a cleared name.
        QCOMPARE(dm.Base()->NombreBase(), QStringLiteral(".sdb"));
    }

    // Each row creates one file and then tries to open a name with a key. bareName is what the
    // module should remember afterwards: the file name with its last extension replaced by .sdb,
    // so Clientes.db gives Clientes.sdb and Clientes.2023.sdb stays as it is, or just .sdb after a
    // failure.
    void opening_data()
    {
        QTest::addColumn<QString>("fileName"); // file created in a folder outside the data folder
        QTest::addColumn<QByteArray>("createKey");
        QTest::addColumn<QString>("openName"); // name opened (may differ from the created one)
        QTest::addColumn<QByteArray>("openKey");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("bareName");
        QTest::addColumn<QString>("error"); // how a failure starts: Spanish, naming the file

        QTest::newRow("plain .db outside the data folder") << "Clientes.db" << QByteArray() << "Clientes.db"
                                                          << QByteArray() << true << "Clientes.sdb" << "";
        QTest::newRow("two dots") << "Clientes.2023.sdb" << QByteArray() << "Clientes.2023.sdb" << QByteArray()
                                  << true << "Clientes.2023.sdb" << "";
        QTest::newRow("missing path fails") << "Clientes.sdb" << QByteArray() << "Otro.sdb" << QByteArray()
                                            << false << ".sdb" << "No se encontró la base de datos \"Otro.sdb\"";
        QTest::newRow("encrypted, right key") << "Cifrada.sdb" << QByteArray("s3creta") << "Cifrada.sdb"
                                              << QByteArray("s3creta") << true << "Cifrada.sdb" << "";
        QTest::newRow("encrypted, wrong key") << "Cifrada.sdb" << QByteArray("s3creta") << "Cifrada.sdb"
                                              << QByteArray("otra") << false << ".sdb"
                                              << "La base de datos \"Cifrada.sdb\" tiene otra contraseña o no es una base de datos.";
        QTest::newRow("encrypted, no key") << "Cifrada.sdb" << QByteArray("s3creta") << "Cifrada.sdb"
                                           << QByteArray() << false << ".sdb" << "La base de datos \"Cifrada.sdb\" tiene otra contraseña o no es una base de datos.";
        // A key given for an unencrypted file is a failure as well; it is not silently ignored.
        QTest::newRow("plain file, key given") << "Plana.sdb" << QByteArray() << "Plana.sdb"
                                               << QByteArray("s3creta") << false << ".sdb"
                                               << "La base de datos \"Plana.sdb\" tiene otra contraseña o no es una base de datos.";
    }

    void opening()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, createKey);
        QFETCH(QString, openName);
        QFETCH(QByteArray, openKey);
        QFETCH(bool, opens);
        QFETCH(QString, bareName);

        TempHome home;
        MessageCapture boxes;
        QTemporaryDir outside;
        Fixtures::createMainDatabase(outside.filePath(fileName), createKey);
        Fixtures::createMainDatabase(outside.filePath(QStringLiteral("Previa.sdb")));
        TestModule dm;
        // Another base is opened first, so that a failed open has an earlier name and connection
        // that it must clear.
        QVERIFY(dm.AbrirBase(outside.filePath(QStringLiteral("Previa.sdb"))));

        const QString target = outside.filePath(openName);
        bool opened = false;
        QString message;
        // A failure arrives as an exception whose text is checked below, so the test catches it
        // instead of letting it end the row.
        try {
            opened = dm.AbrirBase(target, QString::fromUtf8(openKey));
        } catch (const Db::Error &e) {
            opened = false;
            message = e.message();
        }
        // What to do, then the engine's own text for support.
        QFETCH(QString, error);
        // Rows that succeed must give no message. Rows that fail must start with the expected
        // Spanish text and end with the closing parenthesis of the engine's text.
        QVERIFY2(error.isEmpty() ? message.isEmpty() : message.startsWith(error) && message.endsWith(u')'),
                 qPrintable(message));
        QCOMPARE(opened, opens);
        QCOMPARE(dm.EstaAbierta(), opens);
        // A failed open leaves no name of the database that was open before.
        QCOMPARE(dm.Base()->NombreBase(), bareName);
        // The full name points into the data folder even though the file was opened elsewhere.
        QCOMPARE(dm.NombreBase(), dm.RutaDataBase() + bareName);
        // SQLite can create a missing file on opening. Here the target may exist only if the test
        // made it, so the "Otro.sdb" row must leave nothing behind.
        QCOMPARE(QFile::exists(target), fileName == openName);
        if (opens)
            QCOMPARE(dm.Empresa(), QStringLiteral("Empresa de Prueba"));
    }

    // An unencrypted SQLite file starts with the text "SQLite format 3" and stores strings
    // readably. Neither may show up, so the header has to be encrypted along with the content.
    void encryptedFileHidesItsText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Cifrada.sdb"));
        Fixtures::createMainDatabase(path, "clave");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("Empresa de Prueba"));
        QVERIFY(!bytes.startsWith("SQLite format 3"));
    }

    // AbrirBase() without a path takes the remembered name and looks for it in the data folder,
    // not where the file was last opened: Clientes.db opened outside becomes Clientes.sdb there.
    void reopenUsesTheDataFolderPath()
    {
        TempHome home;
        MessageCapture boxes;
        QTemporaryDir outside;
        Fixtures::createMainDatabase(outside.filePath(QStringLiteral("Clientes.db")));
        TestModule dm;
        QVERIFY(dm.AbrirBase(outside.filePath(QStringLiteral("Clientes.db"))));
        // No such file in the data folder: reopening fails rather than creating one.
        QVERIFY_THROWS_EXCEPTION(Db::Error, dm.AbrirBase());
        QVERIFY(!QFile::exists(home.dataFolder() + QStringLiteral("Clientes.sdb")));

        Fixtures::createMainDatabase(home.dataFolder() + QStringLiteral("Clientes.sdb"));
        // Opened from outside once more so that the call without a path has a name to work from;
        // this time the data folder holds a matching file.
        QVERIFY(dm.AbrirBase(outside.filePath(QStringLiteral("Clientes.db"))));
        QVERIFY(dm.AbrirBase());
        QCOMPARE(dm.Conexion().fileName(), QFileInfo(home.dataFolder() + QStringLiteral("Clientes.sdb")).absoluteFilePath());
        dm.CerrarBase();
        QVERIFY(!dm.EstaAbierta());
        QCOMPARE(dm.Base()->NombreBase(), QStringLiteral(".sdb"));
    }

    // EjecutarConsulta answers whether any row changed: false for a valid update that matches
    // nothing, true when it matches one, and an exception for a statement the engine rejects.
    void statementsAndCompanies()
    {
        TempHome home;
        MessageCapture boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Base.sdb"));
        Fixtures::createMainDatabase(path);
        {
            // The inner scope ends this connection before the module opens the same file.
            Db::Connection db;
            db.open(path);
            db.exec(QStringLiteral("insert into Empresas (RAZON_SOCIAL) values ('Uno'), ('Dos'), ('Tres')"));
        }
        TestModule dm;
        dm.AbrirBase(path);
        QVERIFY(!dm.EjecutarConsulta(QStringLiteral("update Empresas set Color = 'rojo' where RAZON_SOCIAL = 'Nadie'")));
        QVERIFY(dm.EjecutarConsulta(QStringLiteral("update Empresas set Color = 'rojo' where RAZON_SOCIAL = 'Dos'")));
        QVERIFY_THROWS_EXCEPTION(Db::Error, dm.EjecutarConsulta(QStringLiteral("update NoExiste set x = 1")));

        dm.AbrirEmpresas(false);
        QCOMPARE(dm.fdqEmpresas()->recordCount(), 3);
        QVERIFY(dm.fdqEmpresas()->locate(QStringLiteral("RAZON_SOCIAL"), QStringLiteral("Dos")));
        // The argument decides the position after reloading: true returns to the company that was
        // current, here Dos, and false starts again at the first one, Uno.
        dm.AbrirEmpresas(true);
        QCOMPARE(dm.fdqEmpresas()->text(QStringLiteral("RAZON_SOCIAL")), QStringLiteral("Dos"));
        QCOMPARE(dm.fdqEmpresas()->text(QStringLiteral("Color")), QStringLiteral("rojo"));
        dm.AbrirEmpresas(false);
        QCOMPARE(dm.fdqEmpresas()->text(QStringLiteral("RAZON_SOCIAL")), QStringLiteral("Uno"));

        // With no row in Opciones the company name is empty rather than an error.
        dm.EjecutarConsulta(QStringLiteral("delete from Opciones"));
        QCOMPARE(dm.Empresa(), QString());
    }

    // Asking for the images folder still gives its path when the data folder does not exist, but
    // creates nothing. The log folder is different: it lies elsewhere and is created on request.
    void foldersWithoutDataFolder()
    {
        TempHome home;
        MessageCapture boxes;
        TestModule dm;
        const QString imagenes = dm.RutaImagenes();
        QCOMPARE(imagenes, home.dataFolder() + QStringLiteral("Campañas/Imagenes/"));
        QVERIFY(!QFileInfo::exists(home.dataFolder()));

        const QString log = dm.RutaLog();
        // The double slash is part of the expected text, so code that tidies the path would fail
        // here.
        QVERIFY(log.endsWith(QStringLiteral("/Velora//log")));
        QVERIFY(QFileInfo(log).isDir());
        QVERIFY(!QFileInfo::exists(home.dataFolder() + QStringLiteral("Campañas")));
    }

    void foldersUnderTheDataFolder()
    {
        TempHome home;
        MessageCapture boxes;
        // With the data folder in place before the module is built, the campaign subfolders exist
        // once their paths have been asked for. Banners is the exception: its path is returned,
        // but the folder is not made.
        QDir().mkpath(home.dataFolder());
        TestModule dm;
        QCOMPARE(dm.RutaImagenes(), home.dataFolder() + QStringLiteral("Campañas/Imagenes/"));
        QVERIFY(QFileInfo(home.dataFolder() + QStringLiteral("Campañas/Imagenes")).isDir());
        QVERIFY(QFileInfo(dm.RutaPlantillas()).isDir());
        QVERIFY(QFileInfo(dm.RutaFirmas()).isDir());
        QCOMPARE(dm.RutaBanners(), home.dataFolder() + QStringLiteral("Banners/"));
        QVERIFY(!QFileInfo::exists(dm.RutaBanners()));
        QCOMPARE(dm.RutaDocumentos(), home.dataFolder());
        QCOMPARE(dm.RutaDataBase(), home.dataFolder());
    }

    // TMP is preferred to TEMP, and the current folder is used when neither is set. A trailing
    // slash is removed, so "/tmp/uno/" gives "/tmp/uno". The variables are read at each call,
    // since one module sees every change.
    void temporaryFolder()
    {
        MessageCapture boxes;
        TestModule dm;
        qputenv("TMP", "/tmp/uno/");
        qputenv("TEMP", "/tmp/dos");
        QCOMPARE(dm.RutaTemp(), QStringLiteral("/tmp/uno"));
        qunsetenv("TMP");
        QCOMPARE(dm.RutaTemp(), QStringLiteral("/tmp/dos"));
        qunsetenv("TEMP");
        QCOMPARE(dm.RutaTemp(), QDir::currentPath());
    }

    void databaseName()
    {
        MessageCapture boxes;
        TestModule dm;
        TDatosBase nombre(&dm);
        QCOMPARE(nombre.NombreBase(), QStringLiteral(".sdb"));
        nombre.setNombreBase(QStringLiteral("Clientes.sdb"));
        // setNombreBase expects a name without extension and adds .sdb whatever it is given, so a
        // name that already has it ends up with two.
        QCOMPARE(nombre.NombreBase(), QStringLiteral("Clientes.sdb.sdb"));
        nombre.setNombreBase(QStringLiteral("Clientes.2023"));
        // Titulo leaves out what follows the dot: Clientes.2023 is shown as Clientes.
        QCOMPARE(nombre.Titulo(), QStringLiteral("Clientes"));
        TDatosBase otro(&dm);
        otro.setNombreBase(QStringLiteral("Clientes"));
        nombre.Asignar(otro);
        QCOMPARE(nombre.NombreBase(), QStringLiteral("Clientes.sdb"));
        QCOMPARE(nombre.RutaCompleta(), dm.RutaDocumentosBase() + QStringLiteral("Clientes.sdb"));
        // The letters YYYYMMDD are expected literally; no date is put in their place.
        QCOMPARE(nombre.GeneradorBase(), QStringLiteral("VeloraYYYYMMDD"));
        nombre.Limpiar();
        QCOMPARE(nombre.NombreBase(), QStringLiteral(".sdb"));
    }
};

QTEST_MAIN(TestDBase)
#include "tst_dbase.moc"
