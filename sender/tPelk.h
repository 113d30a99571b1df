#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "dSMTP.h"
#include "uDatosCorreo.h"
#include "uMemoriaEnvios.h"

#include <cstdint>

class IVentanaEnvio;
class TCampaign;
enum TCampaignStatus : int;
class TPreparadorCorreo;
class TdmWexo;
namespace Db {
class WriteAheadLog;
}
namespace ConstructorCorreo {
struct TCorreo;
struct TDatosEnvio;
}

// One run of the sender: sends the pending To recipients of the lent campaign, one block of
// mails, through the accounts of the store, writing each outcome into the campaign file before
// the next recipient starts. The window creates it, lends it the loaded campaign, starts it and
// deletes it after finished(); the window's EnvioFinalizado is the last moment the run uses the
// campaign.
//
// Every call into the window (except its three readers), into the campaign list, the
// notifications and every move or read of the account store runs on the main thread. This
// thread waits for it, except for a mail's window calls, which the next calls wait for. The
// network work stays here.
class TPelkEnvioThread : public QThread
{
    Q_OBJECT
public:
    TPelkEnvioThread(TdmWexo *dm, IVentanaEnvio *ventana, QObject *parent = nullptr);
    // The run must be over (finished()).
    ~TPelkEnvioThread() override;

    // Borrowed for the run; never freed here.
    TCampaign *Campaign() const { return FCampaign; }
    void setCampaign(TCampaign *campaign) { FCampaign = campaign; }
    // Set before the start: the account the run starts from. Afterwards the account chosen by
    // the last switch.
    qint64 IDCuentaActual() const { return FIDCuentaActual; }
    void setIDCuentaActual(qint64 id) { FIDCuentaActual = id; }
    // The stop request, written by the main thread; the run ends after the mail in hand.
    bool Detener() const { return FDetener; }
    void setDetener(bool detener) { FDetener = detener; }
    // Mails sent, and failed, with the current account since the last switch.
    int Enviados() const { return FEnviados; }
    int Errores() const { return FErrores; }
    // The last status text handed to the window.
    QString Msg() const;
    // The address of the account in use.
    QString CuentaActual() const;
    // The run's SMTP module: lets tests add their CA before the start.
    TdmSMTP *dmSMTP() const { return FdmSMTP.get(); }

protected:
    void run() override;

private:
    // Pacing and limits of the run, read once on the main thread at its start.
    struct TOpcionesEnvio;
    // What a counter that reached Correos_Cambiar asks of the main thread.
    struct TCambioCuenta
    {
        bool mover = false;   // to the next account
        bool mostrar = false; // the account in use, to the window
    };
    using TSobre = TdmSMTP::TSobre;
    using Reloj = std::chrono::steady_clock; // a pause must not stretch or shrink with the wall clock

    void Ejecutar(const TOpcionesEnvio &opciones, ConstructorCorreo::TDatosEnvio &datos);
    void Finalizar(QString &error);
    TOpcionesEnvio LeerOpciones(ConstructorCorreo::TDatosEnvio &datos);

    void IniciarEnvios();
    void FinalizarEnvios();
    void DetenerEnvio();
    bool ConectarSMTP(const TOpcionesEnvio &opciones);
    // The counters' setters. A switch closes the connection here; the returned change is
    // applied on the main thread by AplicarCambio, with the calls around it.
    TCambioCuenta setEnviados(int valor, const TOpcionesEnvio &opciones);
    TCambioCuenta setErrores(int valor, const TOpcionesEnvio &opciones);
    // Main thread only.
    void AplicarCambio(const TCambioCuenta &cambio);
    void CambiarCuenta();
    void LeerCuenta(ConstructorCorreo::TDatosEnvio &datos);

