/*
 * Supplies the editor's input widget, its colour button and its hand-drawn icons. TEditorTexto
 * passes events to QTextEdit and adds cell jumps, Ctrl+click on links and a paste path that puts
 * pictures into the document's store. TBotonColor keeps one colour, paints it into its own icon
 * and emits a signal when the user picks another. The icons are painted on demand on small
 * transparent pixmaps.
 */
#include "uControlesEditor.h"

#include "uDocumentoHTML.h"
#include "uLectorImagen.h"

#include <QColorDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextCursor>
#include <QTextTable>

TEditorTexto::TEditorTexto(QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("red"));
    // With tracking on, move events arrive without a button held, which mouseMoveEvent needs to
    // show the hand over a link.
    setMouseTracking(true);
}

void TEditorTexto::setDocumento(TDocumentoHTML *documento)
{
    // The typed pointer is kept beside the one QTextEdit holds because pasting needs the picture
    // store; both must change together. The widget does not become the owner: the document stays
    // with its QObject parent.
    FDocumento = documento;
    setDocument(documento);
}

void TEditorTexto::focusInEvent(QFocusEvent *event)
{
    // The base class goes first, so whoever receives entrado finds the editor already in its
    // focused state.
    QTextEdit::focusInEvent(event);
    emit entrado();
}

