#pragma once

#include <QImage>
#include <QScrollArea>

class QLabel;

// A scrolling picture viewer: the picture at 100 %, or shrunk to fit the viewer.
class TVisorImagen : public QScrollArea
{
    Q_OBJECT
public:
    explicit TVisorImagen(QWidget *parent = nullptr);

    const QImage &Imagen() const { return FImagen; }
    // Replaces the picture and repaints.
    void setImagen(const QImage &imagen);
    bool Ajustar() const { return FAjustar; }
    void setAjustar(bool ajustar);

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    void Repintar();

    QImage FImagen;
    bool FAjustar = false;
    QLabel *FLienzo;
};