    static TSobre SiguienteSobre(const TPreparadorCorreo &preparador);
    static void EncargarSiguientes(TPreparadorCorreo &preparador, const ConstructorCorreo::TCorreo &comun,
                                   const TListaCorreos &recipients, TListaCorreos::const_iterator actual,
                                   const ConstructorCorreo::TDatosEnvio &datos);
    class EDetenerEnvio;
    TMemoriaEnvios::TValores ValoresEnviado() const;
    static TMemoriaEnvios::TValores ValoresError(const QString &mensajeError, const QString &tipoError);
    static TMemoriaEnvios::TValores ValoresPendiente(const QString &mensajeError, const QString &tipoError);
    QString Escribir(TCampaign &campaign, const QString &correo, const TMemoriaEnvios::TValores &valores);
    // A sent mail that the day's counter takes while the next mail goes out.
    struct TCuentaPendiente
    {
        QString correo;
        QDate dia; // the day it went out
    };
    // A sent mail whose outcome could not be written, and why.
    struct TSinGuardar
    {
        TMemoriaEnvios::TResultado resultado;
        QString sinFila;
        QString sinCuenta;
    };
    std::optional<TSinGuardar> Contar(std::optional<TCuentaPendiente> &pendiente, int &cuentaDelDia);
    [[noreturn]] void GuardarEnviados(const TCampaign &campaign, const QList<TSinGuardar> &enviados);
    void EscribirResultadosGuardados(TCampaign &campaign, const QString &archivo, Db::WriteAheadLog &diario);
    static QString TextoSinEscritura(const TCampaign &campaign, const QString &motivo);
    static QString MotivoDe(const QString &texto);
    static QString MotivoDe(const TCampaign &campaign, const std::exception &error);
    static void Asegurar(Db::WriteAheadLog &diario, std::uint64_t flush);
    static TCampaignStatus StatusAlTerminar(const TCampaign &campaign);
    void DejarStatus();
    static QString TextoPausa(qint64 segundos);
    void EsperarPausa(Reloj::time_point fin, qint64 segundos);

    void Mensaje(const QString &texto, bool log);
    void AgregarLog(const QString &linea);
    void setMsg(const QString &texto);
    // Runs `accion` on the main thread while this one waits; an error thrown there is thrown
    // here. Called on the main thread it just runs it. Deferred calls run first, in the same
    // wait.
    void EnPrincipal(const std::function<void()> &accion);
    // Window calls that may wait for the next EnPrincipal: each wait costs two thread switches,
    // as much as a mail's other work on a fast server. They run before anything else reaches
    // the main thread, so the window sees every call in order.
    void Diferir(std::function<void()> accion);
    void VaciarDiferidas();
    // The deferred calls and `accion` go to the main thread while this one goes on, up to
    // EsperarPrincipal (which throws what they threw); every other call waits for them first.
    // Only calls that touch nothing this thread uses meanwhile, or only what is safe from two
    // threads (the campaign's connection, the day's counter).
    void EnPrincipalSinEsperar(std::function<void()> accion);
    void EsperarPrincipal();

    TdmWexo *FDm;
    IVentanaEnvio *FVentana;
    std::unique_ptr<TdmSMTP> FdmSMTP;
    TCampaign *FCampaign = nullptr;
    std::atomic<bool> FDetener = false;
    std::atomic<int> FEnviados = 0;
    std::atomic<int> FErrores = 0;
    std::atomic<qint64> FIDCuentaActual = 0;
    bool FCuentaPredeterminadaUso = false;
    bool FMarcoEnviando = false; // this run stored the campaign's status "Enviando"
    bool FAdjuntos = false;
    QStringList FBody;
    QStringList FBodyText;
    std::vector<std::function<void()>> FDiferidas; // this thread's only
    struct TLlamadaEnCurso;
    std::shared_ptr<TLlamadaEnCurso> FEnCurso; // calls the main thread may still be running
    mutable QMutex FTextos; // FMsg and FCuentaActual are read by the window
    QString FMsg;
    QString FCuentaActual;
    QString FMotivoDetencion; // why the campaign stopped for good; empty otherwise
    struct TEnviadoEl
    {
        qint64 minuto = -1; // local, counted from the calendar's start
        QString texto;
    };
    mutable TEnviadoEl FEnviadoEl; // the Mensaje of a sent mail, this thread's only
};
