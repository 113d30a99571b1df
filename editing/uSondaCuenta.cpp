/*
 * Runs a list of account settings through TPruebaCuenta, one at a time, until one works. Both
 * public starts fill FCuenta and hand their attempts to Iniciar; from there SiguienteIntento
 * starts a test, and its result returns through IntentoTerminado, which either finishes or asks
 * for the next. Signals report each step, and Terminar closes the run. FSiguiente, FEnProceso and
 * FCancelado carry the state between these calls.
 */
#include "uSondaCuenta.h"

#include "dCampaigns.h"
#include "uPruebaCuenta.h"

namespace {

const QString Si = QStringLiteral("Si");
const QString Ninguna = QStringLiteral("Ninguna");

} // namespace

TSondaCuenta::TSondaCuenta(TdmBase *owner, QObject *parent)
    : QObject(parent)
    , FOwner(owner)
    , FPrueba(new TPruebaCuenta(owner, this))
{
    connect(FPrueba, &TPruebaCuenta::Terminada, this,
            [this](const TPruebaCuenta::Resultado &resultado) { IntentoTerminado(resultado.exito, resultado.error); });
}

TSondaCuenta::~TSondaCuenta() = default;

QString TSondaCuenta::ServidorDe(const QString &correo)
{
    const qsizetype arroba = correo.indexOf(QLatin1Char('@'));
    return QStringLiteral("mail.%1").arg(arroba < 0 ? correo : correo.mid(arroba + 1));
}

QList<TSondaCuenta::Intento> TSondaCuenta::IntentosAutomaticos()
{
    QList<Intento> intentos;
    // Leaves useTls and encriptacion at 0 and the encryption label unset, so the label on display
    // stays.
    const auto sinCifrado = [&](bool autenticacion, quint16 puerto) {
        Intento intento;
        intento.msg = QStringLiteral("Probando %1 autenticación y sin encriptación (%2)")
                          .arg(autenticacion ? QStringLiteral("con") : QStringLiteral("sin"))
                          .arg(puerto);
        intento.puerto = puerto;
        intento.autenticacion = autenticacion;
        intentos << intento;
    };
    sinCifrado(false, 25);
    // Only the first attempt sets the label to "Ninguna"; the other three unencrypted ones follow
    // it and inherit what is shown.
    intentos.last().etiquetaEncriptacion = Ninguna;
    intentos.last().prefijoFallo = QStringLiteral("* +");
    sinCifrado(false, 587);
    sinCifrado(true, 25);
    sinCifrado(true, 587);
    const QStringList &modos = TextosCuenta::NombresUseTLS();
    const QStringList &versiones = TextosCuenta::CaptionsSSLVersion();
    // Starts at 1 because mode 0 is the value the unencrypted attempts above already use. Each
    // remaining mode is tried with every version on two ports: 4 modes and 6 versions would give 3
    // * 6 * 2 = 36 attempts after the first 4.
    for (int modo = 1; modo < modos.size(); ++modo) {
        for (int version = 0; version < versiones.size(); ++version) {
            for (const quint16 puerto : {quint16(587), quint16(465)}) {
                Intento intento;
                const QString cifrado =
                    QStringLiteral("%1 - %2 (%3)").arg(modos.at(modo), versiones.at(version)).arg(puerto);
                intento.msg = QStringLiteral("Probando autenticación con %1").arg(cifrado);
                intento.puerto = puerto;
                intento.autenticacion = true;
                intento.useTls = modo;
                intento.encriptacion = version;
                intento.etiquetaEncriptacion = cifrado;
                intentos << intento;
            }
        }
    }
    return intentos;
}

void TSondaCuenta::IniciarAutomatico(const TCuenta &cuenta)
{
    // The copy carries over what the probe does not set, such as the password; server and user are
    // replaced below, port and security by each attempt.
    FCuenta = cuenta;
    emit Mensaje(QStringLiteral("Determinando el servidor"));
    FCuenta.setServidor(ServidorDe(cuenta.CorreoElectronico()));
    emit Servidor(FCuenta.Servidor());
    FCuenta.setUsuario(cuenta.CorreoElectronico());
    Iniciar(IntentosAutomaticos());
}

