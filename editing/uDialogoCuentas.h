#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class QComboBox;
class QWidget;
class TdmBase;

// What the account dialogs share.
namespace DialogoCuentas {

// Runs an event handler of a dialog: an error it raises is shown in the error box and the
// dialog stays open.
void Proteger(const TdmBase *dm, const std::function<void()> &accion);
// A handler wrapped by Proteger, for connect().
template <typename Accion>
auto Manejador(const TdmBase *dm, Accion accion)
{
    return [dm, accion](auto &&...) { Proteger(dm, accion); };
}

// The fixed lists of TLS use and protocol version; the version list starts with no entry.
void LlenarCifrado(QComboBox *useTls, QComboBox *version);

// A dialog made without a parent (its owner is the data module) goes over the window that is
// active when it is shown, and stays on top of it.
void ColocarSobreActiva(QWidget *dialogo);

QIcon Icono(const char *nombre);

} // namespace DialogoCuentas
