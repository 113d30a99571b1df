#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

// One panel of a status bar: a small picture and a text in a colour of its own. A text too
// long for the panel ends in an ellipsis and shows whole as the panel's tooltip.
class TPanelEstado : public QWidget
{
    Q_OBJECT
public:
    explicit TPanelEstado(const QIcon &icono, QWidget *parent = nullptr);

    QString Texto() const { return FTexto; }
    void setTexto(const QString &texto);
    QColor Color() const { return FColor; }
    void setColor(const QColor &color);
    // The width that shows the picture and `texto` whole.
    int AnchoPara(const QString &texto) const;

    QSize sizeHint() const override;

signals:
    void dobleClic();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QRect AreaTexto() const;
    void ActualizarSugerencia();

    QIcon FIcono;
    QString FTexto;
    QColor FColor;
};
