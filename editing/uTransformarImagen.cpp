/*
 * Rotates, flips, resizes and recolours QImage pictures. FormatoDe sorts a picture into one of six
 * colour formats by how it is stored, and Convertir uses that to skip needless work. Redimensionar
 * scales first and then passes the result through Convertir. The functions share no state, and a
 * null picture comes back null.
 */
#include "uTransformarImagen.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace TransformarImagen {

namespace {

// Steps of 17 spread the levels evenly from black to pure white, as 15 * 17 = 255.
QList<QRgb> grises16()
{
    QList<QRgb> tabla;
    for (int i = 0; i < 16; ++i)
        tabla << qRgb(i * 17, i * 17, i * 17);
    return tabla;
}

// The sixteen colours of the classic display palette.
QList<QRgb> colores16()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// True for an empty table as well.
bool todosGrises(const QList<QRgb> &tabla)
{
    return std::all_of(tabla.cbegin(), tabla.cend(), [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); });
}

} // namespace

QStringList NombresFormatos()
{
    return {QStringLiteral("Black and white"), QStringLiteral("Gray scale 16"), QStringLiteral("Gray scale 256"),
            QStringLiteral("Color 16"),        QStringLiteral("Color 256"),     QStringLiteral("True Color")};
}

TFormatoColor FormatoDe(const QImage &imagen)
{
    // Looks at the storage format and the colour table, not at the pixels: a 32-bit picture
    // holding only greys still counts as ColorVerdadero.
    switch (imagen.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return TFormatoColor::BlancoNegro;
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return TFormatoColor::Gris256;
    case QImage::Format_Indexed8: {
        // The size of the table decides, whether or not the pixels use all its entries: 16 greys
        // make Gris16, 17 make Gris256.
        const bool pocos = imagen.colorCount() <= 16;
        if (todosGrises(imagen.colorTable()))
            return pocos ? TFormatoColor::Gris16 : TFormatoColor::Gris256;
        return pocos ? TFormatoColor::Color16 : TFormatoColor::Color256;
    }
    default:
        return TFormatoColor::ColorVerdadero;
    }
}

QImage Convertir(const QImage &imagen, TFormatoColor formato)
{
    if (imagen.isNull() || FormatoDe(imagen) == formato)
        return imagen;
    switch (formato) {
    case TFormatoColor::BlancoNegro:
        return imagen.convertToFormat(QImage::Format_Mono);
    case TFormatoColor::Gris16:
        // Colours become grey levels first; the fixed table of 16 greys then makes FormatoDe see
        // the result as Gris16.
        return imagen.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_Indexed8, grises16());
    case TFormatoColor::Gris256:
        return imagen.convertToFormat(QImage::Format_Grayscale8);
    case TFormatoColor::Color16:
        // Passing through RGB32 drops any transparency before the fixed palette is applied.
        return imagen.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, colores16());
    case TFormatoColor::Color256:
        return imagen.convertToFormat(QImage::Format_Indexed8);
    case TFormatoColor::ColorVerdadero:
        return imagen.convertToFormat(imagen.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    return imagen;
}

QImage Rotar(const QImage &imagen, int grados)
{
    if (imagen.isNull())
        return imagen;
    // The remainder of a negative number is negative in C++, so 360 is added before the second
    // one: -90 gives 270, and 450 gives 90.
    const int recto = ((grados % 360) + 360) % 360;
    if (recto == 0)
        return imagen;
    const QTransform giro = QTransform().rotate(recto);
    // Quarter turns map pixels one to one, so they need neither smoothing nor a background for the
    // corners.
    if (recto % 90 == 0)
        return imagen.transformed(giro);
    const QImage girada = imagen.transformed(giro, Qt::SmoothTransformation);
    if (imagen.hasAlphaChannel())
        return girada;
    QImage fondo(girada.size(), QImage::Format_RGB32);
    // A new QImage starts with a default resolution; copying the source's keeps its physical
    // scale.
    fondo.setDotsPerMeterX(imagen.dotsPerMeterX());
    fondo.setDotsPerMeterY(imagen.dotsPerMeterY());
    fondo.fill(Qt::white);
    QPainter pintor(&fondo);
    pintor.drawImage(0, 0, girada);
    return fondo;
}

QImage Voltear(const QImage &imagen, Qt::Orientation orientacion)
{
    return imagen.mirrored(orientacion == Qt::Horizontal, orientacion == Qt::Vertical);
}

QImage Redimensionar(const QImage &imagen, int ancho, int alto, TFormatoColor formato)
{
    if (imagen.isNull() || ancho < 1 || alto < 1)
        return {};
    // Scaling comes first because smoothing mixes new colours, which would undo an earlier
    // reduction to a palette.
    return Convertir(imagen.scaled(ancho, alto, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), formato);
}

int Redondear(double valor)
{
    // nearbyint rounds in the current mode; to-nearest is halves to even.
    const int modo = std::fegetround();
    // The caller's rounding mode is saved above and put back right after the rounding. The result
    // must fit in an int, since the final cast does not check it.
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(valor);
    std::fesetround(modo);
    return int(r);
}

} // namespace TransformarImagen
