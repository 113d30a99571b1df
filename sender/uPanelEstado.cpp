/*
 * Paints an optional icon and, to its right, one line of text cut to the room left. New text and
 * resizing both work out the tooltip again, since either can change whether the text is cut. A
 * left double click goes out as the dobleClic signal.
 */
#include "uPanelEstado.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int Margen = 3;
constexpr int LadoIcono = 16;
} // namespace

TPanelEstado::TPanelEstado(const QIcon &icono, QWidget *parent)
    : QWidget(parent)
    , FIcono(icono)
    , FColor(palette().color(QPalette::WindowText))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TPanelEstado::setTexto(const QString &texto)
{
    FTexto = texto;
    ActualizarSugerencia();
    update();
}

void TPanelEstado::setColor(const QColor &color)
{
    FColor = color;
    update();
}

QRect TPanelEstado::AreaTexto() const
{
    // With an icon the text starts at 3 + 16 + 3 = 22 pixels, otherwise at 3. AnchoPara counts the
    // same space, so the two must change together.
    const int izquierda = FIcono.isNull() ? Margen : 2 * Margen + LadoIcono;
    return rect().adjusted(izquierda, 0, -Margen, 0);
}

int TPanelEstado::AnchoPara(const QString &texto) const
{
    // A text 100 pixels wide beside an icon asks for 22 + 100 + 3 + 2 = 127, which gives AreaTexto
    // 102, two to spare.
    return (FIcono.isNull() ? Margen : 2 * Margen + LadoIcono) + fontMetrics().horizontalAdvance(texto) + Margen + 2;
}

QSize TPanelEstado::sizeHint() const
{
    return {AnchoPara(FTexto), std::max(fontMetrics().height(), LadoIcono) + 2 * Margen};
}

void TPanelEstado::ActualizarSugerencia()
{
    const bool cortado = fontMetrics().horizontalAdvance(FTexto) > AreaTexto().width();
    setToolTip(cortado ? FTexto : QString());
}

void TPanelEstado::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    if (!FIcono.isNull()) {
        const QRect icono(Margen, (height() - LadoIcono) / 2, LadoIcono, LadoIcono);
        FIcono.paint(&pintor, icono);
    }
    const QRect area = AreaTexto();
    pintor.setPen(FColor);
    pintor.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                    fontMetrics().elidedText(FTexto, Qt::ElideRight, area.width()));
}

void TPanelEstado::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ActualizarSugerencia();
}

void TPanelEstado::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit dobleClic();
    QWidget::mouseDoubleClickEvent(event);
}
