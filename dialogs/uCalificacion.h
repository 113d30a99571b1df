#pragma once

#include <QWidget>

// A row of five stars; a click on star n rates n, a click on the star already rated clears
// the rating. Arrow keys move the rating one star.
class TCalificacion : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Estrellas = 5;

    explicit TCalificacion(QWidget *parent = nullptr);

    int Valor() const { return FValor; }
    void setValor(int valor);

    QSize sizeHint() const override;

signals:
    // The user changed the rating.
    void Cambiado(int valor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Elegir(int valor);
    int Lado() const { return 20; }

    int FValor = 0;
};
