/*
 * Gives typed access to the options row through one data set that opens on demand. Getters go
 * through Fila() and convert the column's value; setters go through Escribir(), which puts the row
 * into edit or insert state and leaves it pending. Guardar() posts that row, so several setters
 * followed by one Guardar() make a single write. When the owner reports its base closed, the data
 * set closes too, and the next getter or setter opens it again.
 */
#include "uOpciones.h"

#include "dBase.h"
#include "db/DataSet.h"

namespace {

const QString Tabla = QStringLiteral("Opciones");

namespace Columna {
// These must match the table's column names. A getter and its setter share one constant, so both
// reach the same column.
const QString RazonSocial = QStringLiteral("Razon_Social");
const QString CorreosBloque = QStringLiteral("Correos_Bloque");
const QString EsperaBloque = QStringLiteral("Espera_Bloque");
const QString EsperaCorreos = QStringLiteral("Espera_Correos");
const QString MinutosPorEnviar = QStringLiteral("Minutos_PorEnviar");
const QString TotalCorreosDia = QStringLiteral("Total_Correos_Dia");
const QString CambioAutomatico = QStringLiteral("Cambio_Automatico_Cuentas");
const QString CorreosCambiar = QStringLiteral("Correos_Cambiar");
const QString CuentaPredeterminada = QStringLiteral("Cuenta_Predeterminada");
const QString RespuestaLectura = QStringLiteral("Respuesta_Lectura");
const QString RespuestaMail = QStringLiteral("Respuesta_Otro_Mail");
const QString AlTerminarCampaign = QStringLiteral("Al_Terminar_Campaign");
} // namespace Columna

} // namespace

TOpciones::TOpciones(TdmBase *owner)
    : FOwner(owner)
    // The rowid is selected so that a write can find the row again.
    , fqy(std::make_unique<Db::DataSet>(owner->Conexion(), QStringLiteral("select rowid, * from Opciones"), Tabla))
{
    // The data set is the receiver, so Qt drops the connection when it is destroyed; the owner may
    // outlive this object.
    QObject::connect(owner, &TdmBase::BaseCerrada, fqy.get(), &Db::DataSet::close);
}

// Defined here because the unique_ptr needs the complete Db::DataSet to delete it, and the header
// only declares that class.
TOpciones::~TOpciones() = default;

const Db::DataSet &TOpciones::Fila() const
{
    // Opening here lets a getter work as the first call after construction or after the base was
    // closed.
    fqy->open();
    return *fqy;
}

int TOpciones::Entero(const QString &columna) const
{
    // The value is cast to int, so what these columns hold, the account rowid included, has to fit
    // one.
    return int(Fila().integer(columna));
}

// Only a set in Browse state is moved to append or edit. A second setter before Guardar() finds it
// already in Edit or Insert and just adds its value to the same pending row: setCorreosBloque(50)
// and then setEsperaBloque(10) start one edit, not two.
void TOpciones::Escribir(const QString &columna, const QVariant &valor)
{
    fqy->open();
    if (fqy->state() == Db::DataSet::State::Browse) {
        // A table without rows gets its row on the first write.
        if (fqy->isEmpty())
            fqy->append();
        else
            fqy->edit();
    }
    fqy->setValue(columna, valor);
}

void TOpciones::Guardar()
{
    // The state is read without opening the set, so a call with nothing pending, or after the base
    // closed, does nothing.
    const auto state = fqy->state();
    if (state == Db::DataSet::State::Edit || state == Db::DataSet::State::Insert)
        fqy->post();
}

QString TOpciones::RazonSocial() const { return Fila().text(Columna::RazonSocial); }
void TOpciones::setRazonSocial(const QString &valor) { Escribir(Columna::RazonSocial, valor); }
int TOpciones::CorreosBloque() const { return Entero(Columna::CorreosBloque); }
void TOpciones::setCorreosBloque(int valor) { Escribir(Columna::CorreosBloque, valor); }
int TOpciones::EsperaBloque() const { return Entero(Columna::EsperaBloque); }
void TOpciones::setEsperaBloque(int valor) { Escribir(Columna::EsperaBloque, valor); }
int TOpciones::EsperaCorreos() const { return Entero(Columna::EsperaCorreos); }
void TOpciones::setEsperaCorreos(int valor) { Escribir(Columna::EsperaCorreos, valor); }
int TOpciones::MinutosPorEnviar() const { return Entero(Columna::MinutosPorEnviar); }
void TOpciones::setMinutosPorEnviar(int valor) { Escribir(Columna::MinutosPorEnviar, valor); }
int TOpciones::TotalCorreosDia() const { return Entero(Columna::TotalCorreosDia); }
void TOpciones::setTotalCorreosDia(int valor) { Escribir(Columna::TotalCorreosDia, valor); }
bool TOpciones::CambioAutomatico() const { return Fila().boolean(Columna::CambioAutomatico); }
void TOpciones::setCambioAutomatico(bool valor) { Escribir(Columna::CambioAutomatico, valor); }
int TOpciones::CorreosCambiar() const { return Entero(Columna::CorreosCambiar); }
void TOpciones::setCorreosCambiar(int valor) { Escribir(Columna::CorreosCambiar, valor); }
int TOpciones::CuentaPredeterminada() const { return Entero(Columna::CuentaPredeterminada); }
void TOpciones::setCuentaPredeterminada(int valor) { Escribir(Columna::CuentaPredeterminada, valor); }
bool TOpciones::RespuestaLectura() const { return Fila().boolean(Columna::RespuestaLectura); }
void TOpciones::setRespuestaLectura(bool valor) { Escribir(Columna::RespuestaLectura, valor); }
QString TOpciones::RespuestaMail() const { return Fila().text(Columna::RespuestaMail); }
void TOpciones::setRespuestaMail(const QString &valor) { Escribir(Columna::RespuestaMail, valor); }

TAlTerminarCampaign TOpciones::AlTerminarCampaign() const
{
    // The stored number is converted without a range check; 0 and 1 are the values that have a
    // name.
    return static_cast<TAlTerminarCampaign>(Entero(Columna::AlTerminarCampaign));
}

void TOpciones::setAlTerminarCampaign(TAlTerminarCampaign valor)
{
    Escribir(Columna::AlTerminarCampaign, static_cast<int>(valor));
}
