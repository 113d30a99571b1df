#pragma once

// The main window as the sending thread sees it, a sender data module that records its
// notifications, and one run of the thread driven to its end. Shared by the sending tests and
// the driver program that the kill test starts.

#include "MessageCapture.h"
#include "TempHome.h"

#include "dWexo.h"
#include "tPelk.h"
#include "uCampaigns.h"
#include "uCuentas.h"
#include "uVentanaEnvio.h"
#include "VeloraFixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QStringList>

#include <functional>

// Notifications are recorded, not shown.
class TdmWexoPrueba : public TdmWexo
{
public:
    using TdmWexo::MostrarNotificacion;
    void MostrarNotificacion(const QString &title, const QString &name, const QString &body) override
    {
        notificaciones << QStringList{title, name, body}.join(u'|');
    }

    QStringList notificaciones;
};

// A throw-away HOME with the data and campaigns folders and a sender module on it.
struct EntornoEnvio
{
    EntornoEnvio() { QDir().mkpath(dm.RutaCampaigns()); }
    TempHome home;
    MessageCapture cajas;
    TdmWexoPrueba dm;
};

// Records what the thread asks of the window. The pending counts are the loaded campaign's To
// rows still to send, as the real window gives them.
class VentanaPrueba : public IVentanaEnvio
{
public:
    VentanaPrueba(TdmWexo &dm, TCampaign *campaign)
        : FDm(dm)
        , FCampaign(campaign)
    {
    }

    int EnviadosCuenta() const override { return enviadosCuenta; }
    int PorEnviar() const override { return FCampaign ? FCampaign->TotalParaSinEnviar() : 0; }
    int PorEnviarCampaign() const override { return PorEnviar(); }
    void AgregarLog(const QString &linea) override
    {
        log << linea;
        if (alLog)
            alLog(linea);
    }
    void ActualizarMensaje(const QString &texto) override
    {
        mensaje = texto;
        AgregarLog(texto);
    }
    void ActualizarMensajeNoLog(const QString &texto) override { mensaje = texto; }
    void IniciarTotales() override {}
    void MostrarCuentaActual() override { cuentasMostradas << FDm.Cuentas()->CorreoElectronico(); }
    void CorrectoMas() override { ++correctos; }
    void ErrorMas() override { ++errores; }
    void ActualizarCuentasCorreo(int) override {}
    void Devolver(qint64 idCuenta, int enviados) override
    {
        idCuentaDevuelta = idCuenta;
        enviadosCuenta = enviados;
    }
    void EnvioDetenido(const QString &motivo) override { detenciones << motivo; }
    void EnvioFinalizado() override { ++finalizados; }
    void IniciarTimer() override { ++timers; }

    // The report lines that start with `inicio`.
    QStringList lineas(const QString &inicio) const
    {
        QStringList resultado;
        for (const QString &linea : log) {
            if (linea.startsWith(inicio))
                resultado << linea;
        }
        return resultado;
    }

    int enviadosCuenta = 0;
    qint64 idCuentaDevuelta = -1;
    QStringList log;
    QString mensaje;
    QStringList cuentasMostradas;
    int correctos = 0;
    int errores = 0;
    int finalizados = 0;
    int timers = 0;
    QStringList detenciones;
    std::function<void(const QString &)> alLog; // runs on the main thread, as every call here

private:
    TdmWexo &FDm;
    TCampaign *FCampaign;
};

// An account `nombre` <`correo`> on the SMTP server at `puerto` of this machine.
inline Fixture::Cuenta cuentaLocal(const QString &nombre, const QString &correo, quint16 puerto)
{
    Fixture::Cuenta cuenta;
    cuenta.nombre = nombre;
    cuenta.correo = correo;
    cuenta.servidor = QStringLiteral("127.0.0.1");
    cuenta.puerto = puerto;
    return cuenta;
}

// A data folder with one account on the SMTP peer at `puerto` and the campaign "Promo" of
// `destinatarios` To rows (and `cc` Cc rows), blocks of 100 mails `espera` seconds apart.
inline Fixture::Resultado crearDatosEnvio(TdmWexo &dm, quint16 puerto, int destinatarios, int espera, int cc = 0)
{
    Fixture::Datos datos;
    datos.cuentas << cuentaLocal(QStringLiteral("Cuenta A"), QStringLiteral("a@velora.test"), puerto);
    datos.campaigns << Fixture::Campaign{QStringLiteral("Promo"), destinatarios, cc, 0};
    datos.opciones = {{QStringLiteral("Correos_Bloque"), 100}, {QStringLiteral("Espera_Correos"), espera},
                      {QStringLiteral("Correos_Cambiar"), 100}};
    return Fixture::crear(dm, datos);
}

// One run over `campaign` from the account `cuenta`, the event loop running meanwhile (the
// thread's calls into the window need it). `preparar` sees the thread before it starts.
// False when the run did not end within `limite` milliseconds.
inline bool correrEnvio(TdmWexo &dm, VentanaPrueba &ventana, TCampaign &campaign, qint64 cuenta,
                        const std::function<void(TPelkEnvioThread &)> &preparar = {}, int limite = 240000)
{
    TPelkEnvioThread hilo(&dm, &ventana);
    hilo.setCampaign(&campaign);
    hilo.setIDCuentaActual(cuenta);
    if (preparar)
        preparar(hilo);
    QSignalSpy fin(&hilo, &QThread::finished);
    hilo.start();
    const bool termino = fin.wait(limite);
    ventana.alLog = {};
    if (!termino) {
        // Not left running behind the caller's back: stopped after the mail in hand.
        hilo.setDetener(true);
        fin.wait(limite);
    }
    return termino;
}
