#pragma once

#include "OsError.h" // EOSError

#include <QString>

#include <stdexcept>

// A format text and the values given for it do not fit together.
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const QString &mensaje);
    QString Mensaje() const;
};
