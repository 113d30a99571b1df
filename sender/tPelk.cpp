#include "tPelk.h"

#include "dCampaigns.h"
#include "dSMTP.h"
#include "dWexo.h"
#include "db/DataSet.h"
#include "db/Values.h"
#include "db/WriteAheadLog.h"
#include "files/FileLock.h"
#include "fMainWexo.h"
#include "uCampaigns.h"
#include "uAvisoCampaign.h"
#include "uConstructorCorreo.h"
#include "uCuentaSmtp.h"
#include "uCuentas.h"
#include "uErrorBase.h"
#include "uHoraLocal.h"
#include "uListaTexto.h"
#include "uOpciones.h"
#include "uPreparadorCorreo.h"
#include "uIdioma.h"
#include "uVentanaEnvio.h"

#include <QMutexLocker>
#include <QSemaphore>
#include <QScopeGuard>
#include <QSet>

#include <chrono>
#include <deque>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// Mails ordered ahead of the one going out, built on threads of their own: building a mail
// takes about twice as long as the rest of its work, so three threads build side by side,
// two orders each.
constexpr int MailsPorAdelantado = 6;
constexpr int HilosDeCorreos = 3;

// How often a pause looks at the pending count and refreshes its seconds.
constexpr auto PasoPausa = 200ms;

// The wall clock as hh:mm:ss.
QString HoraLocal()
{
    const QTime hora = AhoraLocal().hora;
    return QString::asprintf("%02d:%02d:%02d", hora.hour(), hora.minute(), hora.second());
}

constexpr const char *FormatoEnviado = "ddd dd-MMM-yyyy HH:mm";

QString mensajeDe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Only a stored number 0 means "to send": null, text or any other status is skipped.
bool esPorEnviar(const QVariant &status)
{
    switch (status.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return status.toLongLong() == csPorEnviar;
    case QMetaType::Double:
        return status.toDouble() == double(csPorEnviar);
    default:
        return false;
    }
}

// The first of `archivos` that a mail could not read.
std::optional<Mime::Error> archivoIlegible(const QStringList &archivos)
{
    for (const QString &archivo : archivos) {
        try {
            Mime::MessageBuilder::checkFile(archivo);
        } catch (const Mime::Error &e) {
            return e;
        }
    }
    return std::nullopt;
}

QString TextoArchivoCampaign(const QString &campaign, const Mime::Error &error)
{
    return QStringLiteral("%1 Es un archivo de la campaña \"%2\": el envío se detuvo y los destinatarios que faltan "
                          "siguen pendientes. Corrija el archivo o quítelo de la campaña, y vuelva a enviar.")
        .arg(error.message(), campaign);
}

// A server may refuse a mailbox for now this often while the program runs; then it is a failure.
constexpr int RechazosTemporalesMaximos = 3;
// Writing an outcome: tries, and the wait between them (each try already waits the
// connection's busy time for another program's lock).
constexpr int IntentosDeEscritura = 2;
constexpr unsigned long PausaEntreIntentos = 500;

} // namespace

// Ends the run and stops the campaign: the window shows the text and starts no next block.
class TPelkEnvioThread::EDetenerEnvio : public std::runtime_error
{
public:
    explicit EDetenerEnvio(const QString &texto)
        : std::runtime_error(texto.toStdString())
        , m_texto(texto)
    {
    }
    QString Texto() const { return m_texto; }

private:
    QString m_texto;
};

struct TPelkEnvioThread::TOpcionesEnvio
{
    int correosBloque = 0;
    int esperaCorreos = 0;
    int totalCorreosDia = 0;
    bool cambioAutomatico = false;
    int cuentaPredeterminada = 0;
    int correosCambiar = 0;
};

TPelkEnvioThread::TPelkEnvioThread(TdmWexo *dm, IVentanaEnvio *ventana, QObject *parent)
    : QThread(parent)
    , FDm(dm)
    , FVentana(ventana)
    , FdmSMTP(std::make_unique<TdmSMTP>())
{
}

TPelkEnvioThread::~TPelkEnvioThread() = default;

QString TPelkEnvioThread::Msg() const
{
    QMutexLocker candado(&FTextos);
    return FMsg;
}

QString TPelkEnvioThread::CuentaActual() const
{
    QMutexLocker candado(&FTextos);
    return FCuentaActual;
}

void TPelkEnvioThread::setMsg(const QString &texto)
{
    QMutexLocker candado(&FTextos);
    FMsg = texto;
}

