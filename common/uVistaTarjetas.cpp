#include "uVistaTarjetas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {
constexpr int Margen = 6;  // around each card, inside the view
constexpr int Relleno = 4; // between a line's text and its edges
constexpr int Borde = 2;
const QColor ColorClaro(0xED, 0xF9, 0xF7); // card borders and every second line
const QColor ColorSeleccion(0x16, 0xA0, 0x85);
const QColor ColorTitulo(Qt::gray);

QRect rectTarjeta(const QStyleOptionViewItem &option)
{
    return option.rect.adjusted(Margen, Margen, -Margen, 0);
}
} // namespace

TTarjetaDelegate::TTarjetaDelegate(QList<Fila> filas, QObject *parent)
    : QStyledItemDelegate(parent)
    , FFilas(std::move(filas))
{
}

QFont TTarjetaDelegate::Fuente(const QStyleOptionViewItem &option, const Fila &fila) const
{
    return fila.grande ? FFuenteGrande : option.font;
}

int TTarjetaDelegate::AltoFila(const QStyleOptionViewItem &option, const Fila &fila) const
{
    return QFontMetrics(Fuente(option, fila)).height() + 2 * Relleno;
}

int TTarjetaDelegate::AnchoTitulos(const QStyleOptionViewItem &option) const
{
    int ancho = 0;
    for (const Fila &fila : FFilas) {
        if (!fila.titulo.isEmpty())
            ancho = std::max(ancho, option.fontMetrics.horizontalAdvance(fila.titulo));
    }
    return ancho > 0 ? ancho + 4 * Relleno : 0;
}

QString TTarjetaDelegate::Texto(const QModelIndex &index, const Fila &fila)
{
    return index.siblingAtColumn(fila.columna).data(Qt::DisplayRole).toString();
}

QList<TTarjetaDelegate::Linea> TTarjetaDelegate::Lineas(const QStyleOptionViewItem &option) const
{
    const QRect tarjeta = rectTarjeta(option);
    const QRect dentro = tarjeta.adjusted(Borde, Borde, -Borde, -Borde);
    const int anchoTitulos = AnchoTitulos(option);
    QList<Linea> lineas;
    int y = dentro.top();
    for (const Fila &fila : FFilas) {
        const int alto = AltoFila(option, fila);
        Linea linea;
        const int x = fila.titulo.isEmpty() ? dentro.left() : dentro.left() + anchoTitulos;
        if (!fila.titulo.isEmpty())
            linea.titulo = QRect(dentro.left(), y, anchoTitulos, alto);
        linea.valor = QRect(x, y, dentro.right() + 1 - x, alto);
        lineas << linea;
        y += alto;
    }
    return lineas;
}

QSize TTarjetaDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    int alto = Margen + 2 * Borde;
    for (const Fila &fila : FFilas)
        alto += AltoFila(option, fila);
    // As wide as the view, so there is one column of cards.
    const auto *vista = qobject_cast<const QAbstractItemView *>(option.widget);
    const int ancho = vista ? vista->viewport()->width() : 240;
    return {std::max(ancho, 4 * Margen), alto};
}

void TTarjetaDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool seleccionada = option.state & QStyle::State_Selected;
    const QRect tarjeta = rectTarjeta(option);

    painter->save();
    painter->fillRect(tarjeta, ColorClaro);
    painter->fillRect(tarjeta.adjusted(Borde, Borde, -Borde, -Borde), Qt::white);
    const QList<Linea> lineas = Lineas(option);
    for (int i = 0; i < FFilas.size(); ++i) {
        const Fila &fila = FFilas.at(i);
        const Linea &linea = lineas.at(i);
        if (seleccionada)
            painter->fillRect(linea.valor, ColorSeleccion);
        else if (i % 2 == 1) // the second, fourth... lines
            painter->fillRect(linea.valor, ColorClaro);
        if (!fila.titulo.isEmpty()) {
            painter->setFont(option.font);
            painter->setPen(ColorTitulo);
            painter->drawText(linea.titulo.adjusted(2 * Relleno, 0, -Relleno, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              fila.titulo);
        }
        QRect texto = linea.valor.adjusted(2 * Relleno, 0, -2 * Relleno, 0);
        if (fila.casilla)
            texto.setLeft(PintarCasilla(painter, option, index.siblingAtColumn(fila.columna), texto));
        const QFont fuente = Fuente(option, fila);
        painter->setFont(fuente);
        painter->setPen(seleccionada ? QColor(Qt::white) : option.palette.color(QPalette::Text));
        painter->drawText(texto, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(fuente).elidedText(Texto(index, fila), Qt::ElideRight, texto.width()));
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(ColorSeleccion, 1, Qt::DotLine));
        painter->drawRect(tarjeta.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

int TTarjetaDelegate::PintarCasilla(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                    const QRect &linea)
{
    const QStyle *estilo = option.widget ? option.widget->style() : QApplication::style();
    const int lado = estilo->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    QStyleOptionViewItem casilla(option);
    casilla.rect = QRect(linea.left(), linea.top() + (linea.height() - lado) / 2, lado, lado);
    casilla.state &= ~(QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    const bool marcada = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    casilla.state |= marcada ? QStyle::State_On : QStyle::State_Off;
    estilo->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &casilla, painter, option.widget);
    return casilla.rect.right() + 1 + Relleno;
}

bool TTarjetaDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QList<Linea> lineas = Lineas(option);
    for (int i = 0; i < FFilas.size(); ++i) {
        if (!lineas.at(i).valor.contains(event->pos()))
            continue;
        const QString texto = Texto(index, FFilas.at(i));
        const int ancho = lineas.at(i).valor.width() - 4 * Relleno;
        if (QFontMetrics(Fuente(option, FFilas.at(i))).horizontalAdvance(texto) > ancho) {
            QToolTip::showText(event->globalPos(), texto, view);
            return true;
        }
    }
    QToolTip::hideText();
    return true;
}

TVistaTarjetas::TVistaTarjetas(QWidget *parent)
    : QListView(parent)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
}

void TVistaTarjetas::setTextoVacio(const QString &texto)
{
    FTextoVacio = texto;
    viewport()->update();
}

void TVistaTarjetas::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (model() && model()->rowCount(rootIndex()) > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     FTextoVacio);
}

void TVistaTarjetas::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // The cards follow the width of the view.
    scheduleDelayedItemsLayout();
}
