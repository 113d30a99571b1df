// The campaign dialog reached through the binding: a real load of the dialog library from
// this program's folder for each call, a missing library and one without the export.
#include "ConductorModal.h"
#include "Manejo.h"
#include "MessageCapture.h"
#include "VeloraFixture.h"

#include "OsError.h"
#include "uCampaigns.h"
#include "uDLL.h"
#include "uVentanasCampaignQt.h"

#include <QDir>
#include <QListWidget>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

namespace {

// Whether the library at `ruta` is still loaded in this process.
bool Cargada(const QString &ruta)
{
    // RTLD_NOLOAD makes dlopen hand back a handle only for a library that is already resident, so
    // asking the question never loads it.
    void *manejador = dlopen(QFile::encodeName(ruta).constData(), RTLD_NOW | RTLD_NOLOAD);
    // A successful probe adds a reference of its own. Without this dlclose the library would stay
    // in memory because of the check, and the next call of Cargada would report it as loaded.
    if (manejador)
        dlclose(manejador);
    return manejador != nullptr;
}

// The error a call throws, or an empty text.
QString Error(const std::function<void()> &llamada)
{
    // Only EOSError becomes text. Any other exception passes through and fails the running test
    // instead of looking like an expected message.
    try {
        llamada();
    } catch (const EOSError &e) {
        return e.Mensaje();
    }
    return {};
}

} // namespace

// Each test ends its dialog call by checking Cargada, so a handle left open on the confirmed,
// cancelled or failed path shows up at once. The one host window lives for the whole class and
// lends its winId to the direct DLLEditarCampaign calls.
class TestDialogoCampaign : public QObject
{
    Q_OBJECT

    QMainWindow m_anfitrion;

private slots:
    void initTestCase()
    {
        m_anfitrion.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_anfitrion));
        m_anfitrion.activateWindow();
        // The other tests need the real library, so a build that did not place it beside the
        // program stops here with a clear cause.
        QVERIFY(QFileInfo::exists(BibliotecaVelora01()));
        QCOMPARE(QFileInfo(BibliotecaVelora01()).absolutePath(), QCoreApplication::applicationDirPath());
    }

    // ShowEditCampaign lists the campaigns folder in the library's dialog; a confirm gives true.
    void confirmado()
    {
        Fixture::Entorno e;
        Fixture::Datos datos;
        datos.campaigns << Fixture::Campaign{QStringLiteral("Otoño"), 1, 0, 0};
        Fixture::crear(e.dm, datos);
        InstalarVentanasCampaign(e.dm);
        TCampaign campaign(&e.dm, QStringLiteral("Otoño"));

        // ShowEditCampaign does not return until the dialog closes, so the steps are handed over
        // before the call. They write to listadas by reference, which is why it is declared
        // outside them.
        ConductorModal conductor;
        QStringList listadas;
        conductor.Dialogo(QStringLiteral("frmEditarCampaign"), [&](QWidget *d) {
            auto *lista = control<QListWidget>(d, QStringLiteral("lvwCamapigns"));
            // The rows are read before anything is clicked, so they show what the dialog listed on
            // opening and not an effect of choosing a new campaign.
            for (int i = 0; i < lista->count(); ++i)
                listadas << propia(lista->item(i)->text());
            control<QAbstractButton>(d, QStringLiteral("rbtNueva"))->click();
            teclear(control(d, QStringLiteral("txtCampaign")), QStringLiteral("Invierno"));
            control<QAbstractButton>(d, QStringLiteral("swiPersona1"))->click();
            pulsar(d, QStringLiteral("btnGuardar"));
        });
        QVERIFY(campaign.ShowEditCampaign());
        QVERIFY(conductor.Inesperadas().isEmpty());
        QVERIFY(conductor.Terminado());
        QCOMPARE(listadas, QStringList{QStringLiteral("Otoño")});
        QVERIFY(!Cargada(BibliotecaVelora01()));
    }

    // Each call loads and unloads the library; a cancelled dialog leaves the object alone.
    void dosLlamadasCanceladas()
    {
        TempHome home;
        QDir().mkpath(home.path() + QStringLiteral("/campañas/"));
        // The second pass shows that unloading after the first leaves nothing behind that prevents
        // a fresh load.
        for (int vez = 0; vez < 2; ++vez) {
            ConductorModal conductor;
            conductor.Dialogo(QStringLiteral("frmEditarCampaign"), [](QWidget *d) { pulsar(d, QStringLiteral("btnCancelar")); });
            TDatosCampaign datos;
            // Nombre goes in holding the campaigns folder, not a campaign name. Finding the same
            // text afterwards proves that the cancelled dialog wrote nothing back.
            datos.setNombre(home.path() + QStringLiteral("/campañas/"));
            datos.setEsNueva(true);
            QVERIFY(!DLLEditarCampaign(m_anfitrion.winId(), datos));
            QVERIFY(conductor.Inesperadas().isEmpty());
            QVERIFY(conductor.Terminado());
            QCOMPARE(datos.Nombre(), home.path() + QStringLiteral("/campañas/"));
            QVERIFY(datos.Personas().Personas().isEmpty());
            QVERIFY(!Cargada(BibliotecaVelora01()));
        }
    }

    void bibliotecaInutilizable_data()
    {
        QTest::addColumn<QString>("biblioteca");
        QTest::addColumn<QString>("error");
        const QString falta = QDir::tempPath() + QStringLiteral("/no existe/libVelora01.so");
        QTest::newRow("no existe") << falta << QStringLiteral("No se encontró la biblioteca de diálogos ") + falta;
        // A bare name would go through the library search path: refused.
        QTest::newRow("sin ruta") << QStringLiteral("libVelora01.so")
                                  << QStringLiteral("La biblioteca de diálogos debe indicarse con su ruta completa");
        // This library does load; only the lookup of the function fails. The expected text is a
        // fragment, which is enough because the test searches with contains.
        QTest::newRow("sin la función") << QStringLiteral(SIN_EDITARCAMPAIGN)
                                        << QStringLiteral("no contiene la función EditarCampaign");
    }

    void bibliotecaInutilizable()
    {
        QFETCH(QString, biblioteca);
        QFETCH(QString, error);
        TDatosCampaign datos;
        datos.setNombre(QStringLiteral("/carpeta/"));
        const QString dado = Error([&] { DLLEditarCampaign(biblioteca, m_anfitrion.winId(), datos); });
        QVERIFY2(dado.contains(error), qPrintable(dado));
        QCOMPARE(datos.Nombre(), QStringLiteral("/carpeta/"));
        // Matters most for the row without the function: its library was loaded before the
        // failure, so the error path has to unload it too.
        QVERIFY(!Cargada(biblioteca));

        // Through the campaign: an error box and false.
        Fixture::Entorno e;
        Fixture::crear(e.dm, {});
        e.dm.Campaigns()->setVentanas(std::make_unique<TVentanasCampaignQt>(biblioteca));
        // Drops whatever the setup reported, so the count of 1 below belongs to ShowEditCampaign
        // alone.
        e.cajas.clear();
        TCampaign campaign(&e.dm, QStringLiteral("Otoño"));
        QVERIFY(!campaign.ShowEditCampaign());
        QCOMPARE(e.cajas.count(), 1);
        QVERIFY2(e.cajas.last().text.contains(error), qPrintable(e.cajas.last().text));
        QCOMPARE(e.cajas.last().icon, QMessageBox::Critical);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this .cpp and
// not in a header.
QTEST_MAIN(TestDialogoCampaign)
#include "tst_dialogocampaign.moc"
