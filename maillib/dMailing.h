#pragma once

#include "DravikKorr.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "secret/ProtectedText.h"
#include "smtp/SmtpSettings.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <memory>

class TDravikMailing;
class TDravikMimeMsg;

// The mail library's back end: the one account in "DravikMailing.sdb" of the user's roaming
// data folder, and the sending of one message per connection. Failures come back through
// results; their texts stay in UltimoDBError and LastMsgError.
class TdmMailing : public QObject
{
    Q_OBJECT

public:
    // TLS choices the account dialog offers: identificador, Descripcion.
    using TCifrado = QPair<int, QString>;
    static const QList<TCifrado> &memCifrado();
    // The account table's columns, in their order.
    static const QStringList &Columnas();
    static constexpr auto AgenteCorreo = "Dravik Mailing System";
    static constexpr auto NombreSaludo = "Dravikpost";

    explicit TdmMailing(QObject *AOwner = nullptr);
    ~TdmMailing() override;

    QString MailingSDB() const { return FMailingSDB; }
    QString UltimoDBError() const { return FUltimoDBError; }
    QString LastMsgError() const { return FLastMsgError; }
    TDravikMailing *DravikMailing() const { return FDravikMailing; }

    // Opens the store, creating the file (0600) and its table when missing. Here and on every
    // write a store readable by others is made owner-only again.
    bool AbrirMailingSDB(const QString &ABase);
    bool AbrirMailingSDB();

    // The stored account, one value per column, the password in the clear; every column
    // null when there is none. A password that cannot be unprotected is the stored value.
    QVariantMap Registro() const;
    // Stores the account as the table's only row, the password protected. Throws Db::Error
    // or std::runtime_error (protection) with the reason.
    void Guardar(const QVariantMap &ARegistro);

    // One connection with the owning facade's stored account: "ok" after the server accepted
    // the message, else the reason.
    QString EnviarMensaje(const TDravikMimeMsg &AMsg);
    QString EnviarMensaje(const TDravikMimeMsg &AMsg, const TDravikCuentaCorreo &ACuenta);
    // Connects with the account and, when asked, sends it the test mail. LastMsgError keeps
    // the previous text when everything works.
    bool ProbarConexion(const TDravikCuentaCorreo &ACuentaCorreo, bool AEnviarMsg);
    bool ProbarConexion(bool AEnviarMsg);

private:
    struct Resultado
    {
        bool conectado = false;
        bool enviado = false;
        QString error;
    };
    Smtp::Settings AsignarCuenta(const TDravikCuentaCorreo &ACuenta, QString &AError) const;
    Resultado Sesion(const TDravikCuentaCorreo &ACuenta, const TDravikMimeMsg *AMsg) const;
    const TDravikCuentaCorreo &CuentaGuardada() const;

    TDravikMailing *FDravikMailing = nullptr;
    QString FLastMsgError;
    QString FMailingSDB;
    QString FUltimoDBError;
    std::chrono::milliseconds m_espera;

    ProtectedText m_protector;
    Db::Connection fdcMailing;
    std::unique_ptr<Db::DataSet> fdtCuenta;
};
