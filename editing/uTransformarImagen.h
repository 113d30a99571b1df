#pragma once

#include <QImage>
#include <QStringList>

// The picture transforms of the picture dialog and its tools. Each takes a source and returns
// a new picture; none changes its source, so the dialog's undo copy stays what it was.
namespace TransformarImagen {

// Colour formats offered by the resize tool, in the order of its list.
enum class TFormatoColor { BlancoNegro, Gris16, Gris256, Color16, Color256, ColorVerdadero };
QStringList NombresFormatos();
TFormatoColor FormatoDe(const QImage &imagen);
QImage Convertir(const QImage &imagen, TFormatoColor formato);

// Clockwise for positive angles; a free angle enlarges the picture to hold the rotated one
// and fills the corners white (transparent when the source has transparency).
QImage Rotar(const QImage &imagen, int grados);
QImage Voltear(const QImage &imagen, Qt::Orientation orientacion);
// Smooth resampling to exactly ancho × alto, then the colour format asked for. A size below
// one pixel gives an empty picture.
QImage Redimensionar(const QImage &imagen, int ancho, int alto, TFormatoColor formato);

// To the nearest integer, halves to the even neighbour (62.5 gives 62, 63.5 gives 64).
int Redondear(double valor);

} // namespace TransformarImagen
