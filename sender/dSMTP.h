#pragma once

#include "mime/MessageBuilder.h"
#include "smtp/SmtpClient.h"

#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <functional>

namespace CuentaSmtp {
struct TFalloSmtp;
}

// One SMTP connection of a sending run and the message sent over it. Nothing here raises
// or shows anything for a network, TLS, server or message failure: the operation returns
// false and MensajeError/TipoError keep the reason until the next failure overwrites them.
// Used by one thread at a time.
class TdmSMTP
{
public:
    TdmSMTP();
    // Ends an open connection politely.
    ~TdmSMTP();
    TdmSMTP(const TdmSMTP &) = delete;
    TdmSMTP &operator=(const TdmSMTP &) = delete;

    // The client's host.
    QString Servidor() const { return m_ajustes.host; }
    void setServidor(const QString &valor) { m_ajustes.host = valor; }
    // Also the client's port (its low 16 bits).
    int Puerto() const { return FPuerto; }
    void setPuerto(int valor);
    bool Autenticacion() const { return FAutenticacion; }
    // Also the client's mode: AUTH LOGIN at the first send of a connection when a user is set.
    void setAutenticacion(bool valor);
    QString Usuario() const { return m_usuario; }
    void setUsuario(const QString &valor) { m_usuario = valor; }
    // Never logged or shown here.
    QString Clave() const { return m_clave; }
    void setClave(const QString &valor) { m_clave = valor; }
    // Whether the TLS layer is attached; the ports are not touched.
    bool UsaSSL() const { return FUsaSSL; }
    void setUsaSSL(bool valor) { FUsaSSL = valor; }
    // The TLS layer's protocol, an Encriptacion code (0 to 5).
    int SSLMode() const { return m_sslMode; }
    void setSSLMode(int valor) { m_sslMode = valor; }
    // Sets the client's port to PuertoSSL while UsaSSL is on, else to Puerto.
    int PuertoSSL() const { return FPuertoSSL; }
    void setPuertoSSL(int valor);
    bool Conectado() const { return smtp.isConnected(); }
    QString MensajeError() const { return FMensajeError; }
    // Reply code, errno value or error kind of the last failure, as text.
    QString TipoError() const { return FTipoError; }
    // The user's company, for the Organization header.
    QString RazonSocial() const { return FRazonSocial; }
    void setRazonSocial(const QString &valor) { FRazonSocial = valor; }

    // Trusted besides the system's roots at every connection; verification stays on.
    void setCertificadosCA(const QList<QSslCertificate> &certificados) { m_ajustes.extraCaCertificates = certificados; }

    // The message that EnviarCorreo sends: MAIL FROM its From address, RCPT TO every To
    // and Cc address.
    Mime::MessageBuilder &msg() { return m_msg; }
    const Mime::MessageBuilder &msg() const { return m_msg; }

    // With the client's current settings.
    bool Conectar();
    // Plain connection.
    bool Conectar(const QString &servidor, int puerto, bool autenticacion, const QString &usuario,
                  const QString &clave);
    // TLS layer attached with protocol `sslMode`; the client's TLS mode stays as it was.
    bool Conectar(const QString &servidor, int puerto, bool autenticacion, const QString &usuario,
                  const QString &clave, int sslMode);
    // Secured connection: `useTls` is a UseTLS code (1 implicit, 2 STARTTLS required,
    // 3 STARTTLS when offered).
    bool Conectar(const QString &servidor, int puerto, bool autenticacion, const QString &usuario,
                  const QString &clave, int sslMode, int useTls);
    // QUIT and close when connected; otherwise nothing.
    void Desconectar();
    // Drops the connection without QUIT.
    void CerrarConexion();

    // Sends msg() over the open connection.
    bool EnviarCorreo();
    // Sender and recipients of a mail; an empty sender stands for none.
    struct TSobre
    {
        QString De;
        QStringList Para;
    };
    // Sends `msg`, already written as `mensaje` (built elsewhere, maybe on another thread).
    // `siguiente`, the mail to go next over this connection, is announced to a server that
    // pipelines, which saves it a round trip; when another mail comes instead, it goes over a
    // new connection to the same account.
    bool EnviarCorreo(const Mime::MessageBuilder &msg, const QByteArray &mensaje, const TSobre &siguiente = {});
    // The same in two halves, for a caller with work to do while the server takes the mail:
    // IniciarCorreo returns once the mail is on its way (false: it failed as EnviarCorreo would,
    // and nothing went out), TerminarCorreo waits for the server's verdict. Between the two
    // only TerminarCorreo may use the connection.
    bool IniciarCorreo(const Mime::MessageBuilder &msg, const QByteArray &mensaje, const TSobre &siguiente = {});
    bool TerminarCorreo();
    // A message that could not be written: reported as a failed send. Returns false.
    bool FallarMensaje(const Mime::Error &error);

    // What the last failure says about trying again later. A 4xx reply is temporary: to RCPT
    // it concerns that mailbox (greylisting); to MAIL, to the data or anywhere as 421 it
    // concerns the sender (rate limits).
    enum class TRechazoTemporal { Ninguno, Destinatario, Remitente };
    TRechazoTemporal RechazoTemporal() const { return FRechazoTemporal; }

    // Test mails, over the open connection. Text and HTML bodies, `imagenes` one picture
    // path a line, from and to `correo`.
    bool EnviarPrueba(const QString &asunto, const QString &correo, const QString &html, const QString &texto,
                      const QString &imagenes);
    // Plain text with sender and priority: 0 low, 1 normal, 2 highest; other values normal.
    bool EnviarPruebaCorreo(const QString &correo, const QString &titulo, const QString &texto,
                            const QString &nombreEnvia, const QString &correoEnvia, int importancia);
    // Plain text from and to `correo`.
    bool EnviarPruebaCorreo(const QString &correo, const QString &titulo, const QString &texto);

private:
    void Asignar(const QString &servidor, int puerto, bool autenticacion, const QString &usuario,
                 const QString &clave);
    bool IntentarConexion();
    bool Autenticar();
    bool EnviarNuevo(const std::function<void(Mime::MessageBuilder &)> &llenar);
    bool Fallar(const CuentaSmtp::TFalloSmtp &fallo);
    bool Fallar(const Smtp::Error &error);
    bool Transaccion(const Smtp::Client::Envelope &sobre, const QByteArray &mensaje,
                     const Smtp::Client::Envelope &siguiente);
    Smtp::Client::Envelope Sobre(const TSobre &sobre);
    QByteArray DireccionSobre(const QString &direccion);

    bool FUsaSSL = false;
    bool FAutenticacion = false;
    int FPuertoSSL = 0;
    int FPuerto = 0;
    QString FMensajeError;
    QString FTipoError;
    QString FRazonSocial;
    TRechazoTemporal FRechazoTemporal = TRechazoTemporal::Ninguno;

    // The client's own settings: host, port, trusted certificates, time-outs. Security and
    // protocol are taken from the TLS state below at each connection.
    Smtp::Settings m_ajustes;
    bool m_autenticar = false; // the client's authentication mode
    QString m_usuario;
    QString m_clave;
    int m_useTls = 0;          // the client's TLS mode, a UseTLS code
    int m_sslMode = 1;         // negotiated, until an account sets its own
    bool m_autenticado = false; // LOGIN done on the current connection

    Smtp::Client smtp;
    Mime::MessageBuilder m_msg;
    // The last addresses in envelope form: every mail repeats its sender, and the one
    // announced with the mail before.
    QHash<QString, QByteArray> m_direcciones;
};
