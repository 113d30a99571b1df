// velora-cuentas: the account dialogs on a main database, to try them by hand, and their pictures.
//   velora-cuentas --base /ruta/Base.sdb      the account list (new accounts through the wizard)
//   velora-cuentas --base /ruta/Base.sdb --asistente
//   velora-cuentas --capturas docs/           PNGs of every window, on made-up data
// A bare --base name is a file of the data folder.
#include "Capturas.h"
#include "Fixtures.h"
#include "SmtpPeer.h"
#include "TempHome.h"
#include "VeloraFixture.h"

#include "fCuentaAsistente.h"
#include "fCuentaEditar.h"
#include "fCuentas.h"
#include "uVentanasCuentasQt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextStream>

#include <exception>

namespace {

using namespace Capturas;

// The lookups are used unchecked, so the wizard must own line edits with exactly these object
// names. All three are filled before btnSiguiente is pressed.
void primeraPagina(QWidget *asistente)
{
    asistente->findChild<QLineEdit *>(QStringLiteral("txtNombre"))->setText(QStringLiteral("Ventas Peñasco"));
    asistente->findChild<QLineEdit *>(QStringLiteral("txtEMail"))->setText(QStringLiteral("ventas@penasco.mx"));
    asistente->findChild<QLineEdit *>(QStringLiteral("txtClave"))->setText(QStringLiteral("clave secreta"));
}

// Looking the button up as QAbstractButton accepts push, tool and radio buttons alike. click()
// runs the connected slots before it returns, but work they start may still be going on, hence the
// esperarA calls after it.
void pulsar(QWidget *ventana, const char *boton)
{
    ventana->findChild<QAbstractButton *>(QLatin1String(boton))->click();
}

// Builds a made-up database first, then pictures each window in turn from the same data module.
// Exceptions are left to main, which turns them into exit code 1.
int capturas(const QString &carpeta)
{
    QDir().mkpath(carpeta);
    // Absolute and ending in a slash, so file names can simply be appended: "docs/" becomes
    // "<current folder>/docs/".
    const QString ruta = QDir(carpeta).absolutePath() + QLatin1Char('/');
    Fixture::Entorno entorno;
    Fixture::Datos datos;
    // The three accounts differ in port and in the number after it (587 with 2, 465 with 1, 25
    // with 0), and the last has neither user nor password.
    datos.cuentas = {{QStringLiteral("Ventas"), QStringLiteral("ventas@penasco.mx"), QStringLiteral("mail.penasco.mx"),
                      587, 2, QStringLiteral("ventas@penasco.mx"), QStringLiteral("clave secreta")},
                     {QStringLiteral("Atención a clientes"), QStringLiteral("clientes@penasco.mx"),
                      QStringLiteral("smtp.penasco.mx"), 465, 1, QStringLiteral("clientes"), QStringLiteral("otra clave")},
                     {QStringLiteral("Boletín"), QStringLiteral("boletin@penasco.mx"), QStringLiteral("mail.penasco.mx"),
                      25, 0, QString(), QString()}};
    Fixture::crear(entorno.dm, datos);
    // Both updates need the rows that crear has just written, and they must run before Abrir so
    // that the dataset reads the changed values.
    entorno.dm.Conexion().exec(QStringLiteral("update Cuentas set Encriptacion = 5 where UseTLS > 0"));
    entorno.dm.Conexion().exec(QStringLiteral("update Cuentas set Activa = 0 where Orden = 3"));
    entorno.dm.Cuentas()->Abrir();
    TdmBase *dm = &entorno.dm;

    TfrmCuentas lista(dm);
    lista.setfqyCuentas(dm->Cuentas()->Dataset());
    guardar(&lista, ruta + QStringLiteral("cuentas-lista.png"));
    lista.hide();

    // Edits whichever account the dataset opened above stands on, so this depends on Abrir having
    // run.
    TfrmCuentaEditar editor(dm);
    editor.setCuenta(dm->Cuentas()->CuentaActual());
    guardar(&editor, ruta + QStringLiteral("cuenta-editar.png"));
    editor.hide();

    // Nothing answers on this machine: the probe walks every attempt and shows its log.
    const quint16 cerrado = Fixtures::closedPort();
    {
        // The inner block destroys this wizard before the second one is built.
        TfrmCuentaAsistente asistente(dm);
        // Ignores the server and port asked for and sends every connection to the closed local
        // port. It has to be in place before btnSiguiente starts the probe; the port is captured
        // by value.
        asistente.Sonda()->setDestino(
            [cerrado](const QString &, quint16) { return std::make_pair(QStringLiteral("127.0.0.1"), cerrado); });
        asistente.show();
        primeraPagina(&asistente);
        guardar(&asistente, ruta + QStringLiteral("asistente-1-datos.png"));
        pulsar(&asistente, "btnSiguiente");
        esperarA([&] { return !asistente.EnProceso(); });
        guardar(&asistente, ruta + QStringLiteral("asistente-3-probar.png"));
        // The number in a file name is that of the page, not of the order of writing: 1, 3, 2 and
        // then 4 are produced.
        pulsar(&asistente, "btnAtras");
        asistente.findChild<QLineEdit *>(QStringLiteral("txtServidor"))->setText(QStringLiteral("mail.penasco.mx"));
        asistente.findChild<QSpinBox *>(QStringLiteral("sedPuerto"))->setValue(587);
        guardar(&asistente, ruta + QStringLiteral("asistente-2-manual.png"));
    }
    // A server that takes the first attempt: the last page.
    SmtpPeer peer;
    // Without a listening peer the wait for the last page could not be met, so the run stops here
    // with the peer's own message.
    if (!peer.isReady())
        throw std::runtime_error(peer.errorString().toStdString());
    TfrmCuentaAsistente asistente(dm);
    const quint16 puerto = peer.port();
    // Whatever candidate the probe tries lands on the peer, which is why the first attempt already
    // connects.
    asistente.Sonda()->setDestino(
        [puerto](const QString &, quint16) { return std::make_pair(QStringLiteral("127.0.0.1"), puerto); });
    asistente.show();
    primeraPagina(&asistente);
    pulsar(&asistente, "btnSiguiente");
    esperarA([&] { return asistente.Pagina() == TfrmCuentaAsistente::wipFinalizar; });
    guardar(&asistente, ruta + QStringLiteral("asistente-4-final.png"));
    return 0;
}

} // namespace

