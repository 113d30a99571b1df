#include "MimeError.h"

namespace Mime {

Error::Error(Kind kind, const QString &message, const QString &path)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(message)
    , m_path(path)
{
}

} // namespace Mime
