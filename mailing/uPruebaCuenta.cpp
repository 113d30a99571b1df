#include "uPruebaCuenta.h"

#include "dCampaigns.h"
#include "uCuentaSmtp.h"

#include <QtConcurrent/QtConcurrentRun>

TPruebaCuenta::TPruebaCuenta(TdmBase *owner, QObject *parent)
    : QObject(parent)
    , FOwner(owner)
{
}

TPruebaCuenta::~TPruebaCuenta()
{
    Abandonar();
}

TPruebaCuenta::Resultado TPruebaCuenta::Ejecutar(TdmBase *owner, const TCuenta &cuenta)
{
    TdmCampaigns modulo(owner); // freed, and its connection ended, on every way out
    modulo.Configurar(cuenta);
    Resultado resultado;
    const bool conectado = modulo.Conectar();
    resultado.exito = conectado && modulo.EnviarPrueba(cuenta);
    resultado.error = modulo.LastMsgError();
    modulo.Desconectar();
    return resultado;
}

void TPruebaCuenta::Iniciar(const TCuenta &cuenta)
{
    Abandonar();
    // Settings that cannot work fail here, where the caller can still catch them.
    Smtp::Settings prueba;
    if (const auto error = CuentaSmtp::AplicarCodigos(prueba, cuenta.UseTLS(), cuenta.Encriptacion()))
        throw ECampaignError(error->message);

    auto *vigilante = new QFutureWatcher<Resultado>(this);
    FVigilante = vigilante;
    connect(vigilante, &QFutureWatcher<Resultado>::finished, this, [this, vigilante] {
        const Resultado resultado = vigilante->result();
        vigilante->deleteLater();
        FVigilante.clear();
        emit Terminada(resultado);
    });
    // The owner is only carried along: the test itself never touches the data module.
    TdmBase *owner = FOwner;
    vigilante->setFuture(QtConcurrent::run([owner, cuenta] {
        try {
            return Ejecutar(owner, cuenta);
        } catch (const std::exception &e) {
            return Resultado{false, QString::fromUtf8(e.what())};
        }
    }));
}

void TPruebaCuenta::Abandonar()
{
    if (FVigilante.isNull())
        return;
    // The thread keeps its copy of the account and ends by itself; nobody hears from it.
    FVigilante->disconnect(this);
    FVigilante->deleteLater();
    FVigilante.clear();
}
