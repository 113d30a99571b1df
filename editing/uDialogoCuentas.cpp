/*
 * Shared helpers for the account dialogs: error display around event handlers, filling of the two
 * encryption lists, placement over the active window and icon lookup. They keep no state.
 */
#include "uDialogoCuentas.h"

#include "dBase.h"
#include "uCuentas.h"
#include "uMyMessage.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <exception>

namespace DialogoCuentas {

void Proteger(const TdmBase *dm, const std::function<void()> &accion)
{
    try {
        accion();
    } catch (const std::exception &e) {
        // Only exceptions derived from std::exception are turned into a message; others pass
        // through to the caller.
        dm->msg()->ShowMsgError(QString::fromUtf8(e.what()));
    }
}

void LlenarCifrado(QComboBox *useTls, QComboBox *version)
{
    useTls->addItems(TextosCuenta::CaptionsUseTLS());
    useTls->setCurrentIndex(0);
    version->addItems(TextosCuenta::CaptionsSSLVersion());
    // A combo box selects its first entry when filled, so the empty choice has to be set after
    // addItems.
    version->setCurrentIndex(-1);
}

void ColocarSobreActiva(QWidget *dialogo)
{
    QWidget *activa = QApplication::activeWindow();
    if (activa == dialogo)
        return;
    QRect marco = activa ? activa->frameGeometry() : QRect();
    if (!marco.isValid()) {
        const QScreen *pantalla = QGuiApplication::primaryScreen();
        marco = pantalla ? pantalla->availableGeometry() : QRect(0, 0, 1024, 768);
    }
    // The dialog's current size is used for centring, so it must have its final size before this
    // call.
    dialogo->move(marco.center() - QPoint(dialogo->width() / 2, dialogo->height() / 2));
    if (activa) {
        dialogo->winId(); // makes the native window, so it can name its owner
        if (dialogo->windowHandle() && activa->windowHandle())
            dialogo->windowHandle()->setTransientParent(activa->windowHandle());
    }
}

QIcon Icono(const char *nombre)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(nombre)));
}

} // namespace DialogoCuentas
