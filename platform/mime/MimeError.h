#pragma once

#include <QString>
#include <stdexcept>

namespace Mime {

// Raised by the message builder. `message()` is a readable Spanish text for the user.
class Error : public std::runtime_error
{
public:
    enum class Kind {
        InvalidHeader,    // a header name or value that cannot go on the wire as given
        InvalidContentId, // a Content-ID that is malformed or used twice
        UnreadableFile,   // a picture or attachment file is missing or cannot be read
        InvalidStructure, // the parts given cannot form a message (e.g. no sender)
        WriteFailed       // writing the message failed (a file failed while being read)
    };

    Error(Kind kind, const QString &message, const QString &path = {});

    Kind kind() const { return m_kind; }
    // The kind as a name, e.g. "UnreadableFile", for logs and error columns.
    QString kindName() const { return kindName(m_kind); }
    static QString kindName(Kind kind);
    QString message() const { return m_message; }
    // The file concerned, for UnreadableFile.
    QString path() const { return m_path; }

private:
    Kind m_kind;
    QString m_message;
    QString m_path;
};

} // namespace Mime
