// Template and signature lists: listing, deleting, and names that must stay inside their folder.
#include "ModuloPrueba.h"

#include "uFirmas.h"
#include "uPlantillas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

// The content is the same for each file because the tests look only at names and at whether a file
// exists.
void escribir(const QString &archivo)
{
    Fixtures::writeFile(archivo, "<p>x</p>");
}

} // namespace

// Each test builds its own TempHome and TestModule, so files written by one test or data row do
// not appear in the lists of another.
class TestPlantillas : public QObject
{
    Q_OBJECT

private slots:
    void listaSoloHtmlDeLaCarpeta()
    {
        TempHome home;
        MessageCapture cajas;
        QDir().mkpath(home.dataFolder());
        TestModule dm;
        const QString firmas = dm.RutaFirmas();
        // Of these five, three are expected in the list: notas.txt has the wrong extension and
        // sub/Otra.html lies in a subfolder, which the listing does not enter. The short extension
        // .htm counts too.
        for (const char *n : {"Ana.html", "Luis.html", "Vieja.htm", "notas.txt", "sub/Otra.html"})
            escribir(firmas + QString::fromUtf8(n));
        escribir(dm.RutaPlantillas() + QStringLiteral("Ana.html"));
        TFirmas *lista = dm.Firmas();
        lista->Actualizar();
        QStringList nombres;
        for (const QString &item : lista->Items()) {
            QVERIFY(QFileInfo(item).isAbsolute());
            nombres << QFileInfo(item).fileName();
        }
        // Sorted here because the order of Items is not part of what is checked.
        nombres.sort();
        QCOMPARE(nombres, QStringList({"Ana.html", "Luis.html", "Vieja.htm"}));

        // By name: only that signature goes, the template of the same name stays.
        QVERIFY(lista->Eliminar(QStringLiteral("Ana")));
        QVERIFY(!QFileInfo::exists(firmas + QStringLiteral("Ana.html")));
        QVERIFY(QFileInfo::exists(dm.RutaPlantillas() + QStringLiteral("Ana.html")));
        // Deleting a name that is valid but has no file returns true, since the file is already
        // absent. An invalid name returns false, as nombres() checks.
        QVERIFY(lista->Eliminar(QStringLiteral("NoExiste")));

        // By index: whatever the extension; Items keeps the path until the next listing.
        lista->Actualizar();
        const QString primero = lista->Items().first();
        // Two files are left, and either may be first. Deleting by index uses the listed path, so
        // it also removes Vieja.htm, which a name completed with .html would miss.
        QVERIFY(lista->Eliminar(0));
        QVERIFY(!QFileInfo::exists(primero));
        QCOMPARE(lista->Items().first(), primero);
        // Items was not refreshed after the deletion, so this is still 2. Valid indexes are 0 and
        // 1, and 2 is the first one past the end. The new listing below then holds 1.
        const int cuantos = int(lista->Items().size());
        QVERIFY(!lista->Eliminar(cuantos));
        QVERIFY(!lista->Eliminar(-1));
        lista->Actualizar();
        QCOMPARE(lista->Items().size(), cuantos - 1);
        lista->Limpiar();
        QVERIFY(lista->Items().isEmpty());
    }

    void nombres_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("valido");
        QTest::newRow("simple") << "Promoción de julio" << true;
        // A dot inside the name is not taken for an extension: the file becomes v1.2.html.
        QTest::newRow("con punto") << "v1.2" << true;
        QTest::newRow("vacío") << "" << false;
        QTest::newRow("solo espacios") << "   " << false;
        QTest::newRow("diagonal") << "sub/plantilla" << false;
        // The backslash is refused as well, although on Linux it is an ordinary character in a
        // file name.
        QTest::newRow("diagonal inversa") << "sub\\plantilla" << false;
        QTest::newRow("sube una carpeta") << "../Firmas/Ana" << false;
        QTest::newRow("dos puntos solos") << ".." << false;
        QTest::newRow("ruta absoluta") << "/tmp/x" << false;
        QTest::newRow("salto de línea") << "a\nb" << false;
        QTest::newRow("tabulador") << "a\tb" << false;
    }

    // A name that would leave the folder gives no file and a Spanish reason; deleting by such
    // a name touches nothing.
    void nombres()
    {
        QFETCH(QString, nombre);
        QFETCH(bool, valido);
        TempHome home;
        MessageCapture cajas;
        QDir().mkpath(home.dataFolder());
        TestModule dm;
        // A file one level up, where "../Plantillas/Victima" would reach from the signatures.
        const QString victima = dm.RutaPlantillas() + QStringLiteral("Victima.html");
        escribir(victima);
        // Both lists are used through their common base type, so the same name rule is checked for
        // templates and for signatures.
        for (TArchivosHTML *lista : std::initializer_list<TArchivosHTML *>{dm.Plantillas(), dm.Firmas()}) {
            QString error;
            const QString archivo = lista->Archivo(nombre, &error);
            if (valido) {
                // Carpeta() must end with a separator, because the name is joined to it directly.
                QCOMPARE(archivo, lista->Carpeta() + nombre + QStringLiteral(".html"));
                QVERIFY(error.isEmpty());
            } else {
                QVERIFY(archivo.isEmpty());
                // Only the start and the end of the sentence are compared, which leaves room for
                // the noun to differ between the two lists.
                QVERIFY2(error.startsWith(QStringLiteral("El nombre de la ")) && error.contains(QStringLiteral("no es válido")),
                         qPrintable(error));
                QVERIFY(!lista->Eliminar(nombre));
            }
        }
        QVERIFY(!dm.Firmas()->Eliminar(QStringLiteral("../Plantillas/Victima")));
        QVERIFY(QFileInfo::exists(victima));
    }
};

QTEST_GUILESS_MAIN(TestPlantillas)
#include "tst_plantillas.moc"
