#pragma once

#include "Velora01Tipos.h"

#include <QDialog>

class QPushButton;
class TfraPersonas;

// Switches contact persons on and off, at most Maximos of them.
class TfrmSeleccionarPersonas : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSeleccionarPersonas(QWidget *parent = nullptr);

    // Also the frame's limit; "Todos"/"Ninguno" is offered only for exactly 6.
    void setMaximos(int maximos);
    // What "Aceptar" took from the switches.
    const TPersonaSeleccionados &PersonaSeleccionados() const { return FPersonaSeleccionados; }
    // Takes the set given and switches its persons on (as many as Maximos allows, in order):
    // set Maximos first.
    void setPersonaSeleccionados(const TPersonaSeleccionados &personas);

private:
    void ActualizarSeleccionar();
    void btnSeleccionarClick();
    void btnAceptarClick();

    TfraPersonas *FfraPersonas;
    QPushButton *btnSeleccionar;
    QPushButton *btnAceptar;
    QPushButton *btnCancelar;
    TPersonaSeleccionados FPersonaSeleccionados;
};
