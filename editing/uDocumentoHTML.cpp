/*
 * Converts a rich-text document to HTML with inline styles and back, and holds its pictures in a
 * store named by content. Exporting walks frames, tables and blocks recursively through one
 * Escritor, which appends to a single string and tracks the open lists, the cell colour and the
 * current block's text. Importing adjusts the markup for Qt's reader, lets setHtml build the
 * document, removes the extra lines that reader leaves, and then points the pictures at the store.
 * loadResource reads from that same store, so a picture has to be there before it can be loaded.
 */
#include "uDocumentoHTML.h"

#include "files/FileNames.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar SeparadorLinea(QChar::LineSeparator);
constexpr QChar Objeto(QChar::ObjectReplacementCharacter);

// ---------------------------------------------------------------- writing ------------------

QString escapar(const QString &texto, bool atributo)
{
    QString r;
    r.reserve(texto.size() + 16);
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case u'&': r += QLatin1String("&amp;"); break;
        case u'<': r += QLatin1String("&lt;"); break;
        case u'>': r += QLatin1String("&gt;"); break;
        // A double quote would end an attribute value, but it is harmless in text and stays
        // readable there.
        case u'"':
            if (atributo)
                r += QLatin1String("&quot;");
            else
                r += c;
            break;
        // The non-breaking spaces put in by textoVisible also pass here and come out as entities,
        // so a browser does not collapse them.
        case 0xA0: r += QLatin1String("&nbsp;"); break;
        default:
            // Control characters other than the tab have no place in the text.
            if (c.unicode() >= 0x20 || c == u'\t')
                r += c;
        }
    }
    return r;
}

QString numero(qreal v)
{
    // This format drops trailing zeros, so 12.0 gives "12" and 12.5 gives "12.5". QString::number
    // writes a decimal point whatever the locale, as CSS requires.
    return QString::number(v, 'g', 10);
}

QString px(qreal v)
{
    return numero(v) + QLatin1String("px");
}

QString colorCss(const QColor &c)
{
    // The form is #rrggbb, so transparency is dropped; callers use fondoVisible to leave out
    // backgrounds that are fully transparent.
    return c.name(QColor::HexRgb);
}

// A background that shows: set and not fully transparent.
bool fondoVisible(const QBrush &fondo)
{
    return fondo.style() != Qt::NoBrush && fondo.color().alpha() > 0;
}

// A family name fit to stand between single quotes.
QString familia(QString nombre)
{
    // The style text is put between double quotes without further escaping, and its entries are
    // separated by semicolons. A family name holding one of these characters would cut the
    // attribute or the entry short, so they are taken out.
    nombre.remove(u'\'').remove(u'"').remove(u'\\').remove(u';');
    return u'\'' + nombre.trimmed() + u'\'';
}

QString estiloCaracter(const QTextCharFormat &f, const QFont &predeterminada)
{
    QStringList e;
    // The family is looked up in three places: the list property, the single-name property, and at
    // last the document's default font, so a font-family entry is written in each case.
    QStringList familias = f.fontFamilies().toStringList();
    if (familias.isEmpty() && f.hasProperty(QTextFormat::FontFamily))
        familias << f.stringProperty(QTextFormat::FontFamily);
    if (familias.isEmpty())
        familias << predeterminada.family();
    QStringList citadas;
    for (const QString &n : std::as_const(familias))
        citadas << familia(n);
    // The family has to stay the first entry and the size the second: estiloBloque cuts the first
    // two entries out of this string for empty lines. That familia removes semicolons keeps the
    // cut in the right place.
    e << QLatin1String("font-family:") + citadas.join(u',');
    // A point size wins over a pixel size, and text without either takes the default font's
    // points. Writing the size each time keeps a browser's own default from applying.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        e << QLatin1String("font-size:") + numero(f.fontPointSize()) + QLatin1String("pt");
    else if (f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0)
        e << QLatin1String("font-size:") + px(f.intProperty(QTextFormat::FontPixelSize));
    else
        e << QLatin1String("font-size:") + numero(predeterminada.pointSizeF()) + QLatin1String("pt");
    // Normal weight is left out, bold gets its keyword, and other weights are written as numbers,
    // such as 600 for semi-bold.
    if (f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() != QFont::Normal)
        e << (f.fontWeight() == QFont::Bold ? QStringLiteral("font-weight:bold")
                                            : QLatin1String("font-weight:") + QString::number(f.fontWeight()));
    if (f.fontItalic())
        e << QStringLiteral("font-style:italic");
    // The lines are gathered into one entry because a second text-decoration in the same style
    // would replace the first: underlined and struck-out text gives "underline line-through".
    QStringList decoracion;
    if (f.fontUnderline() || f.underlineStyle() != QTextCharFormat::NoUnderline)
        decoracion << QStringLiteral("underline");
    if (f.fontStrikeOut())
        decoracion << QStringLiteral("line-through");
    if (f.fontOverline())
        decoracion << QStringLiteral("overline");
    // A browser underlines links by itself, so a link that has no line in the editor needs an
    // explicit "none".
    const bool enlace = f.isAnchor() && !f.anchorHref().isEmpty();
    if (!decoracion.isEmpty())
        e << QLatin1String("text-decoration:") + decoracion.join(u' ');
    else if (enlace)
        e << QStringLiteral("text-decoration:none");
    // Text without a colour of its own is written as black and a link as blue, so the result does
    // not depend on the style of the page around it.
    const QBrush letra = f.foreground();
    e << QLatin1String("color:")
             + (letra.style() != Qt::NoBrush ? colorCss(letra.color())
                                             : QString(enlace ? QStringLiteral("#0000ff") : QStringLiteral("#000000")));
    const QBrush fondo = f.background();
    if (fondoVisible(fondo))
        e << QLatin1String("background-color:") + colorCss(fondo.color());
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        e << QStringLiteral("vertical-align:super");
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        e << QStringLiteral("vertical-align:sub");
    return e.join(u';');
}