void TSondaCuenta::IniciarManual(const TCuenta &cuenta)
{
    FCuenta = cuenta;
    emit Mensaje(QStringLiteral("Probando configuración manual"));
    emit Servidor(FCuenta.Servidor());
    Intento intento;
    intento.msg.clear(); // said above, once
    intento.puerto = cuenta.Puerto();
    intento.autenticacion = true;
    intento.useTls = cuenta.UseTLS();
    intento.encriptacion = cuenta.Encriptacion();
    const QString modo = TextosCuenta::NombresUseTLS().value(cuenta.UseTLS());
    const QStringList &versiones = TextosCuenta::CaptionsSSLVersion();
    // The range check is needed because at() must not get an index outside the list, while value()
    // above simply gives an empty string.
    intento.etiquetaEncriptacion = cuenta.Encriptacion() >= 0 && cuenta.Encriptacion() < versiones.size()
                                       ? QStringLiteral("%1 - %2)").arg(modo, versiones.at(cuenta.Encriptacion()))
                                       : QStringLiteral("%1)").arg(modo);
    Iniciar({intento});
}

// The state must be set before the first attempt starts: unusable settings fail inside this very
// call, and IntentoTerminado ignores results while FEnProceso is false.
void TSondaCuenta::Iniciar(QList<Intento> intentos)
{
    FIntentos = std::move(intentos);
    FSiguiente = 0;
    FEnProceso = true;
    FCancelado = false;
    SiguienteIntento();
}

void TSondaCuenta::SiguienteIntento()
{
    if (FCancelado)
        return Terminar(false);
    if (FSiguiente >= FIntentos.size())
        return Terminar(false);
    // FSiguiente moves on at once, so during a test it is one past the running attempt. That makes
    // it the count Intentos() returns, and is why IntentoTerminado looks at FSiguiente - 1.
    const Intento &intento = FIntentos.at(FSiguiente++);
    FCuenta.setPuerto(intento.puerto);
    FCuenta.setAutenticacion(intento.autenticacion);
    FCuenta.setUseTLS(intento.useTls);
    FCuenta.setEncriptacion(intento.encriptacion);
    if (!intento.msg.isEmpty())
        emit Mensaje(intento.msg);
    emit Puerto(intento.puerto);
    emit Autenticacion(intento.autenticacion ? Si : Ninguna);
    if (intento.etiquetaEncriptacion)
        emit Encriptacion(*intento.etiquetaEncriptacion);

    // The redirection goes into a copy, so FCuenta still holds the server and port being tried.
    TCuenta conexion = FCuenta;
    if (FDestino) {
        const auto [servidor, puerto] = FDestino(FCuenta.Servidor(), FCuenta.Puerto());
        conexion.setServidor(servidor);
        conexion.setPuerto(puerto);
    }
    try {
        FPrueba->Iniciar(conexion);
    } catch (const ECampaignError &e) {
        // Settings that cannot be used fail like any other attempt.
        IntentoTerminado(false, e.Mensaje());
    }
}

void TSondaCuenta::IntentoTerminado(bool exito, const QString &error)
{
    // Drops a result that arrives after the run was closed, for instance by Cancelar.
    if (!FEnProceso)
        return;
    if (exito)
        return Terminar(true);
    if (FCancelado)
        return Terminar(false);
    emit Linea(FIntentos.at(FSiguiente - 1).prefijoFallo + error);
    SiguienteIntento();
}

void TSondaCuenta::Cancelar()
{
    // Set even when nothing is running; the next Iniciar clears it.
    FCancelado = true;
    if (!FEnProceso)
        return;
    FPrueba->Abandonar();
    Terminar(false);
}

void TSondaCuenta::Terminar(bool exito)
{
    // Cleared before the signal, so a listener already sees the probe as stopped and may start
    // another one.
    FEnProceso = false;
    emit Terminada(exito);
}
