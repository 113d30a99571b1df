/*
 * Lists the accounts of a data set as cards and runs the commands on the current one.
 * setfqyCuentas wraps the set in a TModeloCuentas; after that the view's current card and the
 * set's record position are kept on the same row in both directions, by the currentChanged handler
 * and by SeguirActual. The commands pass no row: they go to the store given by FOwner->Cuentas(),
 * which works on its own current account. Releer refreshes the set after adding, editing or
 * duplicating. A test runs through FPrueba, with the buttons disabled by setOcupada until
 * PruebaTerminada or done.
 */
#include "fCuentas.h"

#include "dBase.h"
#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "uCuentas.h"
#include "uDialogoCuentas.h"
#include "uMyMessage.h"
#include "uPruebaCuenta.h"
#include "uVistaTarjetas.h"
#include "uFuncionesXE.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

// The account rows as the cards show them: the TLS use by its caption, the password never.
class TModeloCuentas : public Db::DataSetModel
{
public:
    // The values serve as column numbers in data() and in the card layout, so their order has to
    // match the list given to setColumns: colActiva is 0, colUseTLS is 9. A column inserted in one
    // list must go to the same place in the other.
    enum Columna { colActiva, colOrden, colNombre, colCorreo, colServidor, colPuerto, colUsuario, colClave,
                   colAutenticacion, colUseTLS };

    explicit TModeloCuentas(Db::DataSet *fqy, QObject *parent)
        : Db::DataSetModel(fqy, parent)
    {
        using Kind = Column::Kind;
        setColumns({{QStringLiteral("Activa"), QStringLiteral("Activa"), Kind::Boolean},
                    {QStringLiteral("Orden"), QString(), Kind::Number},
                    {QStringLiteral("Nombre"), QString()},
                    {QStringLiteral("Correo_Electronico"), QString()},
                    {QStringLiteral("Servidor"), QString()},
                    {QStringLiteral("Puerto"), QStringLiteral("Puerto"), Kind::Number},
                    {QStringLiteral("Usuario"), QStringLiteral("Usuario")},
                    {QStringLiteral("Clave"), QStringLiteral("Clave")},
                    {QStringLiteral("Autenticacion"), QStringLiteral("Autenticación"), Kind::Boolean},
                    {QStringLiteral("UseTLS"), QStringLiteral("Cifrado"), Kind::Number}});
    }

    // Replaces the text of some columns for display, edit and tooltip alike, so the masked
    // password is what a view gets in any of these roles. The raw value is reached by calling the
    // base class explicitly with EditRole.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
            return Db::DataSetModel::data(index, role);
        switch (index.column()) {
        // The same word whether the account is active or not; the state itself is not in the text,
        // and other roles are left to the base class.
        case colActiva:
            return QStringLiteral("Activa");
        case colClave:
            // Whether there is one, never what it is nor how long.
            return Db::DataSetModel::data(index, Qt::EditRole).toString().isEmpty() ? QString()
                                                                                   : QStringLiteral("••••••••");
        // Empty because the card's row for this column brings its own label.
        case colAutenticacion:
            return QString();
        case colUseTLS:
            // A null reads as 0 through toInt and gets the first caption; a number without a
            // caption gives an empty text.
            return TextosCuenta::CaptionsUseTLS().value(Db::DataSetModel::data(index, Qt::EditRole).toInt());
        default:
            // The tooltip repeats the text of the card's row.
            return Db::DataSetModel::data(index, role == Qt::ToolTipRole ? Qt::DisplayRole : role);
        }
    }
};

TfrmCuentas::TfrmCuentas(TdmBase *owner, QWidget *parent)
    : QDialog(parent)
    , FOwner(owner)
    , FPrueba(new TPruebaCuenta(owner, this))
{
    setObjectName(QStringLiteral("frmCuentas"));
    setWindowTitle(QStringLiteral("Cuentas de correo"));
    FondoBlanco(this);
    CrearControles();
    resize(464, 581);
    connect(FPrueba, &TPruebaCuenta::Terminada, this,
            [this](const TPruebaCuenta::Resultado &resultado) { PruebaTerminada(resultado.exito, resultado.error); });
}

TfrmCuentas::~TfrmCuentas() = default;