void TEditorTexto::keyPressEvent(QKeyEvent *event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    // Shift and the keypad flag are tolerated; with Ctrl, Alt or Meta held the key goes on to
    // QTextEdit as usual.
    const bool soloMayusculas = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
    if (tab && soloMayusculas && !isReadOnly() && textCursor().currentTable()) {
        // Shift+Tab can arrive as Backtab or as Tab with Shift, and both mean backwards; Tab
        // without Shift is the one case that goes forward.
        SaltarCelda(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// Selects the content of the next (or previous) cell of the caret's table, row by row; at
// either end of the table the caret stays where it is.
void TEditorTexto::SaltarCelda(bool adelante)
{
    QTextCursor cursor = textCursor();
    QTextTable *tabla = cursor.currentTable();
    const QTextTableCell actual = tabla->cellAt(cursor);
    if (!actual.isValid())
        return;
    const int columnas = tabla->columns();
    const int total = tabla->rows() * columnas;
    // Places are numbered row by row: in a table of four columns, row 1, column 2 is 1 * 4 + 2 =
    // 6. Tab then tries 7, which is row 1, column 3, and after it 8, which is row 2, column 0.
    int indice = actual.row() * columnas + actual.column();
    for (;;) {
        indice += adelante ? 1 : -1;
        if (indice < 0 || indice >= total)
            return;
        // For a place covered by a merged cell, cellAt gives the merged cell itself. If the first
        // cell spans columns 0 and 1, index 1 yields a cell whose column() is 0, so the walk goes
        // on to index 2.
        const QTextTableCell celda = tabla->cellAt(indice / columnas, indice % columnas);
        // A cell that spans several places is reached at its first one only.
        if (celda.row() != indice / columnas || celda.column() != indice % columnas || celda == actual)
            continue;
        QTextCursor destino = celda.firstCursorPosition();
        // The anchor stays at the start of the cell and the caret goes to its end, so typing
        // replaces the content. In an empty cell both positions are equal and this is a plain
        // caret.
        destino.setPosition(celda.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        setTextCursor(destino);
        return;
    }
}

void TEditorTexto::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        // The link is looked up where the button is released, after the base class has finished
        // its own selection handling.
        const QString enlace = anchorAt(event->position().toPoint());
        if (!enlace.isEmpty())
            emit enlaceActivado(enlace);
    }
}

void TEditorTexto::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    const bool sobreEnlace = (event->modifiers() & Qt::ControlModifier) && !anchorAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(sobreEnlace ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

bool TEditorTexto::canInsertFromMimeData(const QMimeData *source) const
{
    // QTextEdit does not accept a bare picture by itself; without this test, pasting one would be
    // refused before insertFromMimeData is reached.
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void TEditorTexto::insertFromMimeData(const QMimeData *source)
{
    // A picture alone goes into the document's own store; HTML and text as Qt reads them
    // (their picture references are never loaded by the document).
    if (FDocumento && source->hasImage() && !source->hasHtml()) {
        const QImage imagen = qvariant_cast<QImage>(source->imageData());
        // A null picture or a failed encoding leaves png empty, and the data falls through to the
        // normal paste below.
        const QByteArray png = imagen.isNull() ? QByteArray() : LectorImagen::Codificar(imagen, "png");
        if (!png.isEmpty()) {
            QTextImageFormat formato;
            formato.setName(FDocumento->AgregarImagen(png));
            textCursor().insertImage(formato);
            return;
        }
    }
    // The insertion comes first, because ResolverImagenes walks the pictures that are already in
    // the document.
    QTextEdit::insertFromMimeData(source);
    // Pictures of pasted HTML that come inside it ("data:") join the store; no file is read.
    if (FDocumento && source->hasHtml())
        FDocumento->ResolverImagenes(QString(), {});
}

TBotonColor::TBotonColor(const QString &letra, const QColor &inicial, QWidget *parent)
    : QToolButton(parent)
    , FLetra(letra)
    , FColor(inicial)
{
    setAutoRaise(true);
    setFixedSize(36, 25);
    setIconSize(QSize(28, 18));
    Pintar();
    connect(this, &QToolButton::clicked, this, &TBotonColor::Elegir);
}

// Emits nothing: colorElegido comes from Elegir alone, so a colour set by the program is not taken
// for a pick of the user.
void TBotonColor::setColor(const QColor &color)
{
    FColor = color;
    Pintar();
}

void TBotonColor::Elegir()
{
    // The callback is asked at the moment of the click, so the picker can start from a value that
    // has changed since the button was last painted.
    const QColor inicial = FValorInicial ? FValorInicial() : FColor;
    const QColor elegido = QColorDialog::getColor(inicial.isValid() ? inicial : QColor(Qt::white), window(), toolTip());
    // A cancelled picker returns an invalid colour; the button then keeps its colour and emits no
    // signal.
    if (!elegido.isValid())
        return;
    setColor(elegido);
    emit colorElegido(elegido);
}

void TBotonColor::Pintar()
{
    QPixmap dibujo(28, 18);
    dibujo.fill(Qt::transparent);
    QPainter p(&dibujo);
    p.setRenderHint(QPainter::Antialiasing);
    QFont letra = font();
    letra.setBold(true);
    letra.setPixelSize(12);
    p.setFont(letra);
    p.setPen(QColor(40, 40, 40));
    p.drawText(QRect(0, 0, 28, 13), Qt::AlignCenter, FLetra);
    // The bar fills 22 by 5 pixels. The outline below is given as 21 by 4 because the pen adds one
    // pixel each way, so both cover the same area.
    p.fillRect(QRect(3, 13, 22, 5), FColor.isValid() ? FColor : QColor(Qt::white));
    p.setPen(QColor(120, 120, 120));
    p.drawRect(QRect(3, 13, 21, 4));
    p.end();
    setIcon(QIcon(dibujo));
}

namespace IconosEditor {

namespace {

// Each pair is the start and the length of a line, and the lines lie 3 pixels apart: four pairs
// from y0 = 4 are drawn at 4, 7, 10 and 13.
void lineas(QPainter &p, const QList<std::pair<int, int>> &tramos, int y0)
{
    int y = y0;
    for (const auto &[x, ancho] : tramos) {
        p.drawLine(x, y, x + ancho, y);
        y += 3;
    }
}

} // namespace

QIcon icono(Icono cual)
{
    QPixmap dibujo(18, 18);
    dibujo.fill(Qt::transparent);
    QPainter p(&dibujo);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tinta(50, 60, 80);
    const QColor acento(40, 110, 200);
    p.setPen(QPen(tinta, 1.4));
    switch (cual) {
    case Icono::Abrir:
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(7, 4), QPoint(9, 6), QPoint(16, 6), QPoint(16, 15), QPoint(1, 15)}));
        break;
    case Icono::Guardar:
        p.setBrush(acento);
        p.drawRect(2, 2, 14, 14);
        p.setBrush(Qt::white);
        p.drawRect(5, 2, 8, 5);
        p.drawRect(4, 10, 10, 6);
        break;
    case Icono::Cortar:
        p.drawEllipse(2, 11, 5, 5);
        p.drawEllipse(11, 11, 5, 5);
        p.drawLine(6, 11, 13, 2);
        p.drawLine(12, 11, 5, 2);
        break;
    case Icono::Copiar:
        p.setBrush(Qt::white);
        p.drawRect(2, 2, 9, 11);
        p.drawRect(7, 5, 9, 11);
        break;
    case Icono::Pegar:
        p.setBrush(QColor(220, 180, 120));
        p.drawRect(2, 3, 12, 13);
        p.setBrush(Qt::white);
        p.drawRect(7, 7, 9, 10);
        p.drawRect(5, 1, 6, 3);
        break;
    case Icono::Deshacer:
    case Icono::Rehacer: {
        if (cual == Icono::Rehacer) {
            // Redo is the undo arrow mirrored: after the shift and the negative scale, x is drawn
            // at 18 - x, so the arrow tip at 1 lands at 17.
            p.translate(18, 0);
            p.scale(-1, 1);
        }
        QPainterPath arco;
        arco.moveTo(4, 8);
        arco.cubicTo(8, 2, 16, 4, 15, 12);
        p.setBrush(Qt::NoBrush);
        p.drawPath(arco);
        p.setBrush(tinta);
        p.drawPolygon(QPolygon({QPoint(1, 5), QPoint(7, 6), QPoint(3, 11)}));
        break;
    }
    case Icono::Bitacora:
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 12, 16);
        lineas(p, {{5, 8}, {5, 8}, {5, 8}, {5, 5}}, 5);
        break;
    case Icono::Izquierda: lineas(p, {{2, 14}, {2, 9}, {2, 14}, {2, 9}}, 4); break;
    case Icono::Centro: lineas(p, {{2, 14}, {5, 8}, {2, 14}, {5, 8}}, 4); break;
    case Icono::Derecha: lineas(p, {{2, 14}, {7, 9}, {2, 14}, {7, 9}}, 4); break;
    case Icono::Vinetas:
    case Icono::Numeros:
        lineas(p, {{7, 9}, {7, 9}, {7, 9}}, 4);
        lineas(p, {{7, 9}}, 13);
        p.setBrush(tinta);
        for (int y : {4, 8, 12}) {
            if (cual == Icono::Vinetas) {
                p.drawEllipse(QPointF(3, y + 0.5), 1.3, 1.3);
            } else {
                QFont f = p.font();
                f.setPixelSize(5);
                p.setFont(f);
                // The digit comes from the row position: y = 4, 8 and 12 give 1, 2 and 3.
                p.drawText(QRect(0, y - 3, 6, 6), Qt::AlignCenter, QString::number((y - 4) / 4 + 1));
            }
        }
        break;
    case Icono::Tabla:
        p.setBrush(Qt::white);
        p.drawRect(1, 3, 16, 12);
        p.drawLine(1, 7, 17, 7);
        p.drawLine(1, 11, 17, 11);
        p.drawLine(6, 3, 6, 15);
        p.drawLine(12, 3, 12, 15);
        break;
    case Icono::Enlace:
        p.setPen(QPen(acento, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(1, 6, 9, 6, 3, 3);
        p.drawRoundedRect(8, 6, 9, 6, 3, 3);
        break;
    case Icono::Imagen:
    case Icono::ImagenWeb:
        p.setBrush(QColor(200, 230, 250));
        p.drawRect(1, 3, 16, 12);
        p.setBrush(QColor(90, 160, 90));
        p.drawPolygon(QPolygon({QPoint(2, 14), QPoint(7, 8), QPoint(11, 12), QPoint(13, 10), QPoint(16, 14)}));
        if (cual == Icono::ImagenWeb) {
            // A small globe over the corner.
            p.setPen(QPen(acento, 1.2));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(12.5, 5.5), 5, 5);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(12.5, 5.5), 2, 5);
            p.drawLine(QPointF(7.5, 5.5), QPointF(17.5, 5.5));
        }
        break;
    }
    p.end();
    return QIcon(dibujo);
}

} // namespace IconosEditor
