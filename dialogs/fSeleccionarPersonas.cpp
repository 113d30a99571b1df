/*
 * Lets the user pick contact persons in an embedded frame and hands back the set. The caller sets
 * the limit, then the current choice, runs the dialog and reads PersonaSeleccionados. That member
 * holds the caller's set until "Aceptar" merges the switches into it, so cancelling leaves it
 * unchanged. The frame's OnChange keeps the caption of the all-or-none button in step.
 */
#include "fSeleccionarPersonas.h"

#include "fPersonas.h"
#include "uFuncionesXE.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These captions are also the button's state: btnSeleccionarClick compares the text to choose its
// action.
const QString Todos = QStringLiteral("Todos");
const QString Ninguno = QStringLiteral("Ninguno");

} // namespace

TfrmSeleccionarPersonas::TfrmSeleccionarPersonas(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , FfraPersonas(new TfraPersonas(this))
    , btnSeleccionar(new QPushButton(Todos, this))
    , btnAceptar(new QPushButton(QStringLiteral("Aceptar"), this))
    , btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("frmSeleccionarPersonas"));
    setWindowTitle(QStringLiteral("Seleccionar personas"));
    FondoBlanco(this);
    btnSeleccionar->setObjectName(QStringLiteral("btnSeleccionar"));
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnAceptar->setDefault(true);
    // Without this, a focused button would take over Enter from "Aceptar".
    btnSeleccionar->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);

    connect(FfraPersonas, &TfraPersonas::OnChange, this, &TfrmSeleccionarPersonas::ActualizarSeleccionar);
    connect(btnSeleccionar, &QPushButton::clicked, this, &TfrmSeleccionarPersonas::btnSeleccionarClick);
    connect(btnAceptar, &QPushButton::clicked, this, &TfrmSeleccionarPersonas::btnAceptarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botones = new QHBoxLayout;
    botones->addWidget(btnSeleccionar);
    botones->addStretch(1);
    botones->addWidget(btnAceptar);
    botones->addWidget(btnCancelar);
    auto *todo = new QVBoxLayout(this);
    todo->addWidget(FfraPersonas);
    todo->addLayout(botones);
    todo->setSizeConstraint(QLayout::SetFixedSize);
    // Applies the frame's starting limit here too, so that the button's visibility matches it from
    // the outset.
    setMaximos(FfraPersonas->Maximos());
}

void TfrmSeleccionarPersonas::setMaximos(int maximos)
{
    FfraPersonas->setMaximos(maximos);
    btnSeleccionar->setVisible(maximos == TfraPersonas::Total);
}

void TfrmSeleccionarPersonas::setPersonaSeleccionados(const TPersonaSeleccionados &personas)
{
    // The whole set is kept, not just what the frame shows, because btnAceptarClick needs the bits
    // that have no switch.
    FPersonaSeleccionados.Assign(personas);
    // Opens on the caller's choice, so "Aceptar" without changes keeps it.
    FfraPersonas->setPersonas(personas.Personas());
}

void TfrmSeleccionarPersonas::ActualizarSeleccionar()
{
    btnSeleccionar->setText(FfraPersonas->Contador() == TfraPersonas::Total ? Ninguno : Todos);
}

void TfrmSeleccionarPersonas::btnSeleccionarClick()
{
    if (btnSeleccionar->text() == Todos)
        FfraPersonas->SeleccionarTodos();
    else
        FfraPersonas->SeleccionarNinguno();
}

void TfrmSeleccionarPersonas::btnAceptarClick()
{
    // Bits 6 and 7 have no switch: they go back as they came.
    const quint8 sinInterruptor = FPersonaSeleccionados.Personas().toByte() & ~TfraPersonas::BitsConInterruptor;
    // With 0x41 received and only bit 1 switched on, 0x40 is kept and 0x02 added, giving 0x42. The
    // cast is needed because the bit operators yield an int.
    FPersonaSeleccionados.Assign(TPersonas(quint8(sinInterruptor | FfraPersonas->Personas().toByte())));
    accept();
}