QString alineacion(Qt::Alignment a)
{
    // The flags are tested one by one because the value may also carry a vertical part; with none
    // of the three set the text is left-aligned.
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

QString tipoLista(QTextListFormat::Style s)
{
    switch (s) {
    case QTextListFormat::ListCircle: return QStringLiteral("circle");
    case QTextListFormat::ListSquare: return QStringLiteral("square");
    case QTextListFormat::ListDecimal: return QStringLiteral("decimal");
    case QTextListFormat::ListLowerAlpha: return QStringLiteral("lower-alpha");
    case QTextListFormat::ListUpperAlpha: return QStringLiteral("upper-alpha");
    case QTextListFormat::ListLowerRoman: return QStringLiteral("lower-roman");
    case QTextListFormat::ListUpperRoman: return QStringLiteral("upper-roman");
    default: return QStringLiteral("disc");
    }
}

bool numerada(QTextListFormat::Style s)
{
    return s == QTextListFormat::ListDecimal || s == QTextListFormat::ListLowerAlpha
        || s == QTextListFormat::ListUpperAlpha || s == QTextListFormat::ListLowerRoman
        || s == QTextListFormat::ListUpperRoman;
}

QString longitud(const QTextLength &l)
{
    // A variable length gives an empty string, which ancho() takes as "write no width".
    if (l.type() == QTextLength::PercentageLength)
        return numero(l.rawValue()) + u'%';
    if (l.type() == QTextLength::FixedLength)
        return px(l.rawValue());
    return {};
}

// The text of a block as a browser is to show it without preserved white space: the merge
// of the sending engine puts line breaks around its values, which must stay mere spaces.
// A run of spaces at the start of a line keeps its width with non-breaking spaces; inside
// a line every second space of a run is one, so that the line can still break there. Spaces
// at the end of a line are left ordinary: the editor does not show them either.
QString textoVisible(const QString &texto)
{
    // One character is exchanged for one other, so the length stays the same and fragmento can cut
    // this text with the positions of the document. Working on the whole block also treats a run
    // of spaces that is split over two formats as one run.
    QString r = texto;
    const auto finDeLinea = [&](qsizetype i) { return i >= r.size() || r.at(i) == SeparadorLinea; };
    qsizetype i = 0;
    while (i < r.size()) {
        if (r.at(i) != u' ') {
            ++i;
            continue;
        }
        const qsizetype inicio = i;
        while (i < r.size() && r.at(i) == u' ')
            ++i;
        if (finDeLinea(i))
            continue;
        const bool alPrincipio = inicio == 0 || r.at(inicio - 1) == SeparadorLinea;
        // Three spaces inside a line become space, non-breaking space, space; two at the start of
        // a line both become non-breaking.
        for (qsizetype k = inicio; k < i; ++k) {
            if (alPrincipio || (k - inicio) % 2 == 1)
                r[k] = QChar(QChar::Nbsp);
        }
    }
    return r;
}

// Tabs keep their width in a span of preserved white space, which no merge value reaches,
// with the editor's tab stops.
QString conTabulaciones(const QString &html, qreal distancia)
{
    // Called for every line written: most hold no tab and need no pattern run.
    if (!html.contains(u'\t'))
        return html;
    static const QRegularExpression tabulaciones(QStringLiteral("(\\t+)"));
    // The text arrives already escaped, so the span added here stays markup. Neighbouring tabs
    // share one span: two tabs with a stop distance of 80 give one span with tab-size:80px around
    // both.
    QString r = html;
    r.replace(tabulaciones, QLatin1String("<span style=\"white-space:pre;tab-size:") + px(distancia)
                                + QLatin1String("\">\\1</span>"));
    return r;
}

// Writes the content of a document as HTML, one block element per line.
class Escritor
{
public:
    // The document and the callback are held by reference, so both must outlive the writer;
    // Exportar uses it as a temporary within one expression.
    Escritor(const TDocumentoHTML &doc, const std::function<QString(const QString &)> &rutaImagen)
        : FDoc(doc)
        , FRutaImagen(rutaImagen)
        , FFuente(doc.defaultFont())
    {
    }

    // FHtml is not cleared at the start, so a writer serves for one call; a second one would
    // append another page to the first.
    QString documento()
    {
        FHtml += QLatin1String("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
        FHtml += escapar(FDoc.metaInformation(QTextDocument::DocumentTitle), false);
        FHtml += QLatin1String("</title>\n</head>\n<body");
        const QColor pagina = FDoc.ColorPagina();
        if (pagina.isValid())
            FHtml += QLatin1String(" style=\"background-color:") + colorCss(pagina) + u'"';
        FHtml += QLatin1String(">\n");
        marco(FDoc.rootFrame());
        FHtml += QLatin1String("</body>\n</html>\n");
        return FHtml;
    }

private:
    // An open list has one <li> still open. Its nivel is the depth in the written HTML, counted
    // from 1 without gaps, and can be lower than the indent of the Qt list.
    struct ListaAbierta
    {
        QTextList *lista;
        int nivel;
    };

    void marco(QTextFrame *frame) { contenidoDe(frame->begin()); }

    // The blocks, tables and frames from `it` to the end of its frame or cell.
    void contenidoDe(QTextFrame::iterator it)
    {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame *hijo = it.currentFrame()) {
                // A table or frame ends the open lists, so it is written after the list and not
                // inside its last item.
                cerrarListas(0);
                if (auto *anidada = qobject_cast<QTextTable *>(hijo))
                    tabla(anidada);
                else
                    marco(hijo);
            } else if (!antesDeTabla(it)) {
                bloque(it.currentBlock());
            }
        }
        cerrarListas(0);
    }

    // An empty paragraph right before a table: Qt lays it out without a height of its own
    // (the table starts where it would), so it is no line the editor shows.
    static bool antesDeTabla(QTextFrame::iterator it)
    {
        const QTextBlock b = it.currentBlock();
        // A list item and a horizontal rule can be empty blocks too, but both show something and
        // have to be written.
        if (b.length() > 1 || b.textList() || b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            return false;
        // The iterator was passed by value, so looking ahead does not move the loop in
        // contenidoDe.
        ++it;
        return !it.atEnd() && qobject_cast<QTextTable *>(it.currentFrame());
    }

    // Closes the open lists deeper than `nivel`.
    void cerrarListas(int nivel)
    {
        while (!FListas.isEmpty() && FListas.last().nivel > nivel) {
            const ListaAbierta l = FListas.takeLast();
            FHtml += QLatin1String("</li></");
            // The closing tag is chosen by the same test that chose the opening one in bloque, so
            // the two match.
            FHtml += numerada(l.lista->format().style()) ? QLatin1String("ol") : QLatin1String("ul");
            FHtml += QLatin1String(">\n");
        }
    }

    void bloque(const QTextBlock &b)
    {
        QTextList *lista = b.textList();
        // Qt stores a horizontal rule as an empty block with this property, so it has to be
        // recognised before the block is treated as an empty paragraph.
        if (!lista && b.length() <= 1 && b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            cerrarListas(0);
            FHtml += QLatin1String("<hr>\n");
            return;
        }
        if (!lista) {
            cerrarListas(0);
            FHtml += QLatin1String("<p style=\"") + estiloBloque(b) + QLatin1String("\">");
            contenido(b);
            FHtml += QLatin1String("</p>\n");
            return;
        }
        // The depth may grow by one step at a time, since HTML has no item that could hold a
        // skipped level. With level 1 open, a list of indent 3 is written at level 2; with no list
        // open it starts at level 1; an indent of 0 also counts as 1.
        const int nivel = FListas.isEmpty() ? 1 : std::max(1, std::min(lista->format().indent(), FListas.last().nivel + 1));
        // A list of the same level that is another list ends the one that is open.
        while (!FListas.isEmpty()
               && (FListas.last().nivel > nivel || (FListas.last().nivel == nivel && FListas.last().lista != lista)))
            cerrarListas(FListas.last().nivel - 1);
        // What is still open at this level is the same list, so just its previous item ends.
        // Otherwise the open list is one level higher and the new one is written inside its open
        // item.
        if (!FListas.isEmpty() && FListas.last().nivel == nivel) {
            FHtml += QLatin1String("</li>\n");
        } else {
            const bool ol = numerada(lista->format().style());
            FHtml += ol ? QLatin1String("<ol") : QLatin1String("<ul");
            FHtml += QLatin1String(" style=\"margin-top:0px;margin-bottom:0px;list-style-type:")
                   + tipoLista(lista->format().style()) + QLatin1String("\">\n");
            FListas.append({lista, FListas.isEmpty() ? 1 : FListas.last().nivel + 1});
        }
        // The item stays open on purpose: a deeper list that follows has to be nested in it. The
        // next item of the same level or cerrarListas writes the end tag.
        FHtml += QLatin1String("<li style=\"") + estiloBloque(b) + QLatin1String("\">");
        contenido(b);
    }

    QString estiloBloque(const QTextBlock &b) const
    {
        const QTextBlockFormat f = b.blockFormat();
        QStringList e;
        // List items get their indentation from the nesting of the list tags, so adding the
        // block's indent would count it twice. A paragraph with indent 2 and an indent width of 40
        // gets 80 pixels on top of its left margin.
        const qreal izquierda = f.leftMargin() + (b.textList() ? 0 : f.indent() * FDoc.indentWidth());
        // The order is the one CSS expects: top, right, bottom, left. Zeros are written as well,
        // because browsers give paragraphs vertical margins of their own.
        e << QLatin1String("margin:") + px(f.topMargin()) + u' ' + px(f.rightMargin()) + u' ' + px(f.bottomMargin())
                 + u' ' + px(izquierda);
        if (f.textIndent() != 0)
            e << QLatin1String("text-indent:") + px(f.textIndent());
        // prepararParaQt searches for this entry literally when it is "justify", so its spelling
        // must stay the same in both places.
        e << QLatin1String("text-align:") + alineacion(f.alignment());
        // Qt's reader gives the paragraphs of a coloured cell the cell's colour; it is the cell's.
        if (fondoVisible(f.background()) && f.background().color() != FFondoCelda)
            e << QLatin1String("background-color:") + colorCss(f.background().color());
        if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight)
            e << QLatin1String("line-height:") + numero(f.lineHeight()) + u'%';
        else if (f.lineHeightType() == QTextBlockFormat::FixedHeight)
            e << QLatin1String("line-height:") + px(f.lineHeight());
        // An empty line takes its height from its own font.
        if (b.length() <= 1)
            e << estiloCaracter(b.charFormat(), FFuente).section(u';', 0, 1);
        return e.join(u';');
    }

    void contenido(const QTextBlock &b)
    {
        // A block's length includes its end mark, so an empty one has length 1. The line break
        // gives it height in a browser; Importar takes the break out again.
        if (b.length() <= 1) {
            FHtml += QLatin1String("<br>");
            return;
        }
        // Prepared once for the whole block, because a fragment alone does not show whether its
        // spaces stand at the start or the end of a line.
        FTextoBloque = textoVisible(b.text());
        FInicioBloque = b.position();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (fr.isValid())
                fragmento(fr);
        }
    }

    void fragmento(const QTextFragment &fr)
    {
        const QTextCharFormat f = fr.charFormat();
        const bool enlace = f.isAnchor() && !f.anchorHref().isEmpty();
        // Fragment positions count from the start of the document: in a block that begins at 120,
        // a fragment at 125 with length 4 is mid(5, 4) of the prepared text.
        const QString texto = FTextoBloque.mid(fr.position() - FInicioBloque, fr.length());
        if (f.isImageFormat()) {
            // Equal pictures standing side by side share one fragment, with one object character
            // for each, so the tag is repeated by length.
            for (qsizetype i = 0; i < texto.size(); ++i) {
                if (enlace)
                    FHtml += QLatin1String("<a href=\"") + escapar(f.anchorHref(), true) + QLatin1String("\">");
                imagen(f.toImageFormat());
                if (enlace)
                    FHtml += QLatin1String("</a>");
            }
            return;
        }
        const QString estilo = estiloCaracter(f, FFuente);
        if (enlace)
            FHtml += QLatin1String("<a href=\"") + escapar(f.anchorHref(), true) + QLatin1String("\" style=\"") + estilo
                   + QLatin1String("\">");
        else
            FHtml += QLatin1String("<span style=\"") + estilo + QLatin1String("\">");
        // An object character outside a picture format has nothing to show in HTML. Line
        // separators become <br> between the parts, so text without one is a single part and gets
        // none.
        const QStringList lineas = QString(texto).remove(Objeto).split(SeparadorLinea);
        for (qsizetype i = 0; i < lineas.size(); ++i) {
            if (i > 0)
                FHtml += QLatin1String("<br>");
            FHtml += conTabulaciones(escapar(lineas.at(i), false), FDoc.defaultTextOption().tabStopDistance());
        }
        FHtml += enlace ? QLatin1String("</a>") : QLatin1String("</span>");
    }

    void imagen(const QTextImageFormat &f)
    {
        const QString nombre = f.name();
        // A stored picture is written under the path the callback gives for it; a source that was
        // not resolved is written back unchanged.
        const TDocumentoHTML::Imagen *propia = FDoc.BuscarImagen(nombre);
        const QString src = propia ? FRutaImagen(nombre) : nombre;
        qreal ancho = f.width();
        qreal alto = f.height();
        // Missing sizes are filled in from the stored picture itself. If one side is known, the
        // other follows the proportions: a picture of 400 by 200 with its height set to 100 gets a
        // width of 100 * 400 / 200 = 200.
        if ((ancho <= 0 || alto <= 0) && propia) {
            QBuffer buffer;
            buffer.setData(propia->datos);
            QImageReader lector(&buffer);
            const QSize natural = lector.size();
            if (natural.isValid()) {
                if (ancho <= 0 && alto <= 0) {
                    ancho = natural.width();
                    alto = natural.height();
                } else if (ancho <= 0) {
                    ancho = alto * natural.width() / natural.height();
                } else {
                    alto = ancho * natural.height() / natural.width();
                }
            }
        }
        FHtml += QLatin1String("<img src=\"") + escapar(src, true) + QLatin1String("\" alt=\"\"");
        if (ancho > 0 && alto > 0) {
            FHtml += QLatin1String(" width=\"") + numero(ancho) + QLatin1String("\" height=\"") + numero(alto)
                   + QLatin1String("\" style=\"width:") + px(ancho) + QLatin1String(";height:") + px(alto) + u'"';
        }
        FHtml += u'>';
    }

    static QString estiloBorde(QTextFrameFormat::BorderStyle estilo)
    {
        switch (estilo) {
        case QTextFrameFormat::BorderStyle_None: return QStringLiteral("none");
        case QTextFrameFormat::BorderStyle_Dotted: return QStringLiteral("dotted");
        // CSS has no dash-dot border, so these three styles share the nearest one.
        case QTextFrameFormat::BorderStyle_Dashed:
        case QTextFrameFormat::BorderStyle_DotDash:
        case QTextFrameFormat::BorderStyle_DotDotDash: return QStringLiteral("dashed");
        case QTextFrameFormat::BorderStyle_Double: return QStringLiteral("double");
        case QTextFrameFormat::BorderStyle_Groove: return QStringLiteral("groove");
        case QTextFrameFormat::BorderStyle_Ridge: return QStringLiteral("ridge");
        case QTextFrameFormat::BorderStyle_Inset: return QStringLiteral("inset");
        case QTextFrameFormat::BorderStyle_Outset: return QStringLiteral("outset");
        default: return QStringLiteral("solid");
        }
    }

    static QString borde(qreal ancho, QTextFrameFormat::BorderStyle estilo, const QBrush &brocha)
    {
        return QLatin1String("border-width:") + px(ancho) + QLatin1String(";border-style:") + estiloBorde(estilo)
             + QLatin1String(";border-color:")
             + colorCss(brocha.style() != Qt::NoBrush ? brocha.color() : QColor(Qt::black));
    }

    // A width as both the style and the attribute: Qt's reader takes only the attribute.
    void ancho(const QTextLength &l, QStringList &estilo, QString &atributos)
    {
        // A share of 50 gives "50%" in both places. A fixed 120 gives "120px" in the style but a
        // bare "120" in the attribute, which takes pixels without a unit.
        const QString valor = longitud(l);
        if (valor.isEmpty())
            return;
        estilo << QLatin1String("width:") + valor;
        atributos += QLatin1String(" width=\"")
                   + (l.type() == QTextLength::PercentageLength ? valor : numero(l.rawValue())) + u'"';
    }

    void tabla(QTextTable *t)
    {
        const QTextTableFormat f = t->format();
        QStringList e;
        QString atributos;
        e << QStringLiteral("border-collapse:collapse");
        // Kept for the cells too: in CSS they do not inherit the table's border, so celdaHtml
        // repeats it on cells that have none of their own.
        const QString bordeTabla = borde(f.border(), f.borderStyle(), f.borderBrush());
        e << bordeTabla;
        ancho(f.width(), e, atributos);
        if (fondoVisible(f.background()))
            e << QLatin1String("background-color:") + colorCss(f.background().color());
        // The alignment is written as automatic margins. prepararParaQt looks for exactly these
        // texts to turn them back into an align attribute, so a change here has to be made there
        // as well.
        if (f.alignment() & Qt::AlignHCenter)
            e << QStringLiteral("margin-left:auto;margin-right:auto");
        else if (f.alignment() & Qt::AlignRight)
            e << QStringLiteral("margin-left:auto");
        FHtml += QLatin1String("<table") + atributos + QLatin1String(" style=\"") + e.join(u';') + QLatin1String("\">\n");
        // Each column's width goes on its first cell that spans no other column.
        QList<QTextLength> columnas = anchosColumnas(t);
        for (int r = 0; r < t->rows(); ++r) {
            FHtml += QLatin1String("<tr>");
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell celda = t->cellAt(r, c);
                // A merged cell is returned for each place it covers. It is written just at its
                // first row and column; writing it again would push the other cells aside.
                if (celda.row() != r || celda.column() != c)
                    continue;
                QTextLength anchoCelda;
                if (celda.columnSpan() == 1 && c < columnas.size()) {
                    anchoCelda = columnas.at(c);
                    // The width is used up by replacing it with a variable length, for which
                    // ancho() writes nothing in the later rows.
                    columnas[c] = QTextLength();
                }
                celdaHtml(t, celda, anchoCelda, bordeTabla);
            }
            FHtml += QLatin1String("</tr>\n");
        }
        FHtml += QLatin1String("</table>\n");
    }

    // The widths the user set; a column left to the layout gets the width the editor gives
    // it, as a share of the table when the table's width is one, else in pixels. A browser's
    // own distribution of such columns differs widely from Qt's.
    QList<QTextLength> anchosColumnas(QTextTable *t) const
    {
        // The list may be shorter than the number of columns; resizing adds variable lengths,
        // which mark the columns still to be measured.
        QList<QTextLength> anchos = t->format().columnWidthConstraints();
        anchos.resize(t->columns());
        if (std::none_of(anchos.cbegin(), anchos.cend(),
                         [](const QTextLength &l) { return l.type() == QTextLength::VariableLength; }))
            return anchos;
        QAbstractTextDocumentLayout *disposicion = FDoc.documentLayout();
        const qreal total = disposicion->frameBoundingRect(t).width();
        // The left edge of each column's text, from a cell that starts in it.
        QList<qreal> izquierdas(t->columns(), -1);
        for (int r = 0; r < t->rows(); ++r) {
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell celda = t->cellAt(r, c);
                // The position of the text includes the cell's border and padding. With the same
                // inset in all columns it cancels out when two left edges are subtracted.
                if (izquierdas.at(c) < 0 && celda.row() == r && celda.column() == c)
                    izquierdas[c] = disposicion->blockBoundingRect(celda.firstCursorPosition().block()).x();
            }
        }
        // A column in which no cell starts has no left edge to measure; then the user's widths are
        // returned as they are and the browser distributes the rest.
        if (total <= 0 || std::any_of(izquierdas.cbegin(), izquierdas.cend(), [](qreal x) { return x < 0; }))
            return anchos;
        const bool proporcional = t->format().width().type() == QTextLength::PercentageLength;
        for (int c = 0; c < t->columns(); ++c) {
            if (anchos.at(c).type() != QTextLength::VariableLength)
                continue;
            // The last column ends at the first left edge plus the total, so the shared inset
            // cancels here too. With left edges 10, 110 and 260 and a total of 400, the widths are
            // 100, 150 and 410 - 260 = 150.
            const qreal derecha = c + 1 < t->columns() ? izquierdas.at(c + 1) : izquierdas.first() + total;
            const qreal ancho = std::max<qreal>(derecha - izquierdas.at(c), 0);
            // Shares keep two decimals: 100 of 400 gives 25, and 100 of 300 gives 33.33. Pixel
            // widths are rounded to whole pixels.
            anchos[c] = proporcional ? QTextLength(QTextLength::PercentageLength, std::round(ancho * 10000 / total) / 100)
                                     : QTextLength(QTextLength::FixedLength, std::round(ancho));
        }
        return anchos;
    }

    void celdaHtml(QTextTable *t, const QTextTableCell &celda, const QTextLength &anchoColumna, const QString &bordeTabla)
    {
        const QTextTableCellFormat f = celda.format().toTableCellFormat();
        const qreal relleno = t->format().cellPadding();
        // A side without padding of its own takes the table's common cell padding.
        auto lado = [&](QTextFormat::Property p) { return f.hasProperty(p) ? f.doubleProperty(p) : relleno; };
        QStringList e;
        QString atributos;
        if (celda.rowSpan() > 1)
            atributos += QLatin1String(" rowspan=\"") + QString::number(celda.rowSpan()) + u'"';
        if (celda.columnSpan() > 1)
            atributos += QLatin1String(" colspan=\"") + QString::number(celda.columnSpan()) + u'"';
        e << (f.hasProperty(QTextFormat::TableCellTopBorder)
                  ? borde(f.topBorder(), f.topBorderStyle(), f.topBorderBrush())
                  : bordeTabla);
        e << QLatin1String("padding:") + px(lado(QTextFormat::TableCellTopPadding)) + u' '
                 + px(lado(QTextFormat::TableCellRightPadding)) + u' ' + px(lado(QTextFormat::TableCellBottomPadding))
                 + u' ' + px(lado(QTextFormat::TableCellLeftPadding));
        ancho(anchoColumna, e, atributos);
        if (f.hasProperty(QTextFormat::TextVerticalAlignment)) {
            switch (f.verticalAlignment()) {
            case QTextCharFormat::AlignTop: e << QStringLiteral("vertical-align:top"); break;
            case QTextCharFormat::AlignMiddle: e << QStringLiteral("vertical-align:middle"); break;
            case QTextCharFormat::AlignBottom: e << QStringLiteral("vertical-align:bottom"); break;
            default: break;
            }
        }
        if (fondoVisible(f.background()))
            e << QLatin1String("background-color:") + colorCss(f.background().color());
        FHtml += QLatin1String("<td") + atributos + QLatin1String(" style=\"") + e.join(u';') + QLatin1String("\">");
        const QList<ListaAbierta> fuera = std::exchange(FListas, {});
        // estiloBloque compares paragraph colours with this one. The outer colour is put back
        // afterwards because a cell can contain another table, and the paragraphs after it belong
        // to the outer cell again.
        const QColor fondoFuera = std::exchange(
            FFondoCelda, f.background().style() != Qt::NoBrush ? f.background().color() : QColor());
        contenidoDe(celda.begin());
        FListas = fuera;
        FFondoCelda = fondoFuera;
        // The last block ended with a line break; taking it off leaves no white space between the
        // content and the end of the cell.
        if (FHtml.endsWith(u'\n'))
            FHtml.chop(1);
        FHtml += QLatin1String("</td>");
    }

    const TDocumentoHTML &FDoc;
    const std::function<QString(const QString &)> &FRutaImagen;
    const QFont FFuente;
    QList<ListaAbierta> FListas;
    QColor FFondoCelda; // of the cell being written; invalid outside cells
    QString FTextoBloque; // textoVisible() of the block being written
    int FInicioBloque = 0;
    QString FHtml;
};

