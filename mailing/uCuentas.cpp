/*
 * Keeps the SMTP accounts of table Cuentas behind one dataset whose current row is the current
 * account. Getters read that row, single setters write it through Escribir, and whole accounts
 * travel as a detached TCuenta: CuentaActual reads one out, AsignarValores puts one into a row
 * that Agregar or Editar has opened for writing. The dialogs come from the TVentanasCuentas given
 * to setVentanas, which has to happen before Show, Asistente or Editar. Moves, counts and Fill
 * work on the filtered list, while the place of a new account is computed over the whole table.
 */
#include "uCuentas.h"

#include "dBase.h"
#include "db/DataSet.h"
#include "db/Statement.h"
#include "uPruebaCuenta.h"
#include "uResultadoModal.h"
#include "uVentanasCuentas.h"

#include <stdexcept>

namespace {

namespace Columna {
const QString Activa = QStringLiteral("Activa");
const QString Orden = QStringLiteral("Orden");
const QString Nombre = QStringLiteral("Nombre");
const QString CorreoElectronico = QStringLiteral("Correo_Electronico");
const QString Servidor = QStringLiteral("Servidor");
const QString Puerto = QStringLiteral("Puerto");
const QString Usuario = QStringLiteral("Usuario");
const QString Clave = QStringLiteral("Clave");
const QString Autenticacion = QStringLiteral("Autenticacion");
const QString UseTLS = QStringLiteral("UseTLS");
const QString Encriptacion = QStringLiteral("Encriptacion");
} // namespace Columna

} // namespace

namespace TextosCuenta {

// The position in the list is the UseTLS code, so the order must not change: code 2 gives "TLS
// Requerido". NombresUseTLS is indexed the same way.
const QStringList &CaptionsUseTLS()
{
    static const QStringList textos = {QStringLiteral("No usar TLS/SSL"), QStringLiteral("TLS Implícito"),
                                       QStringLiteral("TLS Requerido"), QStringLiteral("TLS Explícito")};
    return textos;
}

const QStringList &NombresUseTLS()
{
    static const QStringList textos = {QStringLiteral("Sin TLS/SSL"), QStringLiteral("TLS Implicito"),
                                       QStringLiteral("TLS Requerido"), QStringLiteral("TLS Explisito")};
    return textos;
}

// Indexed by Encriptacion, 0 to 5: code 5 gives "TLS v1.2". SinVersion (255) lies outside the list
// and has to be checked before indexing.
const QStringList &CaptionsSSLVersion()
{
    static const QStringList textos = {QStringLiteral("SSL v2"), QStringLiteral("SSL v2.3"), QStringLiteral("SSL v3"),
                                       QStringLiteral("TLS v1"), QStringLiteral("TLS v1.1"), QStringLiteral("TLS v1.2")};
    return textos;
}

} // namespace TextosCuenta

void TCuenta::Assign(const TCuenta &cuenta)
{
    // The whole object is copied and the flag then put back, so a field added to TCuenta later is
    // carried over without touching this method.
    const bool activa = FActiva;
    *this = cuenta;
    FActiva = activa;
}

TCuentas::TCuentas(TdmBase *owner)
    : FOwner(owner)
    // Imagen is the picture the account list shows for every row. Equal Orden values keep
    // the order in which the accounts were added.
    , fqy(std::make_unique<Db::DataSet>(owner->Conexion(),
                                        QStringLiteral("select rowid, 9 as Imagen, * from Cuentas order by Orden, rowid"),
                                        QStringLiteral("Cuentas")))
{
    // The query closes together with the database. With the dataset as receiver, the connection
    // ends when the dataset is destroyed.
    QObject::connect(owner, &TdmBase::BaseCerrada, fqy.get(), &Db::DataSet::close);
}

TCuentas::~TCuentas() = default;

void TCuentas::Abrir()
{
    // Closing first makes an already open list run its query again, which picks up a changed
    // Orden.
    fqy->close();
    fqy->open();
}

void TCuentas::Cerrar() { fqy->close(); }
bool TCuentas::Abierta() const { return fqy->isOpen(); }

void TCuentas::First() { fqy->first(); }
void TCuentas::Last() { fqy->last(); }
void TCuentas::Next() { fqy->next(); }
void TCuentas::Prior() { fqy->prior(); }
bool TCuentas::Locate(qint64 id) { return fqy->locateRowId(id); }
bool TCuentas::Locate(const QString &nombre) { return fqy->locate(Columna::Nombre, nombre, Qt::CaseSensitive); }

