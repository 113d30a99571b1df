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
    void AgregarAdjuntos(const QStringList &rutas);
    void setOrganizacion(const QString &organizacion);
    // multipart/mixed at the top also without attachments.
    void setSiempreMixto(bool siempre) { m_mensaje.setForceMixed(siempre); }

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