// ---------------------------------------------------------------- reading ------------------

// What our own files say in standard CSS that Qt's reader only takes as attributes: the
// alignment of a table and justified paragraphs.
QString prepararParaQt(const QString &html)
{
    // The word boundary keeps "p" from matching <pre> and "li" from matching <link>. The
    // attributes are captured apart, so something can be added right behind them.
    static const QRegularExpression etiqueta(QStringLiteral("<(table|p|li)\\b([^>]*)>"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString r;
    r.reserve(html.size());
    qsizetype copiado = 0;
    for (auto it = etiqueta.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString atributos = m.captured(2);
        const bool tabla = m.captured(1).compare(QLatin1String("table"), Qt::CaseInsensitive) == 0;
        QString extra;
        // The tests look for the text exactly as Escritor writes it. The centred form has to be
        // tested before the right-aligned one, because it contains "margin-left:auto" as well and
        // would otherwise come back as right-aligned.
        if (atributos.contains(QLatin1String("text-align:justify")))
            extra = QStringLiteral(" align=\"justify\"");
        else if (tabla && atributos.contains(QLatin1String("margin-left:auto;margin-right:auto")))
            extra = QStringLiteral(" align=\"center\"");
        else if (tabla && atributos.contains(QLatin1String("margin-left:auto")))
            extra = QStringLiteral(" align=\"right\"");
        if (extra.isEmpty())
            continue;
        // The original text is copied up to just before the closing bracket, so the new attribute
        // follows the existing ones. Tags that need nothing are skipped here and copied along with
        // the next piece.
        r += QStringView(html).mid(copiado, m.capturedEnd(2) - copiado);
        r += extra;
        copiado = m.capturedEnd(2);
    }
    r += QStringView(html).mid(copiado);
    // Qt's reader takes white space around the end of the body as text of the last paragraph.
    static const QRegularExpression finCuerpo(QStringLiteral("\\s*(</body\\s*>)?\\s*(</html\\s*>)?\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Both end tags are optional in the pattern, so a piece of HTML without them just loses its
    // trailing white space.
    const QRegularExpressionMatch fin = finCuerpo.match(r);
    if (fin.hasMatch())
        r.truncate(fin.capturedStart());
    return r;
}

// Every picture of the document (one object character each) with its position, in order.
template <typename Hacer>
void paraCadaImagen(const QTextDocument &documento, Hacer hacer)
{
    // Goes through the blocks in document order, those in table cells included. The callback must
    // not change the document while the iterators are in use; ResolverImagenes therefore collects
    // the pictures first and edits afterwards.
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!fr.isValid() || !fr.charFormat().isImageFormat())
                continue;
            const QTextImageFormat formato = fr.charFormat().toImageFormat();
            for (int i = 0; i < fr.length(); ++i)
                hacer(fr.position() + i, formato);
        }
    }
}

bool dentroDeAlguna(const QString &archivo, const QStringList &carpetas)
{
    // Links are followed first, so a link inside the folder cannot point out of it.
    const QString real = QFileInfo(archivo).canonicalFilePath();
    // The canonical path is empty for a file that does not exist, so such a file counts as
    // outside.
    if (real.isEmpty())
        return false;
    return std::any_of(carpetas.cbegin(), carpetas.cend(), [&](const QString &carpeta) {
        const QString base = QFileInfo(carpeta).canonicalFilePath();
        // Folders that are empty or do not exist admit nothing, and neither does an empty list of
        // folders.
        return !carpeta.isEmpty() && !base.isEmpty() && FileNames::isInsideFolder(real, base);
    });
}

QByteArray datosUrl(const QString &src)
{
    // data:[<type>][;base64],<data>
    const qsizetype coma = src.indexOf(u',');
    // Without a comma there is no data part. The empty result is then turned down by AgregarImagen
    // like other unreadable bytes.
    if (coma < 0)
        return {};
    const QString cabecera = src.left(coma);
    const QByteArray carga = src.mid(coma + 1).toLatin1();
    // The media type in the header is not used: AgregarImagen finds the format from the bytes
    // themselves.
    if (cabecera.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return QByteArray::fromBase64(carga);
    return QByteArray::fromPercentEncoding(carga);
}

} // namespace

TDocumentoHTML::TDocumentoHTML(QObject *parent)
    : QTextDocument(parent)
{
    // The size is given in points because Escritor falls back on pointSizeF() of this font, which
    // would be -1 for a font set in pixels.
    setDefaultFont(QFont(FamiliaPredeterminada(), TamanoPredeterminado));
    setDocumentMargin(4);
}

QString TDocumentoHTML::AgregarImagen(const QByteArray &datos)
{
    QBuffer buffer;
    buffer.setData(datos);
    QImageReader lector(&buffer);
    QString formato = QString::fromLatin1(lector.format()).toLower();
    // An empty name is the answer for data that cannot be read as a picture; callers test for it.
    if (formato.isEmpty() || !lector.canRead())
        return {};
    if (formato == QLatin1String("jpeg"))
        formato = QStringLiteral("jpg");
    // The name is the first 16 hex digits of the content's SHA-256 plus the format as extension.
    // Equal bytes therefore get the same name and are stored once, however often a picture is
    // pasted or imported.
    const QString nombre = QString::fromLatin1(QCryptographicHash::hash(datos, QCryptographicHash::Sha256).toHex().left(16))
                         + u'.' + formato;
    if (!FImagenes.contains(nombre))
        FImagenes.insert(nombre, {datos, formato});
    return nombre;
}

QString TDocumentoHTML::AgregarArchivo(const QString &archivo)
{
    QFile f(archivo);
    // The size is checked before reading, so an oversized file is not brought into memory. A
    // missing file has size 0 and fails at open instead.
    if (f.size() > MaximoImagen || !f.open(QIODevice::ReadOnly))
        return {};
    return AgregarImagen(f.readAll());
}

const TDocumentoHTML::Imagen *TDocumentoHTML::BuscarImagen(const QString &nombre) const
{
    const auto it = FImagenes.constFind(nombre);
    // The pointer leads into the store itself, so it should be used at once and not kept across a
    // call that adds pictures.
    return it == FImagenes.cend() ? nullptr : &*it;
}

QVariant TDocumentoHTML::loadResource(int type, const QUrl &name)
{
    // Only what the document holds: never a file or an address of the content.
    if (type != QTextDocument::ImageResource)
        return {};
    const Imagen *imagen = BuscarImagen(name.toString());
    if (!imagen)
        return {};
    QImage decodificada;
    if (!decodificada.loadFromData(imagen->datos))
        return {};
    // Caching the decoded picture in the document spares decoding it again when the layout next
    // asks for it.
    addResource(type, name, decodificada);
    return decodificada;
}

QStringList TDocumentoHTML::Importar(const QString &html, const QString &carpetaBase,
                                     const QStringList &carpetasPermitidas)
{
    // From here until ResolverImagenes runs at the end, the picture formats still hold the sources
    // written in the HTML, and loadResource finds none of these unless they are already names in
    // the store.
    setHtml(prepararParaQt(html));

    QTextCursor cursor(this);
    // One edit block makes the corrections a single undo step and defers the layout until they are
    // complete.
    cursor.beginEditBlock();
    // An empty line is written as a lone line break; Qt reads it back as that break.
    QList<int> vacios;
    for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
        if (b.length() == 2 && b.text().at(0) == SeparadorLinea)
            vacios << b.position();
    }
    // Deleting moves the positions behind it, so the list is worked through from the end: with
    // breaks at 10 and 20, removing the one at 20 leaves 10 valid.
    for (auto it = vacios.crbegin(); it != vacios.crend(); ++it) {
        cursor.setPosition(*it);
        cursor.deleteChar();
    }
    // Qt's reader leaves the line that always follows a table empty and starts the next
    // paragraph below it; that paragraph is the table's following line.
    QList<int> trasTabla;
    // The frame tree is walked level by level, so tables nested in the cells of other tables are
    // found too.
    QList<QTextFrame *> marcos{rootFrame()};
    while (!marcos.isEmpty()) {
        QTextFrame *marco = marcos.takeFirst();
        marcos << marco->childFrames();
        if (!qobject_cast<QTextTable *>(marco))
            continue;
        const QTextBlock despues = findBlock(marco->lastPosition() + 1);
        const QTextBlock siguiente = despues.next();
        // The line is dropped only if it is empty and the next block lies in the same frame. When
        // a table is the last thing in a cell, the next block belongs elsewhere, and joining the
        // two would reach across the cell's border.
        if (despues.isValid() && despues.length() == 1 && siguiente.isValid()
            && QTextCursor(despues).currentFrame() == QTextCursor(siguiente).currentFrame())
            trasTabla << despues.position();
    }
    // The walk by levels does not yield document order, which deleting from the end relies on.
    std::sort(trasTabla.begin(), trasTabla.end());
    for (auto it = trasTabla.crbegin(); it != trasTabla.crend(); ++it) {
        cursor.setPosition(*it);
        const QTextBlock siguiente = cursor.block().next();
        // Deleting the end of the empty line joins it with the next paragraph. The formats are
        // copied first, so the joined paragraph keeps those of the text that follows.
        cursor.setBlockFormat(siguiente.blockFormat());
        cursor.setBlockCharFormat(siguiente.charFormat());
        cursor.deleteChar();
    }
    cursor.endEditBlock();
    return ResolverImagenes(carpetaBase, carpetasPermitidas);
}

