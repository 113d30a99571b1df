#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Picture files as the picture dialog sees them: the first page or frame of anything Qt's
// image plugins read, and the first page of a PDF document.
namespace LectorImagen {

struct TImagenLeida
{
    QImage imagen;
    QByteArray formato; // as read: "png", "jpeg", "gif", "pdf", ...
};

// Throws std::runtime_error (Spanish text) when the file is no picture that can be read.
TImagenLeida Leer(const QString &archivo);

// The format a picture is written in: `formato` when Qt can write it, else PNG.
QByteArray FormatoEscritura(const QByteArray &formato);
// Whether Qt writes pictures of the file-name extension (without the dot).
bool SeEscribe(const QString &extension);
// The picture as a file of that format would hold it (FormatoEscritura applied).
QByteArray Codificar(const QImage &imagen, const QByteArray &formato);

} // namespace LectorImagen
