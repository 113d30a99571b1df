/*
 * Passes on the file name the list gives for an entry, and turns an empty one into an exception.
 */
#include "uNombreArchivo.h"

#include "uArchivosHTML.h"

ENombreNoValido::ENombreNoValido(const QString &mensaje)
    : std::runtime_error(mensaje.toStdString())
{
}

QString ArchivoDe(const TArchivosHTML &lista, const QString &nombre)
{
    QString error;
    const QString archivo = lista.Archivo(nombre, &error);
    if (archivo.isEmpty())
        throw ENombreNoValido(error);
    return archivo;
}
