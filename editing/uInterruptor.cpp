/*
 * Paints a checkable button as a sliding switch. QAbstractButton supplies the clicks, keys and
 * checked state, and paintEvent derives the whole picture from that state, the error text and the
 * font. Pista gives the track size to both sizeHint and paintEvent, so the space asked for and the
 * space painted agree.
 */
#include "uInterruptor.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QString TextoSi = QStringLiteral("Si");
const QString TextoNo = QStringLiteral("No");
constexpr int Separacion = 8; // between the track and the caption

} // namespace

TInterruptor::TInterruptor(const QString &caption, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(caption);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TInterruptor::setError(const QString &texto)
{
    // Setting the same reason again costs no repaint.
    if (texto == FError)
        return;
    FError = texto;
    setToolTip(texto);
    update();
}

// Measures the track from the font, using the wider of the two words so that toggling never
// changes its size. With a font height of 16 and a widest word of 18, the track is 24 high and 18
// + 24 + 14 = 56 wide.
QSize TInterruptor::Pista() const
{
    const QFontMetrics fm = fontMetrics();
    const int alto = fm.height() + 8;
    const int textoMasAncho = qMax(fm.horizontalAdvance(TextoSi), fm.horizontalAdvance(TextoNo));
    return {textoMasAncho + alto + 14, alto};
}

QSize TInterruptor::sizeHint() const
{
    const QSize pista = Pista();
    // Room for the error mark after the caption, so showing it moves nothing.
    const int marca = fontMetrics().height() + 6;
    // The width ends exactly where the error mark does: the track's 2 pixel offset is made up by
    // the disc being 2 smaller than the font height. The extra 4 of height leave 2 pixels above
    // and below for the focus outline.
    return {pista.width() + Separacion + fontMetrics().horizontalAdvance(text()) + marca, pista.height() + 4};
}

void TInterruptor::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSize tam = Pista();
    const QRectF pista(2, (height() - tam.height()) / 2.0, tam.width(), tam.height());
    const qreal radio = pista.height() / 2;
    const bool activo = isEnabled();

    const QColor encendido = activo ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    const QColor apagado = activo ? QColor(0xbd, 0xbd, 0xbd) : palette().color(QPalette::Midlight);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? encendido : apagado);
    p.drawRoundedRect(pista, radio, radio);

    // The knob sits on the side away from the text.
    const qreal margen = 3;
    const qreal diametro = pista.height() - 2 * margen;
    const qreal xPerilla = isChecked() ? pista.right() - margen - diametro : pista.left() + margen;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(xPerilla, pista.top() + margen, diametro, diametro));

    // The word gets the part of the track the knob leaves free. For a track 56 by 24 the knob is
    // 18 across, and the free part is 26 wide in either state, 8 more than the widest word.
    QRectF zonaTexto = pista.adjusted(margen + 4, 0, -(margen + 4), 0);
    if (isChecked())
        zonaTexto.setRight(xPerilla - 2);
    else
        zonaTexto.setLeft(xPerilla + diametro + 2);
    p.setPen(isChecked() ? palette().color(QPalette::HighlightedText) : QColor(0x42, 0x42, 0x42));
    p.drawText(zonaTexto, Qt::AlignCenter, isChecked() ? TextoSi : TextoNo);

    // The error outline lies 1 pixel outside the track and the focus outline 2 pixels outside, so
    // both can show at once.
    if (!FError.isEmpty()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xd3, 0x2f, 0x2f), 2));
        p.drawRoundedRect(pista.adjusted(-1, -1, 1, 1), radio + 1, radio + 1);
    }
    if (hasFocus()) {
        QPen foco(palette().color(QPalette::Highlight), 1, Qt::DotLine);
        p.setPen(foco);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(pista.adjusted(-2, -2, 2, 2), radio + 2, radio + 2);
    }

    // QRectF::right() is left plus width, so the caption starts exactly Separacion after the
    // track.
    const QRectF zonaCaption(pista.right() + Separacion, 0, width() - pista.right() - Separacion, height());
    p.setPen(activo ? palette().color(QPalette::WindowText) : palette().color(QPalette::Mid));
    p.drawText(zonaCaption, Qt::AlignVCenter | Qt::AlignLeft, text());
    if (!FError.isEmpty()) {
        // The error mark: a small red disc with "!" after the caption.
        const qreal d = fontMetrics().height() - 2;
        const QRectF marca(zonaCaption.left() + fontMetrics().horizontalAdvance(text()) + 6, (height() - d) / 2, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd3, 0x2f, 0x2f));
        p.drawEllipse(marca);
        p.setPen(Qt::white);
        p.drawText(marca, Qt::AlignCenter, QStringLiteral("!"));
    }
}
