#pragma once

#include <QString>
#include <stdexcept>

namespace Db {

// Raised by every failing database call. Carries SQLite's result code and message.
class Error : public std::runtime_error
{
public:
    Error(int code, const QString &message);
    int code() const { return m_code; }
    QString message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

} // namespace Db
