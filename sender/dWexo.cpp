#include "dWexo.h"

#include "db/DbError.h"
#include "db/Statement.h"
#include "files/FileNames.h"
#include "ini/IniFile.h"
#include "uAvisos.h"
#include "uCuentas.h"
#include "uErrorBase.h"
#include "uHoraLocal.h"
#include "uIdioma.h"
#include "uMyScreen.h"
#include "uResumenCampaign.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <stdexcept>

QPointer<TdmWexo> dmWexo;

TdmWexo::TdmWexo(QObject *parent)
    : TdmBase(parent)
    , m_myScreen(new TMyScreen(this))
    , m_avisos(new TAvisos(this))
    , FmemCampaigns(new TListaCampaigns(this))
    , m_reloj([] { return QDateTime::currentDateTime(); })
{
    m_myScreen->setObjectName(QStringLiteral("MyScreen"));
    FmemCampaigns->setObjectName(QStringLiteral("memCampaigns"));
    dmWexo = this;
    // The day's count is written after every mail sent.
    iniCorreos = std::make_unique<IniFile>(ArchivoCorreos(), IniFile::Sync::ToSystem);
    connect(this, &TdmBase::BaseCerrada, this, [this] { fdqOpciones.reset(); });
}

TdmWexo::~TdmWexo()
{
    if (dmWexo == this)
        dmWexo = nullptr;
}

bool TdmWexo::AbrirBase(const QString &base)
{
    // The name comes from a campaign file: it may only name a file of the data folder.
    if (!FileNames::isPlainFileName(base)) {
        CerrarBase();
        constexpr int CantOpen = 14; // SQLite's "unable to open database file"
        throw Db::Error(CantOpen,
                        QStringLiteral("Nombre de base de datos no válido: \"%1\"").arg(base));
    }
    const QString archivo = RutaDocumentosBase() + base;
    const bool abierta = TdmBase::AbrirBase(archivo, QString());
    AbrirCuentasDe(archivo);
    return abierta;
}

bool TdmWexo::AbrirBase()
{
    const bool abierta = TdmBase::AbrirBase();
    AbrirCuentasDe(NombreBase());
    return abierta;
}

void TdmWexo::AbrirCuentasDe(const QString &archivo)
{
    // The first read of the main database's tables: a damaged file often opens and fails here.
    ErrorBase::Traducir(ErrorBase::TArchivo::Principal, archivo, [this] { Cuentas()->Abrir(); });
}

void TdmWexo::AbrirCuentas(bool activas)
{
    TCuentas &cuentas = *Cuentas();
    cuentas.Cerrar();
    cuentas.setMostrarSoloActivas(activas);
    cuentas.Abrir();
}

Db::DataSet *TdmWexo::dtsCuentas() const
{
    return Cuentas()->Dataset();
}

QString TdmWexo::TextoFecha(const QDateTime &fecha)
{
    return LocaleProducto().toString(fecha, QStringLiteral("dd-MMM-yyyy HH:mm"));
}

void TdmWexo::ActualizarCampaigns()
{
    FCorreosTotal = 0;
    Campaigns()->Actualizar();
    QList<TFilaCampaign> filas;
    QHash<QString, QString> ilegibles;
    for (const auto &[nombre, campaign] : Campaigns()->Items()) {
        const QString archivo = campaign->ArchivoCampaign();
        try {
            const TResumenCampaign resumen = TResumenCampaign::Leer(archivo);
            if (resumen.ParaSinEnviar <= 0)
                continue;
            // A card lists To rows still to send, so it never reads as sent.
            const qsizetype status = StatusSegunPendientes(resumen.Status, resumen.ParaSinEnviar);
            TFilaCampaign fila;
            fila.Imagen = TListaCampaigns::ImagenCampaign;
            fila.Nombre = campaign->NombreCampaign();
            fila.Ruta = archivo;
            fila.Status = TextoFecha(resumen.Fecha) + QStringLiteral(" - ")
                          + (status >= 0 && status < qsizetype(CampaignStatusTexto.size())
                                 ? CampaignStatusTexto[size_t(status)].toString()
                                 : QString());
            fila.Fecha = resumen.Fecha;
            fila.Total = resumen.Total;
            fila.Enviados = resumen.Enviados;
            fila.PorEnviar = resumen.ParaSinEnviar;
            fila.Base = resumen.Base;
            FCorreosTotal += resumen.ParaSinEnviar;
            filas << fila;
        } catch (const std::exception &e) {
            // Told once, not at every rebuild: again only when what is wrong changes.
            const QString mensaje = QString::fromUtf8(e.what());
            ilegibles.insert(archivo, mensaje);
            if (FIlegibles.value(archivo) != mensaje) {
                emit ExcepcionNoControlada(mensaje);
                QApplication::beep();
            }
        }
    }
    FIlegibles = std::move(ilegibles);
    FmemCampaigns->Reemplazar(std::move(filas));
}

QString TdmWexo::ArchivoCorreos() const
{
    return RutaDocumentos() + QStringLiteral("correos.ini");
}

const TdmWexo::OpcionesEnvio &TdmWexo::AbrirOpciones(bool cerrar)
{
    if (cerrar)
        fdqOpciones.reset();
    if (!fdqOpciones) {
        Db::Statement query(Conexion(), QStringLiteral(
            "select Razon_Social, Correos_Bloque, Espera_Bloque, Espera_Correos, Minutos_PorEnviar, "
            "Total_Correos_Dia, Cambio_Automatico_Cuentas, Cuenta_Predeterminada, Correos_Cambiar "
            "from Opciones"));
        OpcionesEnvio row; // a table without rows reads as all zero and false
        if (query.next()) {
            row.correosBloque = int(query.integer(1));
            row.esperaBloque = int(query.integer(2));
            row.esperaCorreos = int(query.integer(3));
            row.minutosPorEnviar = int(query.integer(4));
            row.totalCorreosDia = int(query.integer(5));
            row.cambioAutomaticoCuentas = query.boolean(6);
            row.cuentaPredeterminada = int(query.integer(7));
            row.correosCambiar = int(query.integer(8));
        }
        fdqOpciones = row;
    }
    return *fdqOpciones;
}

