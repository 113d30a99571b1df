#pragma once

#include <QString>
#include <stdexcept>

// A failed call to the operating system: its errno-style code and the system's text.
class EOSError : public std::runtime_error
{
public:
    EOSError(int codigo, const QString &textoSistema);
    // The system's own text for the code, with an optional detail (a file name) after it.
    static EOSError fromErrno(int codigo, const QString &detalle = {});
    // The system's own text for an errno value; a full, read-only, busy or failing disk in Spanish.
    static QString TextoSistema(int codigo);

    int Codigo() const { return m_codigo; }
    QString Mensaje() const;

private:
    int m_codigo;
};