bool TCuentas::MostrarSoloActivas() const
{
    return fqy->isFiltered();
}

void TCuentas::setMostrarSoloActivas(bool soloActivas)
{
    if (soloActivas)
        fqy->setFilter([](const Db::Record &cuenta) { return cuenta.boolean(Columna::Activa); });
    else
        fqy->clearFilter();
}

void TCuentas::Fill(QStringList &lista) const
{
    if (!fqy->isOpen())
        return;
    // Reads the rows by index instead of moving through them, so the current account stays where
    // it is.
    for (int i = 0; i < fqy->recordCount(); ++i)
        lista << fqy->recordAt(i).text(Columna::Nombre);
}

// Each call is a complete edit and post of one column. To change several settings of one account
// together, go through AsignarValores between a single edit and post, as Editar does.
void TCuentas::Escribir(const QString &columna, const QVariant &valor)
{
    fqy->edit();
    fqy->setValue(columna, valor);
    fqy->post();
}

qint64 TCuentas::ID() const { return fqy->rowId(); }
bool TCuentas::Activa() const { return fqy->boolean(Columna::Activa); }
void TCuentas::setActiva(bool valor) { Escribir(Columna::Activa, valor); }
int TCuentas::Orden() const { return int(fqy->integer(Columna::Orden)); }
void TCuentas::setOrden(int valor) { Escribir(Columna::Orden, valor); }
QString TCuentas::Nombre() const { return fqy->text(Columna::Nombre); }
void TCuentas::setNombre(const QString &valor) { Escribir(Columna::Nombre, valor); }
QString TCuentas::CorreoElectronico() const { return fqy->text(Columna::CorreoElectronico); }
void TCuentas::setCorreoElectronico(const QString &valor) { Escribir(Columna::CorreoElectronico, valor); }
QString TCuentas::Servidor() const { return fqy->text(Columna::Servidor); }
void TCuentas::setServidor(const QString &valor) { Escribir(Columna::Servidor, valor); }
quint16 TCuentas::Puerto() const { return quint16(fqy->integer(Columna::Puerto)); }
void TCuentas::setPuerto(quint16 valor) { Escribir(Columna::Puerto, valor); }
QString TCuentas::Usuario() const { return fqy->text(Columna::Usuario); }
void TCuentas::setUsuario(const QString &valor) { Escribir(Columna::Usuario, valor); }
QString TCuentas::Clave() const { return fqy->text(Columna::Clave); }
void TCuentas::setClave(const QString &valor) { Escribir(Columna::Clave, valor); }
int TCuentas::UseTLS() const { return int(fqy->integer(Columna::UseTLS)); }
void TCuentas::setUseTLS(int valor) { Escribir(Columna::UseTLS, valor); }
bool TCuentas::Autenticacion() const { return fqy->boolean(Columna::Autenticacion); }
void TCuentas::setAutenticacion(bool valor) { Escribir(Columna::Autenticacion, valor); }
int TCuentas::Encriptacion() const { return int(fqy->integer(Columna::Encriptacion)); }
void TCuentas::setEncriptacion(int valor) { Escribir(Columna::Encriptacion, valor); }

// The result is a copy: changing it does not touch the row, and it does not carry the rowid.
TCuenta TCuentas::CuentaActual() const
{
    TCuenta cuenta;
    cuenta.setActiva(Activa());
    cuenta.setOrden(Orden());
    cuenta.setNombre(Nombre());
    cuenta.setCorreoElectronico(CorreoElectronico());
    cuenta.setServidor(Servidor());
    cuenta.setPuerto(Puerto());
    cuenta.setUsuario(Usuario());
    cuenta.setClave(Clave());
    cuenta.setUseTLS(UseTLS());
    cuenta.setAutenticacion(Autenticacion());
    cuenta.setEncriptacion(Encriptacion());
    return cuenta;
}

void TCuentas::Agregar(const TCuenta &cuenta)
{
    // After every account, hidden and inactive ones included: counting the listed rows
    // would repeat the place of an account the filter hides.
    Db::Statement siguiente(FOwner->Conexion(), QStringLiteral("select coalesce(max(Orden), 0) + 1 from Cuentas"));
    // An aggregate without grouping returns one row even for an empty table, where coalesce turns
    // the null maximum into 0 and the first account gets 1. With places 1, 2 and 5 taken, the new
    // account gets 6.
    siguiente.next();
    const qint64 orden = siguiente.integer(0);

    fqy->append();
    AsignarValores(cuenta, orden);
    fqy->post();
}