QStringList TDocumentoHTML::ResolverImagenes(const QString &carpetaBase, const QStringList &carpetasPermitidas)
{
    QStringList rechazadas;
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    // Pictures: by reference to what the document holds.
    struct Referencia
    {
        int posicion;
        QTextImageFormat formato;
    };
    QList<Referencia> imagenes;
    paraCadaImagen(*this, [&](int posicion, const QTextImageFormat &formato) { imagenes.append({posicion, formato}); });
    // Remembers the outcome for each source, refusals included as an empty name, so a picture used
    // five times is read once and a refused one is reported once.
    QHash<QString, QString> resueltas;
    for (const Referencia &r : std::as_const(imagenes)) {
        const QString src = r.formato.name();
        // A picture that already names a stored one needs nothing, so the call can be repeated
        // after each paste.
        if (BuscarImagen(src))
            continue;
        auto hecha = resueltas.constFind(src);
        if (hecha == resueltas.cend()) {
            QString nombre;
            // A one-letter scheme is taken for a drive letter, as in "C:/x.png", and so for a
            // path. A web address fits neither branch: its name stays empty, the source goes into
            // the refused list and the picture keeps its address.
            const QUrl url(src);
            if (src.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
                nombre = AgregarImagen(datosUrl(src));
            } else if (url.scheme().isEmpty() || url.scheme().size() == 1 || url.isLocalFile()) {
                // A relative path, an absolute one, or a file: address.
                const QString ruta = url.isLocalFile() ? url.toLocalFile() : QUrl::fromPercentEncoding(src.toUtf8());
                // A relative path is taken from carpetaBase, while an absolute one is left as it
                // is; both then have to lie in a permitted folder.
                const QString archivo = QDir(carpetaBase).absoluteFilePath(ruta);
                if (dentroDeAlguna(archivo, carpetasPermitidas))
                    nombre = AgregarArchivo(archivo);
            }
            hecha = resueltas.insert(src, nombre);
            if (nombre.isEmpty())
                rechazadas << src;
        }
        if (hecha->isEmpty())
            continue;
        // Just the name changes in the copied format, so size, link and other properties survive.
        QTextImageFormat formato = r.formato;
        formato.setName(*hecha);
        cursor.setPosition(r.posicion);
        // The selection covers the single object character of the picture. Changing its format
        // does not alter the length of the text, so the positions collected earlier stay valid.
        cursor.setPosition(r.posicion + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(formato);
    }
    cursor.endEditBlock();
    return rechazadas;
}

QString TDocumentoHTML::Exportar(const std::function<QString(const QString &)> &rutaImagen) const
{
    // The callback turns a stored name into the source to be written. It is asked again at each
    // occurrence of a picture, so it has to cope with repeated names.
    return Escritor(*this, rutaImagen).documento();
}

QStringList TDocumentoHTML::ImagenesUsadas() const
{
    QStringList usadas;
    paraCadaImagen(*this, [&](int, const QTextImageFormat &formato) {
        const QString nombre = formato.name();
        // The names come in order of first appearance and without duplicates; pictures that are
        // not in the store are left out.
        if (BuscarImagen(nombre) && !usadas.contains(nombre))
            usadas << nombre;
    });
    return usadas;
}

QColor TDocumentoHTML::ColorPagina() const
{
    // The page colour is the background of the root frame. An invalid colour means that none is
    // set, and documento() then writes a body without a style.
    const QBrush fondo = rootFrame()->frameFormat().background();
    return fondo.style() == Qt::NoBrush ? QColor() : fondo.color();
}

void TDocumentoHTML::setColorPagina(const QColor &color)
{
    QTextFrameFormat formato = rootFrame()->frameFormat();
    // The colour is rebuilt from its three components to drop transparency, which the exported
    // form cannot carry. An invalid colour removes the background.
    if (color.isValid())
        formato.setBackground(QColor(color.red(), color.green(), color.blue()));
    else
        formato.clearBackground();
    rootFrame()->setFrameFormat(formato);
}
