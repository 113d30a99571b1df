#pragma once

#include "DravikKorr.h"
#include "mime/MessageBuilder.h"

#include <QList>
#include <QString>
#include <QStringList>

// The message the library sends: what the host's TDravikMensaje or the compose window asked
// for, in the builder's terms. Values the builder refuses (a line break in a subject, name or
// address) are kept as the reason it cannot be sent, so nothing of it reaches a server.
class TDravikMimeMsg
{
public:
    static constexpr auto OrganizacionDravik = "Dravik Mailing System";

    TDravikMimeMsg() { m_mensaje.setOrganization(QLatin1String(OrganizacionDravik)); }

    // Each setter records the first refusal and leaves the builder as it was.
    void setDe(const QString &texto);
    void setAsunto(const QString &asunto);
    void setTexto(const QString &texto);
    void setHtml(const QString &html);
    // Address texts, one a line; blind copies go only into the envelope.
    void AgregarPara(const QStringList &lineas);
    void AgregarCC(const QStringList &lineas);
    void AgregarCCO(const QStringList &lineas);
    // Each file with a Content-ID of its own: a random number from 0 to 2147483646.
    void AgregarAdjuntos(const QStringList &rutas);
    void setOrganizacion(const QString &organizacion);
    // The text, the HTML and the attachments side by side in one multipart of this subtype,
    // the way this library lays out its messages. Without it: one text part.
    void setMultipart(const QByteArray &subtipo);

    // Empty when the message can be written.
    QString Error() const { return m_error; }
    const Mime::MessageBuilder &Mensaje() const { return m_mensaje; }
    // MAIL FROM and every RCPT TO: To, CC, then the blind copies.
    QByteArray Remitente() const;
    QList<QByteArray> Destinatarios() const;

    static void Liberar(TDravikMimeMsg *msg) { delete msg; }

private:
    template <typename Fn>
    void aplicar(Fn &&fn);
    static Mime::Mailbox direccion(const QString &texto);

    Mime::MessageBuilder m_mensaje;
    QList<Mime::Mailbox> m_cco;
    QString m_error;
};
