/*
 * Gathers the parts of a message into the MIME builder m_mensaje, keeping the blind copies apart
 * in m_cco. The setters and Agregar methods run their work through aplicar, which stores the first
 * Mime::Error as text in m_error instead of letting it out. Destinatarios joins both groups again
 * for delivery.
 */
#include "uDravikMimeMsg.h"

#include <QRandomGenerator>

// Once m_error is set, later calls do nothing, so the first error is the one kept. If the second
// of three addresses is refused, the first stays added and the third is skipped. Exceptions other
// than Mime::Error pass through.
template <typename Fn>
void TDravikMimeMsg::aplicar(Fn &&fn)
{
    if (!m_error.isEmpty())
        return;
    try {
        fn();
    } catch (const Mime::Error &e) {
        m_error = e.message();
    }
}

Mime::Mailbox TDravikMimeMsg::direccion(const QString &texto)
{
    Mime::Mailbox mailbox;
    DravikDireccion::Analizar(texto, mailbox.name, mailbox.address);
    return mailbox;
}

void TDravikMimeMsg::setDe(const QString &texto)
{
    aplicar([&] { m_mensaje.setFrom(direccion(texto)); });
}

void TDravikMimeMsg::setAsunto(const QString &asunto)
{
    aplicar([&] { m_mensaje.setSubject(asunto); });
}

void TDravikMimeMsg::setTexto(const QString &texto)
{
    aplicar([&] { m_mensaje.setTextBody(texto); });
}

void TDravikMimeMsg::setHtml(const QString &html)
{
    aplicar([&] { m_mensaje.setHtmlBody(html); });
}

void TDravikMimeMsg::AgregarPara(const QStringList &lineas)
{
    for (const QString &linea : lineas)
        aplicar([&] { m_mensaje.addTo(direccion(linea)); });
}

void TDravikMimeMsg::AgregarCC(const QStringList &lineas)
{
    for (const QString &linea : lineas)
        aplicar([&] { m_mensaje.addCc(direccion(linea)); });
}

void TDravikMimeMsg::AgregarCCO(const QStringList &lineas)
{
    for (const QString &linea : lineas) {
        aplicar([&] {
            const Mime::Mailbox mailbox = direccion(linea);
            // Held to the rules of a written address, though it is never written.
            Mime::MessageBuilder().addTo(mailbox);
            // Reached only if addTo did not throw, so a refused address never enters the list.
            m_cco << mailbox;
        });
    }
}

void TDravikMimeMsg::AgregarAdjuntos(const QStringList &rutas)
{
    for (const QString &ruta : rutas) {
        // A number from 0 to 2147483646, drawn anew for each path, so a file listed twice does not
        // share one id by design.
        const QString id = QString::number(QRandomGenerator::global()->bounded(2147483647));
        aplicar([&] { m_mensaje.addAttachment(ruta, id); });
    }
}

void TDravikMimeMsg::setMultipart(const QByteArray &subtipo)
{
    aplicar([&] { m_mensaje.setFlatLayout(subtipo); });
}

void TDravikMimeMsg::setOrganizacion(const QString &organizacion)
{
    aplicar([&] { m_mensaje.setOrganization(organizacion); });
}

QByteArray TDravikMimeMsg::Remitente() const
{
    return m_mensaje.from().address.toUtf8();
}

// Blind copies come last, and an address present in both groups is not merged here.
QList<QByteArray> TDravikMimeMsg::Destinatarios() const
{
    QList<QByteArray> todos;
    for (const QString &a : m_mensaje.recipients())
        todos << a.toUtf8();
    for (const Mime::Mailbox &m : m_cco)
        todos << m.address.toUtf8();
    return todos;
}
