/*
 * Runs the form where one recipient is typed or corrected. A caller fills the edit boxes through
 * the setters, shows the dialog and reads the getters back; no copy is kept apart from the
 * widgets. Typing in the address box passes through txtCorreoEdited, which lowers capitals, and
 * the OK button through btnAceptarClick, which accepts only an address that TDatosCorreo::Validar
 * approves. The cancel button rejects without any check, so callers must look at the dialog's
 * result before using the values.
 */
#include "fDireccion.h"

#include "uDatosCorreo.h"
#include "uMyMessage.h"
#include "uFuncionesXE.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The parent owns the box, so nothing here deletes it. The object name has to be plain Latin-1
// text, as it is read through QLatin1String.
QLineEdit *caja(QWidget *padre, const char *nombre)
{
    auto *c = new QLineEdit(padre);
    c->setObjectName(QLatin1String(nombre));
    return c;
}

} // namespace

// Members are initialised in the order the header declares them, and Qt's default tab order
// follows the order in which the widgets are created. The Tab key therefore walks the boxes in the
// same order as the form rows added below; reordering the declarations would change that.
TfrmDireccion::TfrmDireccion(QWidget *owner)
    : QDialog(owner)
    , txtNombre(caja(this, "txtNombre"))
    , txtCorreo(caja(this, "txtCorreo"))
    , txtApellido(caja(this, "txtApellido"))
    , txtTitulo(caja(this, "txtTitulo"))
    , txtPuesto(caja(this, "txtPuesto"))
    , txtRazonSocial(caja(this, "txtRazonSocial"))
    , txtRazonComercial(caja(this, "txtRazonComercial"))
    , txtGiro(caja(this, "txtGiro"))
    , chkAgregarListaCorreos(new QCheckBox(QStringLiteral("Agregar a la lista de correos"), this))
    , btnAceptar(new QPushButton(QStringLiteral("Aceptar"), this))
    , btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
    , msg(new TMyMessage(this))
{
    setObjectName(QStringLiteral("frmDireccion"));
    setWindowTitle(QStringLiteral("Dirección de correo electrónico"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    FondoBlanco(this);

    chkAgregarListaCorreos->setObjectName(QStringLiteral("chkAgregarListaCorreos"));
    // The check box starts hidden and only setMostrarAgregarLista brings it out, so a caller that
    // wants the option must ask for it.
    chkAgregarListaCorreos->setVisible(false);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    // Enter in an edit box presses this button, and so goes through the same address check as a
    // click.
    btnAceptar->setDefault(true);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Nombre:"), txtNombre);
    campos->addRow(QStringLiteral("Correo*:"), txtCorreo);
    campos->addRow(QStringLiteral("Apellido:"), txtApellido);
    campos->addRow(QStringLiteral("Titulo:"), txtTitulo);
    campos->addRow(QStringLiteral("Puesto:"), txtPuesto);
    campos->addRow(QStringLiteral("R. Social:"), txtRazonSocial);
    campos->addRow(QStringLiteral("R. Com:"), txtRazonComercial);
    campos->addRow(QStringLiteral("Giro"), txtGiro);
    auto *botones = new QHBoxLayout;
    botones->addWidget(chkAgregarListaCorreos);
    botones->addStretch();
    botones->addWidget(btnAceptar);
    botones->addWidget(btnCancelar);
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(campos);
    todo->addLayout(botones);
    txtNombre->setMinimumWidth(320);
    // The layout keeps the dialog at its size hint, so the 320 pixel minimum above sets its width,
    // and the window adapts by itself when the check box is shown.
    todo->setSizeConstraint(QLayout::SetFixedSize); // fixed dialog border

    // textEdited fires for the user's changes only. The setText call inside the slot therefore
    // doesn't start it again, and an address given through setCorreo keeps its capitals until the
    // user edits it.
    connect(txtCorreo, &QLineEdit::textEdited, this, &TfrmDireccion::txtCorreoEdited);
    connect(btnAceptar, &QPushButton::clicked, this, &TfrmDireccion::btnAceptarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDireccion::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // The centre of the dialog's own rectangle is taken off the owner's centre to get the top left
    // corner: with the owner centred at (500, 400) and a dialog of 400 by 300, whose centre is
    // (199, 149), it moves to (301, 251). Without a parent the position is left to the window
    // system.
    if (parentWidget()) // centred on its owner
        move(parentWidget()->window()->frameGeometry().center() - rect().center());
    // The address is the one field that must be filled, so typing starts there and not in the
    // first row.
    txtCorreo->setFocus();
}

void TfrmDireccion::txtCorreoEdited(const QString &texto)
{
    const QString minusculas = texto.toLower();
    // Text already in lower case is left alone, so the box isn't rewritten on every keystroke.
    if (minusculas == texto)
        return;
    // setText sends the cursor to the end. Restoring the position lets the user go on typing a
    // capital in the middle of the address without being thrown out of place.
    const int posicion = txtCorreo->cursorPosition();
    txtCorreo->setText(minusculas);
    txtCorreo->setCursorPosition(posicion);
}

// The only path to accept(). A refused address leaves the dialog open with everything typed still
// in place and the focus back on the address.
void TfrmDireccion::btnAceptarClick()
{
    if (TDatosCorreo::Validar(txtCorreo->text())) {
        accept();
        return;
    }
    msg->ShowMsgError(QStringLiteral("La dirección de correo eletrónico esta vacia o es incorrecta."));
    txtCorreo->setFocus();
}

QString TfrmDireccion::Nombre() const { return txtNombre->text(); }
void TfrmDireccion::setNombre(const QString &valor) { txtNombre->setText(valor); }
QString TfrmDireccion::Apellido() const { return txtApellido->text(); }
void TfrmDireccion::setApellido(const QString &valor) { txtApellido->setText(valor); }
QString TfrmDireccion::Correo() const { return txtCorreo->text(); }
void TfrmDireccion::setCorreo(const QString &valor) { txtCorreo->setText(valor); }
QString TfrmDireccion::Titulo() const { return txtTitulo->text(); }
void TfrmDireccion::setTitulo(const QString &valor) { txtTitulo->setText(valor); }
QString TfrmDireccion::Puesto() const { return txtPuesto->text(); }
void TfrmDireccion::setPuesto(const QString &valor) { txtPuesto->setText(valor); }
QString TfrmDireccion::RazonSocial() const { return txtRazonSocial->text(); }
void TfrmDireccion::setRazonSocial(const QString &valor) { txtRazonSocial->setText(valor); }
QString TfrmDireccion::RazonComercial() const { return txtRazonComercial->text(); }
void TfrmDireccion::setRazonComercial(const QString &valor) { txtRazonComercial->setText(valor); }
QString TfrmDireccion::Giro() const { return txtGiro->text(); }
void TfrmDireccion::setGiro(const QString &valor) { txtGiro->setText(valor); }
bool TfrmDireccion::AgregarListaCorreos() const { return chkAgregarListaCorreos->isChecked(); }
void TfrmDireccion::setAgregarListaCorreos(bool valor) { chkAgregarListaCorreos->setChecked(valor); }
// Asks isHidden and not isVisible, because a child counts as not visible until its window is
// shown. This way the answer matches the last setMostrarAgregarLista even before the dialog opens.
bool TfrmDireccion::MostrarAgregarLista() const { return !chkAgregarListaCorreos->isHidden(); }
void TfrmDireccion::setMostrarAgregarLista(bool valor) { chkAgregarListaCorreos->setVisible(valor); }
