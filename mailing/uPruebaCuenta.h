#pragma once

#include "uCuentas.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

class TdmBase;

// The account test (a connection and a test mail to the account's own address) run off the
// calling thread, so a window that waits for it stays alive. The attempt works on its own
// copy of the account and reports back only while it has not been abandoned.
class TPruebaCuenta : public QObject
{
    Q_OBJECT
public:
    struct Resultado
    {
        bool exito = false;
        QString error; // the reason of a failure; empty on success
    };

    explicit TPruebaCuenta(TdmBase *owner, QObject *parent = nullptr);
    ~TPruebaCuenta() override;

    // The test itself, on the calling thread. Codes out of range throw ECampaignError before
    // anything is sent.
    static Resultado Ejecutar(TdmBase *owner, const TCuenta &cuenta);

    // Starts the test in the background; Terminada follows. Codes out of range throw
    // ECampaignError here, on the caller's thread. A test still running is abandoned first.
    void Iniciar(const TCuenta &cuenta);
    // Leaves the running test behind at once: it ends on its own (its time-outs bound it) and
    // its result is dropped.
    void Abandonar();
    bool EnCurso() const { return !FVigilante.isNull(); }

signals:
    void Terminada(const TPruebaCuenta::Resultado &resultado);

private:
    TdmBase *FOwner;
    QPointer<QFutureWatcher<Resultado>> FVigilante;
};
