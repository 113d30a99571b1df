// The editor reading and writing a 300 KB template with 20 pictures.
#include "BancoInforme.h"
#include "fHTMLEditor.h"
#include "uDocumentoHTML.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Imagenes = 20;
// A floor, not an exact size: it is compared with the UTF-8 bytes of the HTML between rounds of
// filling.
constexpr qint64 TamanoPlantilla = 300 * 1024;
constexpr double ObjetivoMs = 300;

// A banner-like picture of a few KB, different for each n.
QByteArray imagen(int n)
{
    // Sizes run from 320 x 120 for n = 0 to 453 x 177 for n = 19.
    QImage img(320 + n * 7, 120 + n * 3, QImage::Format_RGB32);
    // The remainder keeps the hue within the 0 to 359 that fromHsv takes: n = 10 gives 370, so hue
    // 10.
    img.fill(QColor::fromHsv((n * 37) % 360, 120, 230));
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Imagen %1").arg(n));
    // Painting must be over before the image is saved.
    p.end();
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    // Odd numbers become JPG and even ones PNG, so 20 pictures exercise both formats equally.
    img.save(&buffer, n % 2 ? "JPG" : "PNG");
    return datos;
}

// Paragraphs in several fonts, colours and alignments, lists, tables and 20 pictures, grown
// until the saved HTML passes 300 KB.
void llenar(TfraHTMLEditor &marco)
{
    TDocumentoHTML *doc = marco.Documento();
    QTextCursor c(doc);
    const QStringList fuentes = {QStringLiteral("Arial"), QStringLiteral("Georgia"), QStringLiteral("Verdana"), QStringLiteral("Tahoma")};
    int n = 0;
    int imagenes = 0;
    // The HTML is produced anew to measure it before each round, and a round is always added
    // whole. At four pictures a round, all 20 need five rounds; reaching the size sooner would
    // leave fewer.
    while (marco.HTML().toUtf8().size() < TamanoPlantilla) {
        for (int k = 0; k < 20; ++k, ++n) {
            QTextBlockFormat bloque;
            // n runs on across rounds, so the mixture does not restart with each one. For n = 9
            // the paragraph is left-aligned (9 % 3 = 0), in Georgia (9 % 4 = 1) and at 11 points
            // (10 + 9 % 8).
            bloque.setAlignment(n % 3 == 0 ? Qt::AlignLeft : (n % 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight));
            c.insertBlock(bloque);
            QTextCharFormat normal;
            normal.setFontFamilies({fuentes.at(n % fuentes.size())});
            normal.setFontPointSize(10 + n % 8);
            c.insertText(QStringLiteral("Estimado [NOMBRE], le presentamos la promoción número %1 de nuestra campaña: ").arg(n), normal);
            // Starts as a copy of the paragraph's format, as the link's does below, so that both
            // keep its font and size.
            QTextCharFormat resalte = normal;
            resalte.setFontWeight(QFont::Bold);
            resalte.setForeground(QColor::fromHsv((n * 13) % 360, 200, 150));
            c.insertText(QStringLiteral("precios especiales en café, té y artículos de temporada"), resalte);
            QTextCharFormat enlace = normal;
            enlace.setAnchor(true);
            enlace.setAnchorHref(QStringLiteral("https://tienda.velora.test/promocion?id=%1&origen=correo").arg(n));
            enlace.setFontUnderline(true);
            enlace.setForeground(Qt::blue);
            c.insertText(QStringLiteral(" (ver más)"), enlace);
        }
        if (imagenes < Imagenes) {
            for (int k = 0; k < 4 && imagenes < Imagenes; ++k, ++imagenes) {
                c.insertBlock();
                QTextImageFormat f;
                // The document stores the picture and returns the name by which the text refers to
                // it.
                f.setName(doc->AgregarImagen(imagen(imagenes)));
                c.insertImage(f);
            }
        }
        c.insertBlock();
        c.createList(QTextListFormat::ListDisc);
        for (int k = 0; k < 5; ++k) {
            c.insertText(QStringLiteral("Artículo de la lista %1").arg(k));
            // No block after the fifth item, or the list would end in an empty one.
            if (k < 4)
                c.insertBlock();
        }
        c.insertBlock(QTextBlockFormat());
        // Takes the new block out of the list if it still belongs to it, so that the table does
        // not follow as part of an item; currentList() is null when it is already outside.
        if (QTextList *lista = c.currentList())
            lista->remove(c.block());
        QTextTableFormat tabla;
        tabla.setBorder(1);
        tabla.setBorderCollapse(true);
        tabla.setCellPadding(4);
        QTextTable *t = c.insertTable(3, 3, tabla);
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col)
                t->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("Celda %1,%2").arg(r).arg(col));
        }
        // insertTable leaves the cursor in the first cell; without this move the next round would
        // be nested inside the table.
        c.movePosition(QTextCursor::End);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString plantilla = dir.filePath(QStringLiteral("Plantilla.html"));
    {
        // This editor is gone before the timing starts, so the timed ones get the template from
        // disk only.
        TfraHTMLEditor marco;
        llenar(marco);
        marco.GuardarHTML(plantilla);
    }
    // Counts the picture files really saved beside the template, which shows whether all 20 went
    // in.
    const int fotos = QDir(dir.filePath(QStringLiteral("Plantilla_files"))).entryList(QDir::Files).size();
    std::printf("plantilla de %.0f KB con %d imágenes\n", QFileInfo(plantilla).size() / 1024.0, fotos);

    QList<double> tiempos;
    for (int vuelta = 0; vuelta < 7; ++vuelta) {
        TfraHTMLEditor marco;
        QElapsedTimer reloj;
        // Each turn has a new editor, and creating it is left out of the time; making the turn's
        // folder is counted.
        reloj.start();
        marco.CargarHTML(plantilla);
        // A folder of its own each time: the pictures are written too.
        QDir(dir.path()).mkpath(QString::number(vuelta));
        marco.GuardarHTML(dir.filePath(QStringLiteral("%1/Copia.html").arg(vuelta)));
        tiempos << reloj.nsecsElapsed() / 1e6;
    }
    // Must come before the sort, which loses track of which turn was the first.
    Banco::informe("CargarHTML + GuardarHTML, la primera vez", tiempos.first(), "ms", QStringLiteral("< %1 ms").arg(ObjetivoMs),
            tiempos.first() < ObjetivoMs);
    std::sort(tiempos.begin(), tiempos.end());
    // With seven times, index 3 is the middle one: three are no slower and three no faster.
    const double mediana = tiempos.at(tiempos.size() / 2);
    Banco::informe("CargarHTML + GuardarHTML, mediana de 7", mediana, "ms", QStringLiteral("< %1 ms").arg(ObjetivoMs),
            mediana < ObjetivoMs);
    return 0;
}
