#pragma once

#include <QString>

// What the sending thread asks of the main window. The thread runs every call except the
// three readers inside a synchronous call into the main thread (it waits until the main
// thread has run it); the readers it calls on its own thread, as they only read counters
// of the lent campaign or a value the main thread writes only between runs.
class IVentanaEnvio
{
public:
    virtual ~IVentanaEnvio() = default;

    // Read on the sending thread.
    virtual int EnviadosCuenta() const = 0;
    // Pending To recipients of the loaded campaign (CC and BCC rows are never sent alone).
    virtual int PorEnviar() const = 0;
    virtual int PorEnviarCampaign() const = 0;

    // Run on the main thread.
    virtual void AgregarLog(const QString &linea) = 0;
    virtual void ActualizarMensaje(const QString &texto) = 0;      // status text and report line
    virtual void ActualizarMensajeNoLog(const QString &texto) = 0; // status text only
    virtual void IniciarTotales() = 0;
    virtual void MostrarCuentaActual() = 0;
    virtual void CorrectoMas() = 0;
    virtual void ErrorMas() = 0;
    virtual void ActualizarCuentasCorreo(int enviados) = 0;
    // The hand-back at the end of a run, in one call.
    virtual void Devolver(qint64 idCuenta, int enviadosCuenta) = 0;
    // The run stopped the campaign for good (an outcome it cannot record, another run of the
    // same campaign, an unusable day counter): say why, and start no next block until the
    // user sends again. Comes after Devolver, before EnvioFinalizado.
    virtual void EnvioDetenido(const QString &motivo) = 0;
    // The end-of-run callback.
    virtual void EnvioFinalizado() = 0;
    // Counts down to the next block.
    virtual void IniciarTimer() = 0;
};
