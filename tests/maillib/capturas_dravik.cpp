// Pictures of the mail library's windows for docs/: the account dialog and the compose
// window, on a throw-away home.
//   capturas_dravik <carpeta>
#include "TempHome.h"

#include "fCorreoConfig.h"
#include "fDirecciones.h"
#include "fMensaje.h"
#include "dMailing.h"
#include "uDravikMailing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>

namespace {

// Shows the window and saves its picture. A picture that cannot be saved ends the program, so a
// run that reaches its end has written them all.
void guardar(QWidget &ventana, const QString &archivo)
{
    ventana.show();
    // Ten rounds of about 20 ms give the window some 200 ms to be laid out and painted. Grabbed
    // straight after show(), it might not be finished yet.
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    if (!ventana.grab().save(archivo))
        qFatal("No se pudo guardar %s", qPrintable(archivo));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Dravik Mailing System"));
    const QString destino = app.arguments().value(1, QStringLiteral("."));
    // Created before the first TDravikMailing, so that the account stored below goes to the
    // throw-away home and not to the user's own settings.
    const TempHome hogar;
    // Without a session bus the desktop keyring cannot be reached, so the sample password does not
    // end up in the keyring of whoever runs this.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    {
        // The block ends this object before the next one is created, so the windows show an
        // account that was read back from the store.
        TDravikMailing previo;
        previo.dmMailing().Guardar({{"Nombre", QStringLiteral("Ventas Dravik")},
                                    {"Correo", QStringLiteral("ventas@dravik.mx")},
                                    {"Servidor", QStringLiteral("smtp.dravik.mx")},
                                    {"Puerto", 465},
                                    {"Usuario", QStringLiteral("ventas@dravik.mx")},
                                    {"Clave", QStringLiteral("secreta")},
                                    {"Autenticacion", true},
                                    {"Cifrado", 5}});
    }
    TDravikMailing mailing;

    TfrmCorreoConfig cuenta(mailing);
    guardar(cuenta, QDir(destino).filePath(QStringLiteral("dravik-cuenta.png")));

    TfrmMensaje mensaje(mailing);
    mensaje.fraPara->Agregar(QStringLiteral("José Pérez"), QStringLiteral("jose.perez@cliente.mx"));
    // The recipient without a name shows how a bare address looks next to the named ones.
    mensaje.fraPara->Agregar(QString(), QStringLiteral("compras@cliente.mx"));
    mensaje.fraPara->Agregar(QStringLiteral("Ana Núñez"), QStringLiteral("ana.nunez@cliente.mx"));
    mensaje.txtAsunto->setText(QStringLiteral("Cotización de equipo de oficina"));
    mensaje.rchMensaje->setHtml(QStringLiteral(
        "<p>Estimado José:</p><p>Le envío la <b>cotización</b> que nos pidió, con los precios vigentes "
        "hasta el <i>31 de enero</i>.</p><ul><li>Escritorios</li><li>Sillas</li></ul>"
        "<p>Quedo a sus órdenes.</p><p style='color:#2980b9'>Ventas Dravik</p>"));
    const QString carpeta = hogar.path();
    for (const QString &nombre : {QStringLiteral("Cotización 2027.pdf"), QStringLiteral("Catálogo.xlsx")}) {
        // Opening for writing creates an empty file, so each attachment exists on disk by the time
        // its path is added.
        QFile f(carpeta + QLatin1Char('/') + nombre);
        f.open(QIODevice::WriteOnly);
        mensaje.fraAdjuntos->Agregar(f.fileName());
    }
    guardar(mensaje, QDir(destino).filePath(QStringLiteral("dravik-nuevo-mensaje.png")));

    // Puts the same window into its sending state by hand: controls disabled, then the message
    // shown and its text set. No mail is sent for this picture.
    mensaje.Habilitar(false);
    mensaje.MostrarMsg(true);
    mensaje.setMsg(QStringLiteral("Enviando mensaje"));
    guardar(mensaje, QDir(destino).filePath(QStringLiteral("dravik-enviando.png")));

    // This dialog takes no TDravikMailing and is simply filled in through its setters.
    TfrmEditarDireccion direccion;
    direccion.setNombre(QStringLiteral("José Pérez"));
    direccion.setCorreo(QStringLiteral("jose.perez@cliente.mx"));
    guardar(direccion, QDir(destino).filePath(QStringLiteral("dravik-direccion.png")));
    return 0;
}
