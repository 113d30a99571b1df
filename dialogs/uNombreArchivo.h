#pragma once

#include <QString>

#include <stdexcept>

class TArchivosHTML;

// A template or signature name that would not stay a plain file name of its folder.
class ENombreNoValido : public std::runtime_error
{
public:
    explicit ENombreNoValido(const QString &mensaje);
    QString Mensaje() const { return QString::fromUtf8(what()); }
};

// The file that holds the entry `nombre` of the list; throws ENombreNoValido, with a Spanish
// text that says why, for a name with "/", "\", ".." or control characters.
QString ArchivoDe(const TArchivosHTML &lista, const QString &nombre);
