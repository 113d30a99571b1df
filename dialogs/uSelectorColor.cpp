/*
 * Keeps each colour as an item whose icon is the swatch and whose data is the decimal text, so
 * reading, finding and storing all work on that text. Items come from Agregar, called for the
 * fixed list at construction and later by setValor for a colour not yet listed.
 */
#include "uSelectorColor.h"

#include <QPainter>
#include <QPixmap>

namespace {

QColor desdeColorRef(quint32 valor)
{
    return QColor(int(valor & 0xFF), int((valor >> 8) & 0xFF), int((valor >> 16) & 0xFF));
}

} // namespace

TSelectorColor::TSelectorColor(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    setIconSize(QSize(48, 14));
    // Black, maroon, green, olive, navy, purple, teal, grey, silver, red, lime, yellow, blue,
    // fuchsia, aqua, white: the desktop's standard colours.
    for (const quint32 valor : {0x000000u, 0x000080u, 0x008000u, 0x008080u, 0x800000u, 0x800080u, 0x808000u,
                                0x808080u, 0xC0C0C0u, 0x0000FFu, 0x00FF00u, 0x00FFFFu, 0xFF0000u, 0xFF00FFu,
                                0xFFFF00u, 0xFFFFFFu})
        Agregar(desdeColorRef(valor));
    setCurrentIndex(-1);
    // The activated signal comes from a user's pick only, so setValor does not emit Elegido.
    connect(this, &QComboBox::activated, this, [this](int i) { emit Elegido(itemData(i).toString()); });
}

void TSelectorColor::Agregar(const QColor &color)
{
    QPixmap muestra(iconSize());
    muestra.fill(color);
    QPainter pintor(&muestra);
    pintor.setPen(Qt::darkGray);
    // The outline reaches one pixel past its rectangle, so the 48 by 14 swatch needs 47 by 13.
    pintor.drawRect(muestra.rect().adjusted(0, 0, -1, -1));
    pintor.end();
    addItem(QIcon(muestra), QString(), Texto(color));
}

QString TSelectorColor::Texto(const QColor &color)
{
    const quint32 valor = quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
    return QString::number(valor);
}

QColor TSelectorColor::Color(const QString &texto)
{
    bool ok = false;
    const qint64 valor = texto.trimmed().toLongLong(&ok);
    // Both ends are valid: 0 is black and 16777215 is white.
    if (!ok || valor < 0 || valor > 0xFFFFFF)
        return {};
    return desdeColorRef(quint32(valor));
}

QString TSelectorColor::Valor() const
{
    return currentIndex() < 0 ? QString() : currentData().toString();
}

void TSelectorColor::setValor(const QString &texto)
{
    const QColor color = Color(texto);
    if (!color.isValid()) {
        setCurrentIndex(-1);
        return;
    }
    // Going through Color and Texto normalises the text, so " 0255 " finds the item "255".
    int i = findData(Texto(color));
    if (i < 0) {
        Agregar(color);
        i = count() - 1;
    }
    setCurrentIndex(i);
}
