#pragma once

#include "uVentanaHerramienta.h"

class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
class TfrmInsertarImagen;

// Tool window of the picture dialog that resizes its picture: 25, 50 or 75 %, any percentage,
// or a width and height with an optional aspect lock, optionally changing the colour format.
// Every try starts from the dialog's undo copy, so tries replace each other. Frees itself when
// closed, and the dialog then refreshes its information line.
class TfrmImagenRedimensionar : public TVentanaHerramienta
{
    Q_OBJECT
public:
    explicit TfrmImagenRedimensionar(TfrmInsertarImagen *owner);

    void setAncho(qint64 ancho);
    void setAlto(qint64 alto);
    // Ancho and Alto at once, with a single information line.
    void setMedidas(qint64 ancho, qint64 alto);
    // The dialog's picture as its own writer writes it, in KB.
    double Tamano() const;
    // The undo copy resized into the dialog's picture.
    void CambiarTamano(int ancho, int alto);

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void btn25Click(int tag);
    void sedTamanoPropertiesChange(int porcentaje);
    void sedAnchoPropertiesChange(int ancho);
    void btnIgualesClick();
    void btnCambiarClick();
    void btnDeshacerClick();
    void ActualizarInfo();

    TfrmInsertarImagen *FDialogo;
    qint64 FAlto = 0;
    qint64 FAncho = 0;

    QLabel *lblInfo;
    QToolButton *btnDeshacer;
    QSpinBox *sedTamano;
    QSpinBox *sedAncho;
    QSpinBox *sedAlto;
    QComboBox *cmbFormato;
    QToolButton *btnIguales;
    QToolButton *btnCambiar;
};
