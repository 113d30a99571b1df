#pragma once

#include "uCuentas.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class TdmBase;
class TPruebaCuenta;

// Finds working SMTP settings for an account by trying them: either the fixed sequence of
// ports, authentication and TLS settings for the server named after the address's domain, or
// once with settings given by hand. Each attempt is a real account test run in the
// background; the probe goes on to the next attempt when one fails, until one works, every
// one has failed or it is cancelled.
class TSondaCuenta : public QObject
{
    Q_OBJECT
public:
    // Where an attempt for a server and port really connects. The account keeps the server and
    // port that were tried; only the connection goes elsewhere.
    using Destino = std::function<std::pair<QString, quint16>(const QString &servidor, quint16 puerto)>;

    // One attempt and what it shows.
    struct Intento
    {
        QString msg;
        quint16 puerto = 0;
        bool autenticacion = false;
        int useTls = 0;
        int encriptacion = 0;
        std::optional<QString> etiquetaEncriptacion; // nothing: the label stays as it was
        QString prefijoFallo = QStringLiteral("* ");
    };

    explicit TSondaCuenta(TdmBase *owner, QObject *parent = nullptr);
    ~TSondaCuenta() override;

    void setDestino(Destino destino) { FDestino = std::move(destino); }

    // The server "mail." plus the address's domain (the whole address when it has no "@").
    static QString ServidorDe(const QString &correo);
    // The automatic attempts, in order.
    static QList<Intento> IntentosAutomaticos();

    // From the name, address and password of `cuenta`.
    void IniciarAutomatico(const TCuenta &cuenta);
    // With every setting of `cuenta`, authentication on.
    void IniciarManual(const TCuenta &cuenta);
    // Stops the probe now; an attempt in progress is abandoned. Terminada(false) follows.
    void Cancelar();

    bool EnProceso() const { return FEnProceso; }
    bool Cancelado() const { return FCancelado; }
    // The account as last tried: after a success, the settings that worked.
    const TCuenta &Cuenta() const { return FCuenta; }
    // Attempts started by the last probe.
    int Intentos() const { return FSiguiente; }

signals:
    void Mensaje(const QString &texto);      // the current step, also a log line
    void Linea(const QString &texto);        // a log line only
    void Servidor(const QString &servidor);
    void Puerto(int puerto);
    void Autenticacion(const QString &texto);
    void Encriptacion(const QString &texto);
    void Terminada(bool exito);

private:
    void Iniciar(QList<Intento> intentos);
    void SiguienteIntento();
    void IntentoTerminado(bool exito, const QString &error);
    void Terminar(bool exito);

    TdmBase *FOwner;
    TPruebaCuenta *FPrueba;
    Destino FDestino;
    TCuenta FCuenta;
    QList<Intento> FIntentos;
    int FSiguiente = 0;
    bool FEnProceso = false;
    bool FCancelado = false;
};