// Exit codes are 0 when done, 1 for an exception and 2 for a missing option. If both are given,
// --capturas wins over --base.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Velora Mailing"));
    QCommandLineParser opciones;
    opciones.addOption({QStringLiteral("base"), QStringLiteral("Base de datos principal."), QStringLiteral("archivo")});
    opciones.addOption({QStringLiteral("asistente"), QStringLiteral("Abre el asistente para cuenta nueva.")});
    opciones.addOption({QStringLiteral("capturas"), QStringLiteral("Guarda imágenes de las ventanas."),
                        QStringLiteral("carpeta")});
    opciones.process(app);
    try {
        if (opciones.isSet(QStringLiteral("capturas")))
            return capturas(opciones.value(QStringLiteral("capturas")));
        if (!opciones.isSet(QStringLiteral("base"))) {
            QTextStream(stderr) << "Falta --base (o --capturas).\n";
            return 2;
        }
        Fixture::Modulo dm;
        dm.AbrirBase(Fixture::archivoBase(dm, opciones.value(QStringLiteral("base"))));
        // Installed before Asistente() or Show(), the calls that need the windows.
        InstalarVentanasCuentas(dm);
        if (opciones.isSet(QStringLiteral("asistente")))
            dm.Cuentas()->Asistente();
        else
            dm.Cuentas()->Show();
        // There is no app.exec() here: the program ends as soon as Asistente() or Show() returns.
        return 0;
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
}
