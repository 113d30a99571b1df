#pragma once

#include <QString>

#include <stdexcept>

// A step of an update that failed; the text says which file and why, for the user.
class EActualizacion : public std::runtime_error
{
public:
    explicit EActualizacion(const QString &mensaje) : std::runtime_error(mensaje.toStdString()) {}
    QString Mensaje() const { return QString::fromUtf8(what()); }
};

// The text of any error the updaters catch.
QString TextoError(const std::exception &e);
