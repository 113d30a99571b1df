#pragma once

#include <QColor>
#include <QComboBox>
#include <QString>

// A pick-only list of the sixteen standard colours shown as swatches without names. A colour
// is stored as text the way the host's colour lists store it: the decimal number of the
// Windows colour value, red in the low byte (red is "255", blue "16711680").
class TSelectorColor : public QComboBox
{
    Q_OBJECT
public:
    explicit TSelectorColor(QWidget *parent = nullptr);

    static QString Texto(const QColor &color);
    // An invalid colour for a text that is not such a number.
    static QColor Color(const QString &texto);

    // The stored text of the colour shown; empty when none is.
    QString Valor() const;
    // Shows the colour of a stored text; one not in the list is added, an unreadable one
    // shows nothing.
    void setValor(const QString &texto);

signals:
    // The user picked a colour.
    void Elegido(const QString &texto);

private:
    void Agregar(const QColor &color);
};
