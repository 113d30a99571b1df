/*
 * Shows a picture in a label inside a scroll area, at full size or shrunk to the viewport. A new
 * picture, a change of mode and, while fitting, a resize all lead to Repintar, which works from
 * the stored original, so repeated resizing does not degrade it.
 */
#include "uVisorImagen.h"

#include <QLabel>
#include <QPixmap>

TVisorImagen::TVisorImagen(QWidget *parent)
    : QScrollArea(parent)
    , FLienzo(new QLabel)
{
    FLienzo->setAlignment(Qt::AlignCenter);
    FLienzo->setBackgroundRole(QPalette::Base);
    setBackgroundRole(QPalette::Base);
    setAlignment(Qt::AlignCenter);
    setWidget(FLienzo);
    setWidgetResizable(true);
}

void TVisorImagen::setImagen(const QImage &imagen)
{
    FImagen = imagen;
    Repintar();
}

void TVisorImagen::setAjustar(bool ajustar)
{
    FAjustar = ajustar;
    Repintar();
}

void TVisorImagen::resizeEvent(QResizeEvent *evento)
{
    QScrollArea::resizeEvent(evento);
    if (FAjustar)
        Repintar();
}

void TVisorImagen::Repintar()
{
    if (FImagen.isNull()) {
        FLienzo->clear();
        return;
    }
    const QSize lugar = viewport()->size();
    // Fitting never enlarges: in a 400x300 viewport an 800x400 picture becomes 400x200, while a
    // 200x100 one keeps its size.
    const bool encoger = FAjustar && (FImagen.width() > lugar.width() || FImagen.height() > lugar.height());
    const QImage vista = encoger ? FImagen.scaled(lugar, Qt::KeepAspectRatio, Qt::SmoothTransformation) : FImagen;
    FLienzo->setPixmap(QPixmap::fromImage(vista));
    // At 100 % the picture may need scrolling; fitted it never does.
    FLienzo->setMinimumSize(FAjustar ? QSize(0, 0) : FImagen.size());
}