void TfrmCuentas::CrearControles()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    auto *pnlHerramientas = new QWidget(this);
    pnlHerramientas->setObjectName(QStringLiteral("pnlHerramientas"));
    auto *herramientas = new QHBoxLayout(pnlHerramientas);
    herramientas->setContentsMargins(6, 4, 6, 4);
    herramientas->setSpacing(2);
    const auto boton = [&](const char *nombre, const char *imagen, const QString &texto, const QString &pista,
                           void (TfrmCuentas::*accion)()) {
        auto *b = new QToolButton(pnlHerramientas);
        b->setObjectName(QLatin1String(nombre));
        b->setAutoRaise(true);
        b->setIcon(DialogoCuentas::Icono(imagen));
        b->setIconSize(QSize(16, 16));
        b->setToolTip(pista);
        if (!texto.isEmpty()) {
            b->setText(texto);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        // accion is captured by value because the connection outlives this function and the
        // parameter it came from.
        connect(b, &QToolButton::clicked, this, DialogoCuentas::Manejador(FOwner, [this, accion] { (this->*accion)(); }));
        herramientas->addWidget(b);
        return b;
    };
    btnNuevaCuenta = boton("btnNuevaCuenta", "cuenta_nueva", QStringLiteral("Nueva cuenta"), QStringLiteral("Asistente"),
                           &TfrmCuentas::btnNuevaCuentaClick);
    btnEditar = boton("btnEditar", "editar", QString(), QStringLiteral("Editar cuenta de correo"),
                      &TfrmCuentas::btnEditarClick);
    btnDuplicar = boton("btnDuplicar", "duplicar", QString(), QStringLiteral("Duplicar"), &TfrmCuentas::btnDuplicarClick);
    btnQuitar = boton("btnQuitar", "eliminar", QString(), QStringLiteral("Eliminar cuenta"), &TfrmCuentas::btnQuitarClick);
    herramientas->addStretch(1);
    btnProbar = boton("btnProbar", "probar", QStringLiteral("Probar"), QStringLiteral("Probar configuración de la cuenta"),
                      &TfrmCuentas::btnProbarClick);
    raiz->addWidget(pnlHerramientas);

    grdCuentas = new TVistaTarjetas(this);
    grdCuentas->setObjectName(QStringLiteral("grdCuentas"));
    grdCuentas->setTextoVacio(QStringLiteral("<No hay cuentas dadas de alta>"));
    grdCuentas->setFrameShape(QFrame::NoFrame);
    using Fila = TTarjetaDelegate::Fila;
    auto *tarjeta = new TTarjetaDelegate({Fila{TModeloCuentas::colActiva, QString(), false, true},
                                          Fila{TModeloCuentas::colOrden, QString()},
                                          Fila{TModeloCuentas::colNombre, QString(), true},
                                          Fila{TModeloCuentas::colCorreo, QString()},
                                          Fila{TModeloCuentas::colServidor, QString()},
                                          Fila{TModeloCuentas::colPuerto, QStringLiteral("Puerto")},
                                          Fila{TModeloCuentas::colUsuario, QStringLiteral("Usuario")},
                                          Fila{TModeloCuentas::colClave, QStringLiteral("Clave")},
                                          Fila{TModeloCuentas::colAutenticacion, QStringLiteral("Autenticación"), false,
                                               true},
                                          Fila{TModeloCuentas::colUseTLS, QStringLiteral("Cifrado")}},
                                         grdCuentas);
    QFont grande = font();
    // A 10 point dialog font gives 14 points.
    grande.setPointSizeF(grande.pointSizeF() * 1.4);
    tarjeta->setFuenteGrande(grande);
    // The view does not take ownership of its delegate; grdCuentas owns it as its parent, given
    // above.
    grdCuentas->setItemDelegate(tarjeta);
    // doubleClicked comes only for a real card, and the press before it has already made that card
    // current.
    connect(grdCuentas, &QAbstractItemView::doubleClicked, this,
            DialogoCuentas::Manejador(FOwner, [this] { btnEditarClick(); }));
    raiz->addWidget(grdCuentas, 1);
}

Db::DataSet *TfrmCuentas::fqyCuentas() const
{
    return FFqy;
}

void TfrmCuentas::setfqyCuentas(Db::DataSet *fqy)
{
    // Setting the same set again keeps the model and with it the selection. FModelo is tested too
    // because FFqy starts null: a first call with null must still create a model.
    if (FFqy == fqy && FModelo)
        return;
    FFqy = fqy;
    auto *anterior = FModelo;
    FModelo = new TModeloCuentas(fqy, this);
    grdCuentas->setModel(FModelo);
    grdCuentas->setModelColumn(TModeloCuentas::colNombre); // incremental search looks at the names
    // Deleted only now that the view uses the new model. The connections made with the old model
    // as sender or context end with it, so the former data set no longer reaches SeguirActual.
    delete anterior;
    // setModel creates a new selection model, so this connection has to be made again after each
    // change of model.
    connect(grdCuentas->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &actual) {
                // Model rows and record numbers are the same, both from 0. The comparison breaks
                // the circle: clicking card 2 while the set is at 0 moves the set to 2, and a
                // selection made by SeguirActual finds the set already there and moves nothing.
                if (FFqy && actual.isValid() && actual.row() != FFqy->recNo())
                    FFqy->moveTo(actual.row());
            });
    // Connected after setModel, because slots run in connection order: the view has dealt with the
    // change before SeguirActual selects a card in it.
    connect(FModelo, &QAbstractItemModel::modelReset, this, &TfrmCuentas::SeguirActual);
    connect(FModelo, &QAbstractItemModel::rowsInserted, this, &TfrmCuentas::SeguirActual);
    connect(FModelo, &QAbstractItemModel::rowsRemoved, this, &TfrmCuentas::SeguirActual);
    // FModelo is the context so that the connection ends when the model is replaced.
    if (fqy)
        connect(fqy, &Db::DataSet::currentChanged, FModelo, [this] { SeguirActual(); });
    SeguirActual();
}