// Only fills in values: the caller must have called edit or append before, and must post
// afterwards. Orden is a separate argument because Agregar replaces the account's own place while
// Editar keeps it.
void TCuentas::AsignarValores(const TCuenta &cuenta, qint64 orden)
{
    fqy->setValue(Columna::Activa, cuenta.Activa());
    fqy->setValue(Columna::Orden, orden);
    fqy->setValue(Columna::Nombre, cuenta.Nombre());
    fqy->setValue(Columna::CorreoElectronico, cuenta.CorreoElectronico());
    fqy->setValue(Columna::Servidor, cuenta.Servidor());
    fqy->setValue(Columna::Puerto, cuenta.Puerto());
    fqy->setValue(Columna::Usuario, cuenta.Usuario());
    fqy->setValue(Columna::Clave, cuenta.Clave());
    fqy->setValue(Columna::Autenticacion, cuenta.Autenticacion());
    fqy->setValue(Columna::UseTLS, cuenta.UseTLS());
    fqy->setValue(Columna::Encriptacion, cuenta.Encriptacion());
}

bool TCuentas::Duplicar()
{
    if (fqy->isEmpty())
        return false;
    // The copy keeps the name and the Activa flag of its source; only Orden is new. Locate by name
    // therefore cannot tell the two apart, but the rowid can.
    Agregar(CuentaActual());
    return true;
}

void TCuentas::Delete()
{
    fqy->remove();
}

// recNo counts from 0 and is -1 without a current row, so the third account gives 3 and an empty
// list gives 0.
int TCuentas::Actual() const { return fqy->recNo() + 1; }
int TCuentas::Count() const { return fqy->recordCount(); }
bool TCuentas::Eof() const { return fqy->eof(); }

bool TCuentas::Probar()
{
    return Probar(CuentaActual());
}

bool TCuentas::Probar(const TCuenta &cuenta)
{
    // Cleared before the test, so that if Ejecutar throws, the message of an earlier test does not
    // remain.
    FLastMsgError.clear();
    const TPruebaCuenta::Resultado resultado = TPruebaCuenta::Ejecutar(FOwner, cuenta);
    FLastMsgError = resultado.error;
    return resultado.exito;
}

// Takes ownership. After a null pointer, Ventanas throws until another set is given.
void TCuentas::setVentanas(std::unique_ptr<TVentanasCuentas> ventanas)
{
    frmCuentas.reset(); // made by the previous ones
    FVentanas = std::move(ventanas);
}

const TVentanasCuentas &TCuentas::Ventanas() const
{
    if (!FVentanas)
        throw std::logic_error("Las ventanas de cuentas no están disponibles en este programa.");
    return *FVentanas;
}

void TCuentas::Show()
{
    if (!frmCuentas)
        frmCuentas = Ventanas().CrearLista(FOwner);
    // The window gets the query before it is opened. A list that is already open is not loaded
    // again, so it shows with its present current account.
    frmCuentas->setfqyCuentas(fqy.get());
    if (!Abierta())
        Abrir();
    frmCuentas->ShowModal();
}

void TCuentas::Asistente()
{
    const std::unique_ptr<TVentanaCuenta> asistente = Ventanas().CrearAsistente(FOwner);
    // A cancelled wizard leaves the store as it was: nothing is opened or added.
    if (!ResultadoPositivo(asistente->ShowModal()))
        return;
    // Called on its own, before any list was shown, the query is still closed.
    if (!Abierta())
        Abrir();
    Agregar(asistente->Cuenta());
}

bool TCuentas::Editar(bool limpiarCorreo)
{
    return Editar(CuentaActual(), limpiarCorreo);
}

// The result goes into whichever row is current when the dialog ends; cuenta only supplies the
// starting values. A caller passing its own account must stand on the row meant to receive it.
bool TCuentas::Editar(const TCuenta &cuenta, bool limpiarCorreo)
{
    const std::unique_ptr<TVentanaCuenta> editor = Ventanas().CrearEditor(FOwner, cuenta, limpiarCorreo);
    if (!ResultadoPositivo(editor->ShowModal()))
        return false;
    // One write for the whole row: written a column at a time, an account made inactive
    // would leave a filtered list after its first column and the rest would land on the next.
    const TCuenta editada = editor->Cuenta();
    fqy->edit();
    AsignarValores(editada, editada.Orden());
    fqy->post();
    return true;
}
