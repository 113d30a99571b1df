/*
 * Reads a picture file into a QImage with the name of its format, and encodes pictures back to
 * bytes. Leer tries Qt's reader first and turns to Poppler only when that fails and the file
 * begins with the PDF signature; a file neither can read ends in fallar, which throws. The writing
 * functions ask QImageWriter what it supports.
 */
#include "uLectorImagen.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <poppler-qt6.h>

#include <memory>
#include <stdexcept>

namespace LectorImagen {

namespace {

// A PDF page is drawn at the screen's usual resolution, smaller when a side would pass this.
constexpr double PuntosPorPulgada = 96.0;
constexpr double LadoMaximo = 8000.0;

// Being noreturn, it lets Leer end on this call without a return value.
[[noreturn]] void fallar(const QString &archivo, const QString &porque)
{
    throw std::runtime_error(QStringLiteral("No se pudo leer la imagen «%1»: %2").arg(archivo, porque).toStdString());
}

// Also false when the file cannot be opened or is shorter than the signature, so Leer then reports
// the error of Qt's reader.
bool esPdf(const QString &archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}

QImage primeraPaginaPdf(const QString &archivo)
{
    const std::unique_ptr<Poppler::Document> documento = Poppler::Document::load(archivo);
    if (!documento || documento->isLocked())
        fallar(archivo, QStringLiteral("el documento PDF está dañado o protegido con contraseña."));
    if (documento->numPages() < 1)
        fallar(archivo, QStringLiteral("el documento PDF no tiene páginas."));
    const std::unique_ptr<Poppler::Page> pagina = documento->page(0);
    if (!pagina)
        fallar(archivo, QStringLiteral("no se pudo abrir la primera página del PDF."));
    documento->setRenderHint(Poppler::Document::Antialiasing);
    documento->setRenderHint(Poppler::Document::TextAntialiasing);
    const QSizeF puntos = pagina->pageSizeF();
    double ppp = PuntosPorPulgada;
    // Page sizes come in points, 72 to the inch. A long side of 792 points gives 1056 pixels and
    // keeps 96 dpi; one of 14400 would give 19200, so the resolution drops to 96 * 8000 / 19200 =
    // 40 and the side becomes 8000.
    const double lado = qMax(puntos.width(), puntos.height()) / 72.0 * ppp;
    if (lado > LadoMaximo)
        ppp *= LadoMaximo / lado;
    QImage imagen = pagina->renderToImage(ppp, ppp);
    if (imagen.isNull())
        fallar(archivo, QStringLiteral("no se pudo dibujar la primera página del PDF."));
    return imagen;
}

} // namespace

TImagenLeida Leer(const QString &archivo)
{
    QImageReader lector(archivo);
    // The content decides the format, so a file with the wrong extension still loads; the second
    // setting applies the orientation stored in the picture.
    lector.setDecideFormatFromContent(true);
    lector.setAutoTransform(true);
    TImagenLeida leida;
    if (lector.read(&leida.imagen)) {
        leida.formato = lector.format().toLower();
        return leida;
    }
    if (esPdf(archivo)) {
        leida.imagen = primeraPaginaPdf(archivo);
        leida.formato = "pdf";
        return leida;
    }
    fallar(archivo, lector.error() == QImageReader::FileNotFoundError
                        ? QStringLiteral("el archivo no existe.")
                        : QStringLiteral("no es una imagen en un formato conocido."));
}

QByteArray FormatoEscritura(const QByteArray &formato)
{
    // Qt lists its formats in lower case, so the name is lowered both for the search and for the
    // result.
    return QImageWriter::supportedImageFormats().contains(formato.toLower()) ? formato.toLower() : QByteArray("png");
}

bool SeEscribe(const QString &extension)
{
    return !extension.isEmpty() && QImageWriter::supportedImageFormats().contains(extension.toLower().toLatin1());
}

QByteArray Codificar(const QImage &imagen, const QByteArray &formato)
{
    // The buffer writes straight into datos. A null picture leaves it empty.
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, FormatoEscritura(formato).constData());
    return datos;
}

} // namespace LectorImagen
