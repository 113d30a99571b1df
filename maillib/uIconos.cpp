/*
 * Draws each icon with QPainter on a transparent square pixmap; every measure is a fraction of the
 * side, so the same strokes serve at other sizes.
 */
#include "uIconos.h"

#include <QPainter>
#include <QPixmap>

namespace Iconos {

QIcon Icono(Figura figura, int lado)
{
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // Strokes keep a fifth of the side free at the edges, which leaves room for the round caps: at
    // 16 the margin is 3.2, and a cap reaches about 1.1 past the end of its line.
    const qreal m = lado / 5.0;
    const qreal c = lado / 2.0;
    switch (figura) {
    case Figura::Agregar:
        g.setPen(QPen(QColor(39, 174, 96), lado / 7.0, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(c, m), QPointF(c, lado - m));
        g.drawLine(QPointF(m, c), QPointF(lado - m, c));
        break;
    case Figura::Quitar:
        g.setPen(QPen(QColor(192, 57, 43), lado / 7.0, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(m, c), QPointF(lado - m, c));
        break;
    case Figura::QuitarTodos:
        g.setPen(QPen(QColor(192, 57, 43), lado / 7.0, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(m, m), QPointF(lado - m, lado - m));
        g.drawLine(QPointF(lado - m, m), QPointF(m, lado - m));
        break;
    case Figura::Sobre: {
        const QRectF r(lado * 0.08, lado * 0.22, lado * 0.84, lado * 0.56);
        g.setPen(QPen(QColor(41, 128, 185), lado / 16.0));
        g.setBrush(Qt::white);
        g.drawRect(r);
        // Both flap lines end just below the middle of the envelope: at 16 the center is at 8 and
        // the tip at 8.8.
        g.drawLine(r.topLeft(), QPointF(r.center().x(), r.center().y() + lado * 0.05));
        g.drawLine(r.topRight(), QPointF(r.center().x(), r.center().y() + lado * 0.05));
        break;
    }
    }
    return QIcon(p);
}

} // namespace Iconos
