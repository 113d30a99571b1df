/*
 * Builds a small window with an angle box and a button, and on each click passes the angle in
 * whole degrees to the picture dialog, which does the turning.
 */
#include "fImagenRotar.h"

#include "fInsertarImagen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TfrmImagenRotar::TfrmImagenRotar(TfrmInsertarImagen *owner)
    : TVentanaHerramienta(owner, false)
    , FDialogo(owner)
    , sedRotacion(new QSpinBox(this))
{
    setObjectName(QStringLiteral("frmImagenRotar"));
    setWindowTitle(QStringLiteral("Rotación manual"));
    sedRotacion->setObjectName(QStringLiteral("sedRotacion"));
    sedRotacion->setRange(0, 360);
    auto *btnRotar = new QPushButton(QStringLiteral("Rotar"), this);
    btnRotar->setObjectName(QStringLiteral("btnRotar"));
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(8, 6, 8, 6);
    fila->addWidget(new QLabel(QStringLiteral("Rotar"), this));
    fila->addWidget(sedRotacion, 1);
    fila->addWidget(btnRotar);
    resize(214, 42);
    connect(btnRotar, &QPushButton::clicked, this, &TfrmImagenRotar::btnRotarClick);
}

void TfrmImagenRotar::btnRotarClick()
{
    // Tries do not add up: 30 and then 45 leaves the picture turned by 45, not 75.
    FDialogo->Rotar(sedRotacion->value());
}
