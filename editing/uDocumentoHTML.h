#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextDocument>

#include <functional>

// The editor's document. It holds its pictures itself (the bytes as they came, by a name made
// from their content) and never loads anything on its own: a picture is read only when an
// import finds it inside one of the folders it is allowed, and nothing is fetched from the
// network.
class TDocumentoHTML : public QTextDocument
{
    Q_OBJECT
public:
    explicit TDocumentoHTML(QObject *parent = nullptr);

    struct Imagen
    {
        QByteArray datos;
        QString extension; // "png", "jpg", ...
    };

    // Keeps a picture's bytes; returns its name ("<hash>.<ext>"), empty when the bytes are no
    // picture Qt can read.
    QString AgregarImagen(const QByteArray &datos);
    // The same for a picture file; empty also when it cannot be read or is larger than
    // MaximoImagen.
    QString AgregarArchivo(const QString &archivo);
    static constexpr qint64 MaximoImagen = 64 * 1024 * 1024;
    // A picture held by the document, or nullptr.
    const Imagen *BuscarImagen(const QString &nombre) const;

    // Replaces the content with the HTML. Picture references are resolved: names the document
    // holds stay; "data:" pictures are taken in; file references (relative to `carpetaBase`)
    // are read only when they lie inside one of `carpetasPermitidas`. Others stay as mere
    // references. Returns the references that were not taken in.
    QStringList Importar(const QString &html, const QString &carpetaBase, const QStringList &carpetasPermitidas);

    // The picture references of the content resolved as Importar does; returns those left as
    // mere references.
    QStringList ResolverImagenes(const QString &carpetaBase, const QStringList &carpetasPermitidas);

    // The document as one HTML5 document. `rutaImagen` gives the src of each held picture
    // from its name; pictures the document does not hold keep their reference.
    QString Exportar(const std::function<QString(const QString &)> &rutaImagen) const;
    // The held pictures that the content refers to, by name.
    QStringList ImagenesUsadas() const;

    // Colour of the page (the body's background); invalid when none is set.
    QColor ColorPagina() const;
    void setColorPagina(const QColor &color);

    static QString FamiliaPredeterminada() { return QStringLiteral("Arial"); }
    static constexpr int TamanoPredeterminado = 12;

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QHash<QString, Imagen> FImagenes;
};