void TPelkEnvioThread::EnPrincipal(const std::function<void()> &accion)
{
    EsperarPrincipal();
    std::vector<std::function<void()>> diferidas;
    diferidas.swap(FDiferidas);
    const auto todas = [&diferidas, &accion] {
        for (const auto &diferida : diferidas)
            diferida();
        accion();
    };
    if (QThread::currentThread() == FDm->thread()) {
        todas();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        FDm,
        [&todas, &error] {
            try {
                todas();
            } catch (...) {
                error = std::current_exception(); // never into the event loop
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

struct TPelkEnvioThread::TLlamadaEnCurso
{
    QSemaphore hecha;
    std::exception_ptr error;
};

void TPelkEnvioThread::EnPrincipalSinEsperar(std::function<void()> accion)
{
    EsperarPrincipal();
    Diferir(std::move(accion));
    if (QThread::currentThread() == FDm->thread()) {
        VaciarDiferidas();
        return;
    }
    auto diferidas = std::make_shared<std::vector<std::function<void()>>>();
    diferidas->swap(FDiferidas);
    auto llamada = std::make_shared<TLlamadaEnCurso>();
    QMetaObject::invokeMethod(
        FDm,
        [diferidas, llamada] {
            try {
                for (const auto &diferida : *diferidas)
                    diferida();
            } catch (...) {
                llamada->error = std::current_exception(); // never into the event loop
            }
            llamada->hecha.release();
        },
        Qt::QueuedConnection);
    FEnCurso = std::move(llamada);
}

void TPelkEnvioThread::EsperarPrincipal()
{
    if (!FEnCurso)
        return;
    const std::shared_ptr<TLlamadaEnCurso> llamada = std::exchange(FEnCurso, nullptr);
    llamada->hecha.acquire();
    if (llamada->error)
        std::rethrow_exception(llamada->error);
}

void TPelkEnvioThread::Diferir(std::function<void()> accion)
{
    FDiferidas.push_back(std::move(accion));
}

void TPelkEnvioThread::VaciarDiferidas()
{
    if (!FDiferidas.empty())
        EnPrincipal([] {});
}

void TPelkEnvioThread::Mensaje(const QString &texto, bool log)
{
    setMsg(texto);
    EnPrincipal([&] {
        if (log)
            FVentana->ActualizarMensaje(texto);
        else
            FVentana->ActualizarMensajeNoLog(texto);
    });
}

void TPelkEnvioThread::AgregarLog(const QString &linea)
{
    EnPrincipal([&] { FVentana->AgregarLog(linea); });
}

// The run

void TPelkEnvioThread::run()
{
    QString error;
    try {
        ConstructorCorreo::TDatosEnvio datos;
        const TOpcionesEnvio opciones = LeerOpciones(datos);
        Ejecutar(opciones, datos);
    } catch (const EDetenerEnvio &e) {
        FMotivoDetencion = e.Texto();
        DejarStatus();
    } catch (const std::exception &e) {
        error = ErrorBase::TextoDe(ErrorBase::TArchivo::Campaign, FCampaign ? FCampaign->ArchivoCampaign() : QString(), e);
        DejarStatus();
    }
    Finalizar(error);
    if (!error.isEmpty()) {
        try {
            AgregarLog(QStringLiteral("Error general: %1").arg(error));
        } catch (const std::exception &) {
            // Nothing is left to tell it to.
        }
    }
}

TPelkEnvioThread::TOpcionesEnvio TPelkEnvioThread::LeerOpciones(ConstructorCorreo::TDatosEnvio &datos)
{
    TOpcionesEnvio opciones;
    // The main thread owns the options' cache; the main window does not reopen the database
    // while a run is active, so they hold for the whole run.
    EnPrincipal([&] {
        opciones.correosBloque = FDm->CorreosBloque();
        opciones.esperaCorreos = FDm->CorreosEspera();
        opciones.totalCorreosDia = FDm->TotalCorreosDia();
        opciones.cambioAutomatico = FDm->CambioAutomaticoCuenta();
        opciones.cuentaPredeterminada = FDm->CuentaPredeterminada();
        opciones.correosCambiar = FDm->CorreosCambiar();
        datos.RespuestaMail = FDm->Opciones()->RespuestaMail();
        datos.RespuestaLectura = FDm->Opciones()->RespuestaLectura();
        datos.Empresa = FDm->Empresa();
        datos.RutaCampaigns = FDm->RutaCampaigns();
    });
    return opciones;
}

void TPelkEnvioThread::Ejecutar(const TOpcionesEnvio &opciones, ConstructorCorreo::TDatosEnvio &datos)
{
    if (!FCampaign)
        throw ECampaignError(QStringLiteral("No hay campaña que enviar."));
    TCampaign &campaign = *FCampaign;
    const QString archivo = campaign.ArchivoCampaign();
    FBody.clear();
    FBodyText.clear();
    FCuentaPredeterminadaUso = false;
    IniciarEnvios();

    // One run of a campaign at a time, from any process on any machine that shares the folder.
    FileLock candado(archivo);
    switch (candado.tryLock()) {
    case FileLock::Result::Locked:
        break;
    case FileLock::Result::HeldElsewhere:
        throw EDetenerEnvio(QStringLiteral("La campaña \"%1\" ya se está enviando desde otro programa o equipo. "
                                           "Este envío se detuvo sin mandar ningún correo.")
                                .arg(campaign.NombreCampaign()));
    case FileLock::Result::Failed:
        throw EDetenerEnvio(TextoSinEscritura(campaign, MotivoDe(candado.errorString())));
    }
    // One commit per recipient: through the log they cost an append each; a thread of the log
    // brings them to the disk while the next mail goes out.
    Db::WriteAheadLog diario(campaign.Conexion());
    try {
        FDm->ComprobarCorreosDia();
    } catch (const std::exception &e) {
        throw EDetenerEnvio(QStringLiteral("No se puede usar el contador de correos del día: %1 "
                                           "El envío se detuvo sin mandar ningún correo.")
                                .arg(mensajeDe(e)));
    }
    // Outcomes of sent mails that could not be saved find their place before the run's first
    // mail; the place is given up after the run when nothing is kept there.
    const auto liberar = qScopeGuard([&archivo] { TMemoriaEnvios::Liberar(archivo); });
    EscribirResultadosGuardados(campaign, archivo, diario);

    const TCambioCuenta porEnviados = setEnviados(FVentana->EnviadosCuenta(), opciones);
    EnPrincipal([&] { AplicarCambio(porEnviados); });
    const TCambioCuenta porErrores = setErrores(0, opciones);
    EnPrincipal([&] { AplicarCambio(porErrores); });
    int i = 0; // mails sent by this run

    // What every mail of the run shares, the plain text included: it comes from the stored
    // body, which a run does not change.
    const ConstructorCorreo::TCorreo comun = ConstructorCorreo::CorreoDeCampaign(campaign);
    // The campaign's own files, before its first mail: one that cannot be read is no fault of a
    // recipient, so the run stops with every recipient still to send.
    ConstructorCorreo::TCorreo deLaCampaign = comun;
    deLaCampaign.Datos = datos;
    const QStringList archivosCampaign = ConstructorCorreo::ArchivosDeCampaign(deLaCampaign);
    if (const std::optional<Mime::Error> ilegible = archivoIlegible(archivosCampaign))
        throw EDetenerEnvio(TextoArchivoCampaign(campaign.NombreCampaign(), *ilegible));
    TPreparadorCorreo preparador(HilosDeCorreos);
    QSet<QString> imagenesOmitidas; // reported once a run
    bool anunciar = opciones.esperaCorreos <= 0; // see SiguienteSobre
    // The file took a write since the last wait: the next mail's outcome has a place to go.
    bool escribible = false;
    std::deque<std::uint64_t> sinAsegurar; // flushes of the last outcomes, oldest first
    int cuentaDelDia = -1; // the day's count as last read or written; -1 to read it again
    TMemoriaEnvios &memoria = FDm->MemoriaEnvios();
    const TListaCorreos &recipients = campaign.Recipients();
    // The same for every mail of the run.
    const QString enviando = QStringLiteral("Enviando \"%1\"").arg(campaign.Asunto());
    const QString textoPausa = TextoPausa(opciones.esperaCorreos);
    // A sent mail that the day's counter takes while the next mail goes out; taken before
    // anything else when no mail follows.
    std::optional<TCuentaPendiente> pendiente;
    const auto contar = [&] {
        if (const std::optional<TSinGuardar> sinCuenta = Contar(pendiente, cuentaDelDia))
            GuardarEnviados(campaign, {*sinCuenta});
    };
    // Whether the recipient is still to send, as the file holds it: another run may have sent
    // it since the rows were loaded. Leaves its row current.
    const auto porEnviar = [&](const QString &correo) {
        return campaign.FindPara(correo) && esPorEnviar(campaign.getCorreoValor(QStringLiteral("Status")))
            && esPorEnviar(campaign.StatusEnArchivo())
            // Sent already; its outcome waits for the file.
            && !memoria.TieneResultado(archivo, correo);
    };
    // The next recipient to send, looked at while the mail before it went out.
    auto comprobado = recipients.cend();
    // Calls into the window that follow one another go as one synchronous call: each costs
    // two thread switches, and a mail has a dozen of them.
    try {
        for (auto destinatario = recipients.cbegin(); destinatario != recipients.cend(); ++destinatario) {
            const QString &correo = destinatario.key();
            if (destinatario == comprobado ? !campaign.FindPara(correo) : !porEnviar(correo))
                continue;
            // Proves the file takes writes before the mail goes out, so a sent mail has its outcome.
            if (!escribible || campaign.Status() != csEnviando) {
                try {
                    campaign.setStatus(csEnviando);
                    FMarcoEnviando = true;
                } catch (const std::exception &e) {
                    throw EDetenerEnvio(TextoSinEscritura(campaign, MotivoDe(campaign, e)));
                }
                escribible = true;
            }
            if (FDetener)
                break;
            const TDatosCorreo &registro = destinatario.value();
            // Right after the last mail's end the count read there still holds.
            const bool limite = i > opciones.correosBloque
                || (cuentaDelDia >= 0 ? cuentaDelDia : FDm->CorreosDeHoy()) > opciones.totalCorreosDia;
            cuentaDelDia = -1;
            setMsg(enviando);
            Diferir([this, enviando, limite] {
                FVentana->ActualizarMensaje(enviando);
                if (!limite)
                    FVentana->IniciarTotales();
            });
            if (limite)
                break;

            const bool sinConexion = !FdmSMTP->Conectado();
            // A new connection takes longer than the count of the mail before.
            if (sinConexion)
                contar();
            const bool conectado = !sinConexion || ConectarSMTP(opciones);
            const QString para =
                QStringLiteral("Enviando \"%1\" para \"%2\"").arg(campaign.Asunto(), registro.Correo());
            const QString enviandoA = QStringLiteral("Enviando (%1) \"%2\" para \"%3 %4\"")
                                          .arg(HoraLocal(),
                                               campaign.Asunto(), registro.Nombre(), registro.Apellido());
            if (conectado)
                setMsg(enviandoA);
            const auto avisos = [this, conectado, para, enviandoA] {
                FVentana->MostrarCuentaActual();
                if (conectado) {
                    FVentana->ActualizarMensajeNoLog(para);
                    FVentana->ActualizarMensaje(enviandoA);
                }
            };
            // The account moves only in this thread's calls, and every move closes the connection:
            // over the same connection it is still the one read last. Then the main thread runs
            // the calls while this mail goes out; the next mail's calls wait for them, so the
            // window sees every call in order. They follow the count of the mail before.
            bool avisados = sinConexion;
            if (sinConexion)
                EnPrincipal([&] {
                    LeerCuenta(datos);
                    avisos();
                });
            const auto avisar = [&] {
                if (!std::exchange(avisados, true))
                    EnPrincipalSinEsperar(avisos);
            };
            const auto ponerAlDia = [&] {
                contar();
                avisar();
            };

            bool enviado = false;
            QString mensajeError = FdmSMTP->MensajeError();
            QString tipoError = FdmSMTP->TipoError();
            TdmSMTP::TRechazoTemporal temporal = FdmSMTP->RechazoTemporal();
            QStringList lineas; // report lines of this mail, shown with its outcome
            std::optional<TSinGuardar> previo; // the count of the mail before, refused while this one went out
            std::exception_ptr corte;          // what ended the run while this one went out
            bool enCamino = false;             // this mail went out before the count of the one before
            if (conectado) {
                FAdjuntos = false;
                if (FDetener) {
                    ponerAlDia();
                    break;
                }
                ConstructorCorreo::TCorreoListo listo = preparador.Recoger(ConstructorCorreo::CorreoPara(
                    comun, registro, ConstructorCorreo::ValoresPersonalizacion(campaign), datos));
                if (listo.Error)
                    std::rethrow_exception(listo.Error);
                anunciar = anunciar && !listo.ErrorEncabezado && !listo.ErrorArchivo;
                FBody = std::move(listo.Html);
                FBodyText = std::move(listo.Texto);
                FAdjuntos = listo.Adjuntos;
                for (const QString &imagen : std::as_const(listo.ImagenesOmitidas)) {
                    if (!imagenesOmitidas.contains(imagen)) {
                        imagenesOmitidas.insert(imagen);
                        lineas << ConstructorCorreo::TextoImagenOmitida(imagen);
                    }
                }
                // With no wait between mails the next ones are built while this one goes out; ordered
                // here only when none is, so that the next envelope can go with this mail.
                const bool encargar = opciones.esperaCorreos <= 0;
                if (encargar && preparador.Encargos() == 0)
                    EncargarSiguientes(preparador, comun, recipients, destinatario, datos);
                if (listo.ErrorEncabezado) {
                    // A header value this recipient's row cannot give: this mail fails, not the run.
                    const CuentaSmtp::TFalloSmtp fallo = CuentaSmtp::Fallo(*listo.ErrorEncabezado);
                    mensajeError = fallo.MensajeError;
                    tipoError = fallo.TipoError;
                    temporal = TdmSMTP::TRechazoTemporal::Ninguno;
                } else {
                    if (listo.ErrorArchivo && archivosCampaign.contains(listo.ErrorArchivo->path()))
                        throw EDetenerEnvio(TextoArchivoCampaign(campaign.NombreCampaign(), *listo.ErrorArchivo));
                    // At most this mail and the one before may lack their outcome on the disk.
                    if (sinAsegurar.size() >= 2) {
                        Asegurar(diario, sinAsegurar.at(sinAsegurar.size() - 2));
                        sinAsegurar.erase(sinAsegurar.begin(), sinAsegurar.end() - 1);
                    }
                    if (FDetener) {
                        ponerAlDia();
                        break;
                    }
                    if (listo.ErrorArchivo) {
                        enviado = FdmSMTP->FallarMensaje(*listo.ErrorArchivo);
                    } else {
                        enCamino = FdmSMTP->IniciarCorreo(listo.Msg, listo.Bytes,
                                                          anunciar ? SiguienteSobre(preparador) : TSobre());
                        // While the server takes this mail, the one before is counted, the window
                        // gets its calls, the next mails are ordered and the next recipient is
                        // looked at; whatever goes wrong there waits for this mail's verdict.
                        if (enCamino) {
                            try {
                                previo = Contar(pendiente, cuentaDelDia);
                                avisar();
                                if (encargar) {
                                    EncargarSiguientes(preparador, comun, recipients, destinatario, datos);
                                    comprobado = std::next(destinatario);
                                    while (comprobado != recipients.cend() && !porEnviar(comprobado.key()))
                                        ++comprobado;
                                }
                            } catch (...) {
                                corte = std::current_exception();
                            }
                            enviado = FdmSMTP->TerminarCorreo();
                        }
                    }
                    mensajeError = FdmSMTP->MensajeError();
                    tipoError = FdmSMTP->TipoError();
                    temporal = FdmSMTP->RechazoTemporal();
                }
            }
            if (!enCamino)
                ponerAlDia();
            // The mail before could not be counted: kept with this mail, if it went out.
            if (previo && !enviado)
                GuardarEnviados(campaign, {*previo});
            TCambioCuenta cambio;
            bool finDeBloque = false;
            bool aplazado = false; // refused for now: tried again in a later block, no failure
            if (enviado) {
                // The day's count counts the mail also when its outcome cannot be written; what
                // cannot be saved now is kept for the next run.
                const TMemoriaEnvios::TValores valores = ValoresEnviado();
                const QDate dia = FDm->Hoy();
                const QString sinFila = Escribir(campaign, correo, valores);
                // The day's counter takes it while the next mail goes out, unless the run ends here.
                const bool contarDespues = sinFila.isEmpty() && !previo && !corte && opciones.esperaCorreos <= 0;
                QString sinCuenta;
                if (!contarDespues) {
                    try {
                        cuentaDelDia = FDm->AumentarCorreoDia(dia);
                    } catch (const std::exception &e) {
                        sinCuenta = mensajeDe(e);
                    }
                }
                if (previo || !sinFila.isEmpty() || !sinCuenta.isEmpty()) {
                    Diferir([this] { FVentana->CorrectoMas(); }); // it went out all the same
                    QList<TSinGuardar> sinGuardar;
                    if (previo)
                        sinGuardar << *previo;
                    if (!sinFila.isEmpty() || !sinCuenta.isEmpty())
                        sinGuardar << TSinGuardar{{correo, sinFila.isEmpty() ? TMemoriaEnvios::TValores() : valores,
                                                   sinCuenta.isEmpty(), dia},
                                                  sinFila, sinCuenta};
                    GuardarEnviados(campaign, sinGuardar);
                }
                if (contarDespues) {
                    pendiente = TCuentaPendiente{correo, dia};
                    cuentaDelDia = (cuentaDelDia >= 0 ? cuentaDelDia : FDm->CorreosDeHoy()) + 1; // as it will be
                }
                memoria.OlvidarRechazos(archivo, correo);
                cambio = setEnviados(FEnviados + 1, opciones);
                ++i;
            } else {
                // A refusal for now leaves the recipient to send. A mailbox refused again and again
                // fails in the end; a sender's limit is no fault of the recipient it hit.
                aplazado = temporal == TdmSMTP::TRechazoTemporal::Remitente
                    || (temporal == TdmSMTP::TRechazoTemporal::Destinatario
                        && memoria.RechazoTemporal(archivo, correo) < RechazosTemporalesMaximos);
                if (aplazado) {
                    lineas << QStringLiteral("El servidor aplazó el correo a %1: %2. Se volverá a intentar en el "
                                             "siguiente bloque.")
                                  .arg(correo, mensajeError);
                } else {
                    if (conectado)
                        lineas << QStringLiteral("Error en el correo: %1").arg(mensajeError);
                    lineas << QStringLiteral("Error al enviar: %1").arg(mensajeError);
                }
                if (const QString error = Escribir(campaign, correo,
                                                   aplazado ? ValoresPendiente(mensajeError, tipoError)
                                                            : ValoresError(mensajeError, tipoError));
                    !error.isEmpty())
                    throw EDetenerEnvio(TextoSinEscritura(campaign, error));
                cambio = setErrores(FErrores + 1, opciones);
                // A server that asks the sender to slow down ends the block: the next one tries again.
                finDeBloque = temporal == TdmSMTP::TRechazoTemporal::Remitente;
                if (finDeBloque) {
                    lineas << QStringLiteral("El servidor pidió esperar; el envío sigue en el siguiente bloque.");
                    FdmSMTP->Desconectar();
                }
            }
            sinAsegurar.push_back(diario.flush());
            if (corte)
                std::rethrow_exception(corte);
            escribible = true;
            // The wait between two mails (also after the last one of a run that ends for another
            // reason than a full block).
            const bool pausa = i < opciones.correosBloque && !finDeBloque;
            const Reloj::time_point finPausa = Reloj::now() + std::chrono::seconds(opciones.esperaCorreos);
            if (pausa)
                setMsg(textoPausa);
            Diferir([this, lineas, enviado, aplazado, cambio, pausa, textoPausa] {
                for (const QString &linea : lineas)
                    FVentana->AgregarLog(linea);
                if (enviado)
                    FVentana->CorrectoMas();
                else if (!aplazado)
                    FVentana->ErrorMas();
                AplicarCambio(cambio);
                FVentana->IniciarTotales();
                if (pausa)
                    FVentana->ActualizarMensaje(textoPausa);
            });
            // With no wait the outcome goes to the window with the next mail's first calls.
            if (pausa && opciones.esperaCorreos > 0) {
                VaciarDiferidas();
                EsperarPausa(finPausa, opciones.esperaCorreos);
                escribible = false;
                cuentaDelDia = -1; // another program may have sent meanwhile
            }
            if (cuentaDelDia < 0)
                cuentaDelDia = FDm->CorreosDeHoy();
            if (finDeBloque || FDetener || i >= opciones.correosBloque || cuentaDelDia >= opciones.totalCorreosDia)
                break;
        }
    } catch (...) {
        // A sent mail is counted whatever ended the run; when even that fails, what the user
        // must know is that the mail went out.
        contar();
        throw;
    }

    contar();
    VaciarDiferidas();
    for (const std::uint64_t flush : sinAsegurar)
        Asegurar(diario, flush);
    campaign.setStatus(StatusAlTerminar(campaign));
    campaign.setFechaEnviado(QDateTime::currentDateTime());
    const QString texto = AvisoCampaign::Texto(campaign.NombreCampaign(), FVentana->PorEnviar(),
                                               campaign.TotalCorreosEnviados(), campaign.TotalCorreosError());
    EnPrincipal([&] {
        FDm->MostrarNotificacion(TfrmMainWexo::TextoTitulo(), QStringLiteral("La campaña finalizo"), texto);
        FVentana->IniciarTotales();
    });
}

// The end of every run, also one that an error cut short. Each step runs whatever the one
// before it did, so the window always gets its hand-back and its end-of-run call; the first
// error is kept for the "Error general" line.
void TPelkEnvioThread::Finalizar(QString &error)
{
    const auto paso = [&error](const std::function<void()> &accion) {
        try {
            accion();
        } catch (const std::exception &e) {
            if (error.isEmpty())
                error = mensajeDe(e);
        }
    };
    FBody.clear();
    FBodyText.clear();
    paso([this] { FinalizarEnvios(); });
    DetenerEnvio();
    const QString fin = QStringLiteral("Finalizado, esperando siguiente campaña.");
    setMsg(fin);
    paso([this] { EnPrincipal([this] { FDm->ActualizarCampaigns(); }); });
    paso([&] { EnPrincipal([&] { FVentana->ActualizarMensaje(fin); }); });
    paso([this] { EnPrincipal([this] { FVentana->IniciarTotales(); }); });
    paso([this] { EnPrincipal([this] { FVentana->Devolver(FIDCuentaActual, FEnviados); }); });
    // A campaign stopped for good: the window says why and starts no next block.
    if (!FMotivoDetencion.isEmpty())
        paso([this] { EnPrincipal([this] { FVentana->EnvioDetenido(FMotivoDetencion); }); });
    paso([this] { EnPrincipal([this] { FVentana->EnvioFinalizado(); }); });
    // The window may have loaded another campaign in its end-of-run call: the lent one is
    // not ours to touch any more.
    FCampaign = nullptr;
    paso([this] {
        if (!FDetener && FMotivoDetencion.isEmpty() && FVentana->PorEnviarCampaign() > 0)
            EnPrincipal([this] { FVentana->IniciarTimer(); });
    });
}

// Sent, or sent with errors, only when no To recipient is left to send; pending until then.
TCampaignStatus TPelkEnvioThread::StatusAlTerminar(const TCampaign &campaign)
{
    return StatusSegunPendientes(campaign.TotalCorreosError() != 0 ? csEnviadaConError : csEnviada,
                                 campaign.TotalParaSinEnviar());
}

// A run cut short does not leave its campaign reading "Enviando"; the file may well refuse
// this write too, and then the error in hand is the one to tell.
void TPelkEnvioThread::DejarStatus()
{
    if (!FCampaign || !FMarcoEnviando)
        return;
    try {
        FCampaign->setStatus(StatusAlTerminar(*FCampaign));
    } catch (const std::exception &) {
    }
}

void TPelkEnvioThread::IniciarEnvios()
{
    const QString linea = QStringLiteral("Se inicio el envío %1.").arg(TdmWexo::TextoFecha(QDateTime::currentDateTime()));
    EnPrincipal([&] {
        FVentana->AgregarLog(linea);
        if (FIDCuentaActual > 0)
            FDm->Cuentas()->Locate(qint64(FIDCuentaActual));
    });
}

void TPelkEnvioThread::FinalizarEnvios()
{
    const QString linea = QStringLiteral("Finalizó el envío %1.").arg(TdmWexo::TextoFecha(QDateTime::currentDateTime()));
    EnPrincipal([&] {
        FVentana->AgregarLog(linea);
        FVentana->AgregarLog(QStringLiteral("***"));
        FVentana->AgregarLog(QString());
    });
}

void TPelkEnvioThread::DetenerEnvio()
{
    try {
        FdmSMTP->Desconectar();
    } catch (const std::exception &e) {
        setMsg(mensajeDe(e));
    }
}

// Accounts

bool TPelkEnvioThread::ConectarSMTP(const TOpcionesEnvio &opciones)
{
    TCuentas &cuentas = *FDm->Cuentas();
    if (opciones.cuentaPredeterminada > 0 && !FCuentaPredeterminadaUso) {
        EnPrincipal([&] { cuentas.Locate(qint64(opciones.cuentaPredeterminada)); });
        FCuentaPredeterminadaUso = true;
    }
    // From the current account on through the following ones; a move past the last one stays
    // on it, so the last account is tried twice before the connection is given up.
    for (;;) {
        TCuenta cuenta;
        EnPrincipal([&] { cuenta = cuentas.CuentaActual(); });
        Mensaje(QStringLiteral("Conectando a %1 en %2").arg(cuenta.CorreoElectronico(), cuenta.Servidor()), true);
        const bool conectado =
            cuenta.UseTLS() != 0
                ? FdmSMTP->Conectar(cuenta.Servidor(), cuenta.Puerto(), cuenta.Autenticacion(), cuenta.Usuario(),
                                    cuenta.Clave(), cuenta.Encriptacion(), cuenta.UseTLS())
                : FdmSMTP->Conectar(cuenta.Servidor(), cuenta.Puerto(), cuenta.Autenticacion(), cuenta.Usuario(),
                                    cuenta.Clave());
        if (conectado)
            return true;
        AgregarLog(QStringLiteral("Codigo: ") + FdmSMTP->TipoError() + QStringLiteral(", ") + FdmSMTP->MensajeError());
        bool agotadas = false;
        EnPrincipal([&] {
            agotadas = cuentas.Eof();
            if (!agotadas)
                cuentas.Next();
        });
        if (agotadas)
            return false;
    }
}

// On the main thread: the next account, from the last one back to the first.
void TPelkEnvioThread::CambiarCuenta()
{
    TCuentas &cuentas = *FDm->Cuentas();
    if (cuentas.Eof()) {
        cuentas.First();
    } else {
        cuentas.Next();
        if (cuentas.Eof())
            cuentas.First();
    }
    FIDCuentaActual = cuentas.ID();
}

// On the main thread: the account in use. Its address goes into Enviado_Desde, its name and
// address into From.
void TPelkEnvioThread::LeerCuenta(ConstructorCorreo::TDatosEnvio &datos)
{
    const TCuentas &cuentas = *FDm->Cuentas();
    datos.Nombre = cuentas.Nombre();
    datos.CorreoElectronico = cuentas.CorreoElectronico();
    QMutexLocker candado(&FTextos);
    FCuentaActual = datos.CorreoElectronico;
}

TPelkEnvioThread::TCambioCuenta TPelkEnvioThread::setEnviados(int valor, const TOpcionesEnvio &opciones)
{
    TCambioCuenta cambio;
    FEnviados = valor;
    if (valor >= opciones.correosCambiar) {
        FEnviados = 0;
        cambio.mostrar = true;
        cambio.mover = opciones.cambioAutomatico;
        if (cambio.mover)
            FdmSMTP->Desconectar();
    }
    return cambio;
}

TPelkEnvioThread::TCambioCuenta TPelkEnvioThread::setErrores(int valor, const TOpcionesEnvio &opciones)
{
    TCambioCuenta cambio;
    FErrores = valor;
    if (valor >= opciones.correosCambiar) {
        FErrores = 0;
        cambio.mostrar = cambio.mover = true;
        // The connection belongs to this thread: it is closed here, not where the account moves.
        FdmSMTP->Desconectar();
    }
    return cambio;
}

void TPelkEnvioThread::AplicarCambio(const TCambioCuenta &cambio)
{
    if (cambio.mover)
        CambiarCuenta();
    if (cambio.mostrar) {
        const QString correo = FDm->Cuentas()->CorreoElectronico();
        {
            QMutexLocker candado(&FTextos);
            FCuentaActual = correo;
        }
        FVentana->MostrarCuentaActual();
    }
    FVentana->ActualizarCuentasCorreo(FEnviados);
}

// One mail

// Orders the To recipients after `actual` that the campaign's lists still hold as pending,
// as this mail was made, until MailsPorAdelantado are in hand; guesses, checked at their turn.
void TPelkEnvioThread::EncargarSiguientes(TPreparadorCorreo &preparador, const ConstructorCorreo::TCorreo &comun,
                                          const TListaCorreos &recipients, TListaCorreos::const_iterator actual,
                                          const ConstructorCorreo::TDatosEnvio &datos)
{
    const QString ultimo = preparador.UltimoEncargo();
    const auto desde = ultimo.isEmpty() ? actual : recipients.find(ultimo);
    if (desde == recipients.cend())
        return;
    auto siguiente = std::next(desde);
    for (; siguiente != recipients.cend() && preparador.Encargos() < MailsPorAdelantado; ++siguiente) {
        if (siguiente.value().Status() == csPorEnviar)
            preparador.Encargar(ConstructorCorreo::CorreoPara(
                comun, siguiente.value(), ConstructorCorreo::ValoresPersonalizacion(siguiente.value()), datos));
    }
}

// The envelope of the mail ordered next, told to the server with this one's data so that the
// next mail saves a round trip. Only one with no CC: the server's DATA is told too. A guess
// that proves wrong costs a new connection, so a run stops guessing after a mail that could
// not be built (the next ones may well fail alike).
TPelkEnvioThread::TSobre TPelkEnvioThread::SiguienteSobre(const TPreparadorCorreo &preparador)
{
    const ConstructorCorreo::TCorreo *siguiente = preparador.Siguiente();
    if (!siguiente || !siguiente->CC.isEmpty())
        return {};
    return {siguiente->Datos.CorreoElectronico, {siguiente->Correo}};
}

// The columns of a sent mail's row.
TMemoriaEnvios::TValores TPelkEnvioThread::ValoresEnviado() const
{
    const TMomentoLocal ahora = AhoraLocal();
    // The text shows the minute: written again only when it changes.
    const qint64 minuto = ahora.fecha.toJulianDay() * 24 * 60 + ahora.hora.hour() * 60 + ahora.hora.minute();
    if (minuto != FEnviadoEl.minuto)
        FEnviadoEl = {minuto, QStringLiteral("Enviado el %1")
                                  .arg(LocaleProducto().toString(QDateTime(ahora.fecha, ahora.hora),
                                                                 QString::fromLatin1(FormatoEnviado)))};
    return {{QStringLiteral("Error"), false},
            {QStringLiteral("Status"), int(csEnviados)},
            // The stored form of a date, made here: the engine's layer would look at the zone again.
            {QStringLiteral("FechaEnvio"), Db::Values::formatDateTime(ahora.fecha, ahora.hora)},
            {QStringLiteral("Mensaje"), FEnviadoEl.texto},
            {QStringLiteral("Enviado_Desde"), CuentaActual()},
            // A reply of an earlier try (a deferral) is no longer this row's outcome.
            {QStringLiteral("TipoError"), QVariant()}};
}

TMemoriaEnvios::TValores TPelkEnvioThread::ValoresError(const QString &mensajeError, const QString &tipoError)
{
    return {{QStringLiteral("Error"), true},
            {QStringLiteral("Status"), int(csError)},
            {QStringLiteral("Mensaje"), mensajeError},
            {QStringLiteral("TipoError"), tipoError}};
}

// Refused for now: still to send, with the server's reply for the user to see.
TMemoriaEnvios::TValores TPelkEnvioThread::ValoresPendiente(const QString &mensajeError, const QString &tipoError)
{
    return {{QStringLiteral("Mensaje"), mensajeError}, {QStringLiteral("TipoError"), tipoError}};
}

// The outcome into the row of `correo` as one UPDATE in autocommit, tried again once after a
// moment (another program may hold the file). Returns why it could not be written, in words
// for the user; empty when it was, or when the row is gone.
QString TPelkEnvioThread::Escribir(TCampaign &campaign, const QString &correo, const TMemoriaEnvios::TValores &valores)
{
    if (!campaign.FindPara(correo))
        return {};
    QString error;
    for (int intento = 0; intento < IntentosDeEscritura; ++intento) {
        if (intento > 0)
            QThread::msleep(PausaEntreIntentos);
        try {
            for (const auto &[columna, valor] : valores)
                campaign.setCorreoValor(columna, valor);
            campaign.CorreoPost();
            return {};
        } catch (const std::exception &e) {
            error = MotivoDe(campaign, e);
            campaign.DataSourceCorreos()->cancel();
        }
    }
    return error;
}

// The pending count of a sent mail, if any, into `cuentaDelDia`. Returns what could not be
// counted, for GuardarEnviados; nothing when it was.
std::optional<TPelkEnvioThread::TSinGuardar> TPelkEnvioThread::Contar(std::optional<TCuentaPendiente> &pendiente,
                                                                     int &cuentaDelDia)
{
    if (!pendiente)
        return std::nullopt;
    const TCuentaPendiente enviado = *std::exchange(pendiente, std::nullopt);
    try {
        cuentaDelDia = FDm->AumentarCorreoDia(enviado.dia);
        return std::nullopt;
    } catch (const std::exception &e) {
        return TSinGuardar{{enviado.correo, {}, false, enviado.dia}, QString(), mensajeDe(e)};
    }
}

// Mails that went out but whose row (`sinFila`) or day's count (`sinCuenta`) could not be
// written: kept where the next run finds them, which saves them before sending anything. The
// campaign stops; the notice promises no more than what was kept. (Kept in memory only, the
// program still skips those recipients while it runs, without saying so.) At most two: a
// mail that could not be counted, and the one that went out while it was being counted.
void TPelkEnvioThread::GuardarEnviados(const TCampaign &campaign, const QList<TSinGuardar> &enviados)
{
    bool guardados = true;
    QStringList correos;
    for (const TSinGuardar &enviado : enviados) {
        guardados = FDm->MemoriaEnvios().GuardarResultado(campaign.ArchivoCampaign(), enviado.resultado) && guardados;
        correos << enviado.resultado.Correo;
    }
    const TSinGuardar &primero = enviados.first();
    const QString a = correos.join(QStringLiteral(" y "));
    const bool uno = enviados.size() == 1;
    if (primero.sinFila.isEmpty())
        throw EDetenerEnvio(QStringLiteral("%1 en el contador de correos del día: %2 %3El envío de la campaña se "
                                           "detuvo.")
                                .arg((uno ? QStringLiteral("No se pudo anotar el correo enviado a %1")
                                          : QStringLiteral("No se pudieron anotar los correos enviados a %1"))
                                         .arg(a),
                                     primero.sinCuenta,
                                     guardados ? (uno ? QStringLiteral("Se anotará al volver a enviar. ")
                                                      : QStringLiteral("Se anotarán al volver a enviar. "))
                                               : QString()));
    const QString enviaron = uno ? QStringLiteral("El correo a %1 se envió, pero su resultado no se pudo guardar")
                                 : QStringLiteral("Los correos a %1 se enviaron, pero sus resultados no se pudieron "
                                                  "guardar");
    if (guardados)
        throw EDetenerEnvio(
            QStringLiteral("%1 en el archivo de la campaña \"%2\". %3 %4 El envío de la campaña se detuvo.")
                .arg(enviaron.arg(a), campaign.NombreCampaign(), primero.sinFila,
                     uno ? QStringLiteral("No se volverá a enviar a ese destinatario: el resultado se guardará al "
                                          "volver a enviar.")
                         : QStringLiteral("No se volverá a enviar a esos destinatarios: los resultados se guardarán "
                                          "al volver a enviar.")));
    throw EDetenerEnvio(
        QStringLiteral("%1 en el archivo de la campaña \"%2\" ni en ningún otro lugar. %3 %4 El envío de la campaña "
                       "se detuvo.")
            .arg(enviaron.arg(a), campaign.NombreCampaign(), primero.sinFila,
                 uno ? QStringLiteral("Ese destinatario puede recibir el correo otra vez si se vuelve a enviar la "
                                      "campaña.")
                     : QStringLiteral("Esos destinatarios pueden recibir el correo otra vez si se vuelve a enviar la "
                                      "campaña.")));
}

// Outcomes of sent mails that an earlier run could not save, before anything is sent; then
// the place where they were kept is emptied and made ready for this run.
void TPelkEnvioThread::EscribirResultadosGuardados(TCampaign &campaign, const QString &archivo,
                                                   Db::WriteAheadLog &diario)
{
    TMemoriaEnvios &memoria = FDm->MemoriaEnvios();
    QList<TMemoriaEnvios::TResultado> guardados;
    try {
        TMemoriaEnvios::Reservar(archivo);
        guardados = memoria.Resultados(archivo);
    } catch (const std::exception &e) {
        throw EDetenerEnvio(TextoSinEscritura(campaign, MotivoDe(mensajeDe(e))));
    }
    if (guardados.isEmpty())
        return;
    for (const TMemoriaEnvios::TResultado &resultado : guardados) {
        if (resultado.Valores.isEmpty())
            continue;
        if (const QString error = Escribir(campaign, resultado.Correo, resultado.Valores); !error.isEmpty())
            throw EDetenerEnvio(TextoSinEscritura(campaign, error));
    }
    Asegurar(diario, diario.flush());
    try {
        for (const TMemoriaEnvios::TResultado &resultado : guardados) {
            if (!resultado.Contado)
                FDm->AumentarCorreoDia(resultado.Dia);
        }
        memoria.QuitarResultados(archivo);
    } catch (const std::exception &e) {
        throw EDetenerEnvio(TextoSinEscritura(campaign, MotivoDe(mensajeDe(e))));
    }
}

QString TPelkEnvioThread::TextoSinEscritura(const TCampaign &campaign, const QString &motivo)
{
    return QStringLiteral("No se puede escribir en el archivo de la campaña \"%1\". %2 El envío se detuvo sin "
                          "mandar más correos; vuelva a enviar cuando lo haya resuelto.")
        .arg(campaign.NombreCampaign(), motivo);
}

// A reason the system gave, with what the user can look at.
QString TPelkEnvioThread::MotivoDe(const QString &texto)
{
    return QStringLiteral("%1. Revise el espacio en disco, los permisos de la carpeta o si otro programa tiene "
                          "abierta la campaña.")
        .arg(texto);
}

// A database error of the campaign file put into words, or another reason as above.
QString TPelkEnvioThread::MotivoDe(const TCampaign &campaign, const std::exception &error)
{
    if (dynamic_cast<const Db::Error *>(&error))
        return ErrorBase::TextoDe(ErrorBase::TArchivo::Campaign, campaign.ArchivoCampaign(), error);
    return MotivoDe(mensajeDe(error));
}

// The outcomes committed before `flush` are on the disk, or the campaign stops.
void TPelkEnvioThread::Asegurar(Db::WriteAheadLog &diario, std::uint64_t flush)
{
    try {
        diario.waitFlushed(flush);
    } catch (const std::exception &e) {
        throw EDetenerEnvio(QStringLiteral("Los resultados de los últimos correos no se pudieron asegurar en el "
                                           "disco: %1. El envío de la campaña se detuvo.")
                                .arg(mensajeDe(e)));
    }
}

QString TPelkEnvioThread::TextoPausa(qint64 segundos)
{
    return QStringLiteral("Esperando %1 para el siguiente correo.").arg(segundos);
}

// The rest of the wait between two mails, whose first text is shown. The stop flag is not
// looked at here; the wait ends early when the campaign has no To recipient left to send.
void TPelkEnvioThread::EsperarPausa(Reloj::time_point fin, qint64 segundos)
{
    qint64 mostrados = segundos;
    for (Reloj::time_point ahora = Reloj::now(); ahora < fin && FVentana->PorEnviarCampaign() > 0; ahora = Reloj::now()) {
        const qint64 restantes = std::chrono::duration_cast<std::chrono::seconds>(fin - ahora).count();
        if (restantes != mostrados) {
            Mensaje(TextoPausa(restantes), false);
            mostrados = restantes;
        }
        const auto paso = std::min<Reloj::duration>(fin - ahora, PasoPausa);
        QThread::msleep(std::chrono::ceil<std::chrono::milliseconds>(paso).count());
    }
}
