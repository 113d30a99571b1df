#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <initializer_list>

// Reading the summaries that the independent mail parser (parse_mail.py) gives.
namespace ResumenCorreo {

// The MIME part at a path of child indexes from the top ({} is the message itself).
inline QJsonObject nodo(const QJsonObject &resumen, std::initializer_list<int> ruta)
{
    QJsonObject n = resumen.value(QStringLiteral("mime")).toObject();
    for (const int i : ruta)
        n = n.value(QStringLiteral("parts")).toArray().at(i).toObject();
    return n;
}

inline QString campo(const QJsonObject &n, const char *nombre)
{
    return n.value(QLatin1String(nombre)).toString();
}

// A part's Content-ID when it is a decimal number in angle brackets, else -1.
inline qint64 idDecimal(const QJsonObject &n)
{
    const QString id = campo(n, "content_id");
    bool ok = id.size() > 2 && id.startsWith(u'<') && id.endsWith(u'>');
    const qint64 numero = ok ? id.mid(1, id.size() - 2).toLongLong(&ok) : -1;
    return ok && numero >= 0 ? numero : -1;
}

// A decoded header by its lower-case name.
inline QString encabezado(const QJsonObject &resumen, const char *nombre)
{
    return resumen.value(QStringLiteral("header")).toObject().value(QLatin1String(nombre)).toString();
}

} // namespace ResumenCorreo
