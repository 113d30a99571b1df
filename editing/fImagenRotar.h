#pragma once

#include "uVentanaHerramienta.h"

class QSpinBox;
class TfrmInsertarImagen;

// Tool window of the picture dialog that rotates its picture by a free angle. Every try
// starts from the dialog's undo copy, so tries replace each other. Frees itself when closed.
class TfrmImagenRotar : public TVentanaHerramienta
{
    Q_OBJECT
public:
    explicit TfrmImagenRotar(TfrmInsertarImagen *owner);

private:
    void btnRotarClick();

    TfrmInsertarImagen *FDialogo;
    QSpinBox *sedRotacion;
};
