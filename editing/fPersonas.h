#pragma once

#include "Velora01Tipos.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class TInterruptor;

// Six switches, one per contact person of a company record, with at most Maximos of them on.
// Switching one on beyond the limit is refused: it stays off and carries an error mark with
// the reason. Personas, Contador and Seleccionados always follow the switches.
class TfraPersonas : public QWidget
{
    Q_OBJECT
public:
    explicit TfraPersonas(QWidget *parent = nullptr);

    // The persons with a switch, and their bits in Personas (0 to 5).
    static constexpr int Total = 6;
    static constexpr quint8 BitsConInterruptor = (1u << Total) - 1;

    // The switches that are on (bits 0 to 5).
    TPersonas Personas() const { return FPersonas; }
    // Switches person k on when bit k-1 is set, in ascending order while the limit allows;
    // the rest stay off. Bits 6 and 7 have no switch. Set Maximos first.
    void setPersonas(TPersonas personas);
    // Number of switches on.
    int Contador() const;
    // At least one switch on.
    bool Seleccionados() const { return Contador() > 0; }
    int Maximos() const { return FMaximos; }
    // Also the label "Seleccione un máximo de N Personas", shown only below 6. Switches
    // already on stay on.
    void setMaximos(int maximos);

    // Rebuilds Personas from the switches.
    void Actualizar();
    // All switches on (as many as the limit allows, in order) / all off; then OnChange(this).
    void SeleccionarTodos();
    void SeleccionarNinguno();

    // Switch of person 1 to 6.
    TInterruptor *Interruptor(int persona) const;

signals:
    // After a switch (sender: the switch) or the whole set (sender: the frame) changed.
    void OnChange(QObject *sender);

private:
    void swiPersona1PropertiesChange(TInterruptor *swi, bool encendido);
    void Poner(bool encendido, int hasta);
    void LimpiarErrores();

    QGroupBox *grpPersonas;
    std::array<TInterruptor *, Total> FInterruptores{};
    QLabel *lblPersonas;
    TPersonas FPersonas;
    int FMaximos = 0;
};
