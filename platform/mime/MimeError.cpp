/*
 * Fills the exception the message builder throws: the text goes as UTF-8 to std::runtime_error for
 * what(), and stays as a QString for message().
 */
#include "MimeError.h"

namespace Mime {

Error::Error(Kind kind, const QString &message, const QString &path)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(message)
    , m_path(path)
{
}

QString Error::kindName(Kind kind)
{
    switch (kind) {
    case Kind::InvalidHeader: return QStringLiteral("InvalidHeader");
    case Kind::InvalidContentId: return QStringLiteral("InvalidContentId");
    case Kind::UnreadableFile: return QStringLiteral("UnreadableFile");
    case Kind::InvalidStructure: return QStringLiteral("InvalidStructure");
    case Kind::WriteFailed: return QStringLiteral("WriteFailed");
    }
    // Reached only by a value outside the five enumerators.
    return QString();
}

} // namespace Mime