// Brings the view to the data set's current record. Does nothing without a set, for an empty one,
// or while the record number has no row in the model yet; the row signals call it again later.
void TfrmCuentas::SeguirActual()
{
    if (!FFqy || !FModelo || FFqy->recNo() < 0 || FFqy->recNo() >= FModelo->rowCount())
        return;
    const QModelIndex actual = FModelo->index(FFqy->recNo(), TModeloCuentas::colNombre);
    if (grdCuentas->currentIndex() != actual)
        grdCuentas->setCurrentIndex(actual);
    // Scrolls even when the card was current already, since it may be out of sight.
    grdCuentas->scrollTo(actual);
}

void TfrmCuentas::showEvent(QShowEvent *event)
{
    DialogoCuentas::ColocarSobreActiva(this);
    QDialog::showEvent(event);
    // The window is reused, and the set may have moved while it was hidden.
    SeguirActual();
    grdCuentas->setFocus();
}

void TfrmCuentas::done(int resultado)
{
    FPrueba->Abandonar(); // a test still running has nobody left to tell
    // The same window is shown again later and would come up with its buttons disabled if a test
    // was cut short.
    setOcupada(false);
    QDialog::done(resultado);
}

void TfrmCuentas::Releer()
{
    // FFqy is a QPointer and turns null when the data set is destroyed, so a late call finds
    // nothing to refresh.
    if (FFqy && FFqy->isOpen())
        FFqy->refresh();
}

void TfrmCuentas::btnNuevaCuentaClick()
{
    FOwner->Cuentas()->Asistente();
    Releer();
}

// With no account to edit, the button starts the wizard instead. The list is read again only if
// the editor was accepted.
void TfrmCuentas::btnEditarClick()
{
    TCuentas *cuentas = FOwner->Cuentas();
    if (cuentas->Count() == 0) {
        btnNuevaCuentaClick();
        return;
    }
    if (cuentas->Editar(false))
        Releer();
}

// Editar and Delete are told no account, so this relies on Duplicar leaving the copy as the
// current one. The list is read again whether the copy was kept or deleted.
void TfrmCuentas::btnDuplicarClick()
{
    TCuentas *cuentas = FOwner->Cuentas();
    if (cuentas->Count() == 0 || !cuentas->Duplicar())
        return;
    // No half-made copy stays behind when its editor is cancelled.
    if (!cuentas->Editar(true))
        cuentas->Delete();
    Releer();
}

void TfrmCuentas::btnQuitarClick()
{
    TCuentas *cuentas = FOwner->Cuentas();
    if (cuentas->Count() == 0)
        return;
    // DefButton2 makes No the default, so a hasty Enter does not delete.
    if (FOwner->msg()->ShowMsg(QStringLiteral("¿Eliminar la cuenta actual?"), QStringLiteral("Cuentas"),
                               MB::YesNo | MB::IconWarning | MB::DefButton2)
        == MB::IdYes)
        cuentas->Delete();
}

void TfrmCuentas::btnProbarClick()
{
    TCuentas *cuentas = FOwner->Cuentas();
    if (cuentas->Count() == 0)
        return;
    FPrueba->Iniciar(cuentas->CuentaActual());
    // Comes after Iniciar, so an exception from it leaves the commands enabled.
    setOcupada(true);
}

void TfrmCuentas::PruebaTerminada(bool exito, const QString &error)
{
    // The commands come back before the message is shown.
    setOcupada(false);
    if (exito)
        FOwner->msg()->ShowMsg(QStringLiteral("Prueba realizada con éxito"), QStringLiteral("Probar cuenta"),
                               MB::IconInformation);
    else
        FOwner->msg()->ShowMsgError(QStringLiteral("La prueba no finalizo correctamente\r\n%1").arg(error));
}

// btnProbar is among the buttons, so it cannot start a second test over the first. A new command
// button has to be added to this list.
void TfrmCuentas::setOcupada(bool ocupada)
{
    // While an account is tested the list stays alive, but nothing changes under the test.
    for (QToolButton *b : {btnNuevaCuenta, btnEditar, btnDuplicar, btnQuitar, btnProbar})
        b->setEnabled(!ocupada);
    if (ocupada)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}