int TdmWexo::MinutosPorEnviar() { return AbrirOpciones(false).minutosPorEnviar; }
int TdmWexo::CorreosBloque() { return AbrirOpciones(false).correosBloque; }
int TdmWexo::CorreosEspera() { return AbrirOpciones(false).esperaCorreos; }
int TdmWexo::BloqueEspera() { return AbrirOpciones(false).esperaBloque; }
int TdmWexo::TotalCorreosDia() { return AbrirOpciones(false).totalCorreosDia; }
bool TdmWexo::CambioAutomaticoCuenta() { return AbrirOpciones(false).cambioAutomaticoCuentas; }
int TdmWexo::CuentaPredeterminada() { return AbrirOpciones(false).cuentaPredeterminada; }
int TdmWexo::CorreosCambiar() { return AbrirOpciones(false).correosCambiar; }

namespace {

// The key of a day in "correos.ini": the date in the user's short format.
QString clave(const QDate &dia)
{
    return QLocale().toString(dia, QLocale::ShortFormat);
}

} // namespace

QDate TdmWexo::Hoy() const
{
    return m_relojDelSistema ? AhoraLocal().fecha : m_reloj().date();
}

QString TdmWexo::ClaveDeHoy() const
{
    if (!m_relojDelSistema)
        return clave(m_reloj().date());
    const qint64 ahora = QDateTime::currentMSecsSinceEpoch(); // no time zone to look at
    QMutexLocker candado(&m_claveMutex);
    if (ahora < m_clave.desde || ahora >= m_clave.hasta) {
        const QDate hoy = QDateTime::fromMSecsSinceEpoch(ahora).date();
        const qint64 medianoche = QDateTime(hoy.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
        // At most a minute, so a new time zone of the system shows soon.
        m_clave = {clave(hoy), ahora, std::min(medianoche, ahora + 60 * 1000)};
    }
    return m_clave.clave;
}

namespace {

// A file read in part could lose the day's count, and with it the limit.
int cuentaLeida(const IniFile &ini, const QString &clave, const IniFile::Checked &leido)
{
    if (!leido.damage.isEmpty())
        throw std::runtime_error(QStringLiteral("El archivo del contador de correos del día \"%1\" está dañado: %2; "
                                                "corríjalo para que el límite diario se respete.")
                                     .arg(ini.fileName(), leido.damage)
                                     .toStdString());
    if (!leido.value)
        return 0;
    bool ok = false;
    const int cuenta = leido.value->trimmed().toInt(&ok);
    if (!ok || cuenta < 0)
        throw std::runtime_error(QStringLiteral("El contador de correos del día en \"%1\" no es un número válido "
                                                "(%2=%3); corríjalo para que el límite diario se respete.")
                                     .arg(ini.fileName(), clave, *leido.value)
                                     .toStdString());
    return cuenta;
}

int cuentaDelDia(const IniFile &ini, const QString &clave)
{
    return cuentaLeida(ini, clave, ini.checked(QLatin1String(TdmWexo::SeccionCorreos), clave));
}

// The count goes on from what the file holds; a damaged value is not counted over.
int aumentar(IniFile &ini, const QString &clave)
{
    return ini.incrementCount(QLatin1String(TdmWexo::SeccionCorreos), clave,
                       [&](const IniFile::Checked &leido) { return cuentaLeida(ini, clave, leido); });
}

} // namespace

int TdmWexo::CorreosDeHoy() const
{
    return cuentaDelDia(*iniCorreos, ClaveDeHoy());
}

int TdmWexo::AumentarCorreoDia()
{
    // One key for the read and the write, so a mail at midnight does not carry yesterday's
    // count into today's key.
    return aumentar(*iniCorreos, ClaveDeHoy());
}

int TdmWexo::AumentarCorreoDia(const QDate &dia)
{
    return aumentar(*iniCorreos, clave(dia));
}

void TdmWexo::ComprobarCorreosDia()
{
    const QString clave = ClaveDeHoy();
    iniCorreos->writeInteger(QLatin1String(SeccionCorreos), clave, cuentaDelDia(*iniCorreos, clave));
}

void TdmWexo::MostrarNotificacion(const QString &title, const QString &name, const QString &body,
                                  const QDateTime &fireDate)
{
    const qint64 wait = m_reloj().msecsTo(fireDate);
    if (wait <= 0) {
        MostrarAhora(title, name, body);
        return;
    }
    auto *timer = new QTimer(this); // scheduled notices die with the module
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer, title, name, body] {
        timer->deleteLater();
        MostrarAhora(title, name, body);
    });
    timer->start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

void TdmWexo::MostrarNotificacion(const QString &title, const QString &name, const QString &body)
{
    MostrarNotificacion(title, name, body, m_reloj());
}

void TdmWexo::MostrarNotificacion(const QString &name, const QString &body)
{
    MostrarNotificacion(QGuiApplication::applicationDisplayName(), name, body);
}

void TdmWexo::MostrarAhora(const QString &title, const QString &name, const QString &body)
{
    // Never a modal box: a run waits for its notice, and an unattended one would stop there.
    m_avisos->Mostrar(QGuiApplication::applicationDisplayName(), name, title, body);
}
