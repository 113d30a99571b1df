/*
 * Keeps six switches and the set FPersonas in step under a limit on how many may be on. A click
 * reaches swiPersona1PropertiesChange, which either turns the switch back or updates the set and
 * emits OnChange with the switch as sender. Changes of the whole set silence the frame's own
 * signals while the switches move, then rebuild FPersonas from them and emit OnChange once with
 * the frame as sender.
 */
#include "fPersonas.h"

#include "uInterruptor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const char *const PropiedadPersona = "persona"; // the switch's person number, 1 to 6

// Switch numbers start at 1 and TPersona values at 0, so person 1 becomes TPersona(0) and person 6
// becomes TPersona(5).
TPersona PersonaDe(int numero)
{
    return TPersona(numero - 1);
}

} // namespace

TfraPersonas::TfraPersonas(QWidget *parent)
    : QWidget(parent)
    , grpPersonas(new QGroupBox(QStringLiteral("Personas"), this))
    , lblPersonas(new QLabel(this))
{
    setObjectName(QStringLiteral("fraPersonas"));
    grpPersonas->setObjectName(QStringLiteral("grpPersonas"));
    lblPersonas->setObjectName(QStringLiteral("lblPersonas"));

    auto *rejilla = new QGridLayout(grpPersonas);
    rejilla->setHorizontalSpacing(18);
    for (int n = 1; n <= Total; ++n) {
        auto *swi = new TInterruptor(QStringLiteral("Persona %1").arg(n), grpPersonas);
        swi->setObjectName(QStringLiteral("swiPersona%1").arg(n));
        swi->setProperty(PropiedadPersona, n);
        connect(swi, &QAbstractButton::toggled, this,
                [this, swi](bool encendido) { swiPersona1PropertiesChange(swi, encendido); });
        FInterruptores[n - 1] = swi;
        rejilla->addWidget(swi, (n - 1) % 3, (n - 1) / 3); // two columns of three
    }

    auto *capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->addWidget(grpPersonas);
    capas->addWidget(lblPersonas);
    // FMaximos is 0 until this call, and with 0 every switch turned on would be turned back.
    setMaximos(2);
}

TInterruptor *TfraPersonas::Interruptor(int persona) const
{
    return persona >= 1 && persona <= Total ? FInterruptores[persona - 1] : nullptr;
}

void TfraPersonas::setPersonas(TPersonas personas)
{
    {
        const QSignalBlocker bloqueo(this); // one change of the whole set, raised below
        SeleccionarNinguno();
        int encendidos = 0;
        for (int n = 1; n <= Total; ++n) {
            // Counting here leaves out the persons beyond the limit quietly: with a limit of 2 and
            // persons 1, 3 and 5, switches 1 and 3 go on and 5 is not tried, so it gets no error
            // mark.
            if (personas.contains(PersonaDe(n)) && encendidos < FMaximos) {
                FInterruptores[n - 1]->setChecked(true);
                ++encendidos;
            }
        }
    }
    Actualizar();
    emit OnChange(this);
}

int TfraPersonas::Contador() const
{
    int encendidos = 0;
    for (const TInterruptor *swi : FInterruptores)
        encendidos += swi->isChecked() ? 1 : 0;
    return encendidos;
}

void TfraPersonas::setMaximos(int maximos)
{
    FMaximos = maximos;
    lblPersonas->setText(QStringLiteral("Seleccione un máximo de %1 Personas").arg(maximos));
    lblPersonas->setVisible(maximos < Total);
}

void TfraPersonas::Actualizar()
{
    TPersonas personas;
    for (int n = 1; n <= Total; ++n) {
        if (FInterruptores[n - 1]->isChecked())
            personas.insert(PersonaDe(n));
    }
    FPersonas = personas;
}

void TfraPersonas::Poner(bool encendido, int hasta)
{
    {
        const QSignalBlocker bloqueo(this);
        // Those going off first, so the limit leaves room for those going on.
        for (int n = 1; n <= Total; ++n) {
            if (!encendido || n > hasta)
                FInterruptores[n - 1]->setChecked(false);
        }
        for (int n = 1; encendido && n <= hasta; ++n)
            FInterruptores[n - 1]->setChecked(true);
    }
    // The toggled handler clears the marks only when some switch changes; a mark from an earlier
    // refusal would stay if all of them already stood as wanted.
    LimpiarErrores();
    Actualizar();
    emit OnChange(this);
}

void TfraPersonas::SeleccionarTodos()
{
    // The smaller value keeps the loop in Poner inside the six switches when the limit is higher.
    Poner(true, qMin(FMaximos, Total));
}

void TfraPersonas::SeleccionarNinguno()
{
    Poner(false, 0);
}

void TfraPersonas::swiPersona1PropertiesChange(TInterruptor *swi, bool encendido)
{
    // The switch has changed already; one that breaks the limit goes back to off, so the set
    // never holds more persons than allowed.
    if (encendido && Contador() > FMaximos) {
        {
            // The switch's own signals are blocked so that turning it back does not enter this
            // handler again and emit OnChange for a change that was refused. FPersonas has not
            // been touched yet, so it still matches the switches.
            const QSignalBlocker bloqueo(swi);
            swi->setChecked(false);
        }
        swi->setError(QStringLiteral("Solo se permiten %1 personas seleccionados").arg(FMaximos));
        return;
    }
    LimpiarErrores();
    const TPersona persona = PersonaDe(swi->property(PropiedadPersona).toInt());
    if (encendido)
        FPersonas.insert(persona);
    else
        FPersonas.remove(persona);
    emit OnChange(swi);
}

void TfraPersonas::LimpiarErrores()
{
    for (TInterruptor *swi : FInterruptores)
        swi->setError({});
}
