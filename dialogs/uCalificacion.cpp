/*
 * Draws a star rating and lets mouse and keyboard change it. User input goes through Elegir, which
 * limits the value and emits Cambiado on a real change; setValor only stores and repaints, so code
 * can show a value without a signal.
 */
#include "uCalificacion.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

TCalificacion::TCalificacion(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TCalificacion::setValor(int valor)
{
    FValor = qBound(0, valor, Estrellas);
    update();
}

// Stepping past either end is cut back to the current value and so emits nothing: Right at 5 stays
// at 5.
void TCalificacion::Elegir(int valor)
{
    valor = qBound(0, valor, Estrellas);
    if (valor == FValor)
        return;
    setValor(valor);
    emit Cambiado(FValor);
}

QSize TCalificacion::sizeHint() const
{
    // The 4 is a margin of 2 pixels on each side: 104 x 24 in all.
    return QSize(Lado() * Estrellas + 4, Lado() + 4);
}

void TCalificacion::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    const qreal r = Lado() / 2.0 - 1;
    for (int n = 0; n < Estrellas; ++n) {
        const QPointF centro(2 + Lado() * n + Lado() / 2.0, 2 + Lado() / 2.0);
        QPainterPath estrella;
        // Ten points, 36 degrees apart, alternate between tip and notch. The first is at -90
        // degrees, straight up, as y grows downwards.
        for (int k = 0; k < 10; ++k) {
            const qreal radio = k % 2 == 0 ? r : r * 0.45;
            const qreal angulo = qDegreesToRadians(-90.0 + 36.0 * k);
            const QPointF p = centro + QPointF(radio * qCos(angulo), radio * qSin(angulo));
            k == 0 ? estrella.moveTo(p) : estrella.lineTo(p);
        }
        estrella.closeSubpath();
        pintor.setPen(QColor(170, 130, 20));
        pintor.setBrush(n < FValor ? QColor(250, 190, 30) : QColor(Qt::white));
        pintor.drawPath(estrella);
    }
    if (hasFocus()) {
        pintor.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        pintor.setBrush(Qt::NoBrush);
        pintor.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TCalificacion::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // At x = 45, 43 / 20 + 1 gives star 3. The bounds catch clicks in the margins.
    const int n = qBound(1, int(event->position().x() - 2) / Lado() + 1, Estrellas);
    Elegir(n == FValor ? 0 : n);
}

void TCalificacion::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Up)
        Elegir(FValor + 1);
    else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Down)
        Elegir(FValor - 1);
    else
        QWidget::keyPressEvent(event);
}
