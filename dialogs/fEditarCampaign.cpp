/*
 * Lets the user choose one campaign name, from the listed files or typed, together with the
 * persons who receive it. The constructor reads the file list once, so the store must be loaded
 * before the dialog is built. Two radio buttons decide which input is live, and changes in the
 * name, the selection or the persons go to ActualizarGuardar, which enables the save button.
 * Nothing is written here: after a positive close the caller reads NombreCampaign() and the
 * persons frame.
 */
#include "fEditarCampaign.h"

#include "dVelora01.h"
#include "fPersonas.h"
#include "uCampaigns.h"
#include "uFuncionesXE.h"
#include "uMyMessage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString NombreIncorrecto =
    QStringLiteral("Nombre incorrecto para la campaña, no use caracteres especiales (ej: *?/\\)");

} // namespace

TfrmEditarCampaign::TfrmEditarCampaign(TdmVelora01 &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , FDm(dm)
    , rbtActuales(new QRadioButton(this))
    , lvwCamapigns(new QListWidget(this))
    , rbtNueva(new QRadioButton(QStringLiteral("Nueva camapaña"), this))
    , lblNombre(new QLabel(QStringLiteral("Nombre:"), this))
    , txtCampaign(new QLineEdit(this))
    , FfraPersonas(new TfraPersonas(this))
    , btnGuardar(new QPushButton(QStringLiteral("Guardar"), this))
    , btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("frmEditarCampaign"));
    setWindowTitle(QStringLiteral("Editar Campaña"));
    FondoBlanco(this);
    setSizeGripEnabled(true);
    rbtActuales->setObjectName(QStringLiteral("rbtActuales"));
    lvwCamapigns->setObjectName(QStringLiteral("lvwCamapigns"));
    rbtNueva->setObjectName(QStringLiteral("rbtNueva"));
    txtCampaign->setObjectName(QStringLiteral("txtCampaign"));
    btnGuardar->setObjectName(QStringLiteral("btnGuardar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    lblNombre->setBuddy(txtCampaign);
    auto *grupo = new QButtonGroup(this);
    grupo->addButton(rbtActuales);
    grupo->addButton(rbtNueva);

    lvwCamapigns->setViewMode(QListView::IconMode);
    lvwCamapigns->setIconSize(QSize(48, 48));
    // A cell of 120 by 84 pixels around a 48-pixel icon leaves about 36 pixels of height for the
    // wrapped name.
    lvwCamapigns->setGridSize(QSize(120, 84));
    lvwCamapigns->setResizeMode(QListView::Adjust);
    // Icon mode lets the user drag items about by default; Static keeps them in the order in which
    // they were added.
    lvwCamapigns->setMovement(QListView::Static);
    lvwCamapigns->setWordWrap(true);
    lvwCamapigns->setSelectionMode(QAbstractItemView::SingleSelection);
    // Both inputs start disabled, because no radio button is checked yet when there are campaigns
    // to choose from. rbtActualesClick enables one of them after the choice.
    lvwCamapigns->setEnabled(false);
    txtCampaign->setEnabled(false);
    btnGuardar->setEnabled(false);
    // Without this, Enter in the name box could press one of the buttons.
    btnGuardar->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);

    // The campaigns the export listed, in the store's order; the full path rides along.
    const QStringList &archivos = FDm.Campaigns()->Archivos();
    const QIcon icono = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString &archivo : archivos) {
        // completeBaseName() cuts at the last dot only, so "Feria.v2.dat" is listed as "Feria.v2".
        // Passing the list to the constructor adds the item and makes the list its owner.
        auto *item = new QListWidgetItem(icono, QFileInfo(archivo).completeBaseName(), lvwCamapigns);
        item->setData(Qt::UserRole, archivo);
        item->setToolTip(archivo);
    }
    rbtActuales->setEnabled(!archivos.isEmpty());
    rbtActuales->setText(archivos.isEmpty() ? QStringLiteral("Campañas actuales: ninguna")
                                            : QStringLiteral("Campañas actuales: %1").arg(archivos.size()));
    if (archivos.isEmpty()) {
        // With no campaigns, a new one is the only choice. setChecked() does not emit clicked, and
        // the connections are made further down, so the slot is called by hand to enable the name
        // box.
        rbtNueva->setChecked(true);
        rbtActualesClick();
    }

    // clicked comes once for each choice, while toggled would come from both buttons of the pair.
    // One slot serves both because it reads the state of each button.
    connect(rbtActuales, &QRadioButton::clicked, this, &TfrmEditarCampaign::rbtActualesClick);
    connect(rbtNueva, &QRadioButton::clicked, this, &TfrmEditarCampaign::rbtActualesClick);
    // Choosing a new campaign means naming it. Queued: an arrow key that chooses the button
    // focuses it after its click.
    connect(rbtNueva, &QRadioButton::clicked, txtCampaign, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    connect(txtCampaign, &QLineEdit::textChanged, this, &TfrmEditarCampaign::ActualizarGuardar);
    connect(lvwCamapigns, &QListWidget::itemSelectionChanged, this, &TfrmEditarCampaign::ActualizarGuardar);
    connect(lvwCamapigns, &QListWidget::itemDoubleClicked, this, &TfrmEditarCampaign::lvwCamapignsDblClick);
    connect(FfraPersonas, &TfraPersonas::OnChange, this, &TfrmEditarCampaign::ActualizarGuardar);
    connect(btnGuardar, &QPushButton::clicked, this, &TfrmEditarCampaign::btnGuardarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *nombre = new QHBoxLayout;
    nombre->addSpacing(20);
    nombre->addWidget(lblNombre);
    nombre->addWidget(txtCampaign, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(btnGuardar);
    botones->addWidget(btnCancelar);
    auto *todo = new QVBoxLayout(this);
    todo->addWidget(rbtActuales);
    todo->addWidget(lvwCamapigns, 1);
    todo->addSpacing(6);
    todo->addWidget(rbtNueva);
    todo->addLayout(nombre);
    todo->addSpacing(6);
    todo->addWidget(FfraPersonas);
    todo->addLayout(botones);
    resize(560, 520);
}

QString TfrmEditarCampaign::NombreCampaign() const
{
    if (rbtNueva->isChecked())
        return txtCampaign->text();
    // Also reached when neither button is checked. The list allows a single selection, so the
    // first item is the only one; with none selected the name is empty.
    const QList<QListWidgetItem *> elegidos = lvwCamapigns->selectedItems();
    return elegidos.isEmpty() ? QString() : elegidos.first()->text();
}

// Stops at the first character that is not allowed: "Feria 2" passes, "Feria 1/2" fails at the
// slash. An empty text passes, so a caller that needs a name must test for that separately, as
// ActualizarGuardar does.
bool TfrmEditarCampaign::NombreValido(const QString &nombre)
{
    static const QString prohibidos = QStringLiteral("\"*/:<>?\\|");
    for (const QChar c : nombre) {
        if (c.unicode() < 32 || prohibidos.contains(c))
            return false;
    }
    return true;
}

void TfrmEditarCampaign::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window, and must not move a dialog the user has placed. On a free area of 1920 by 1040 at
    // the origin, a 560 by 520 dialog goes to 959 - 279 = 680 and 519 - 259 = 260.
    if (!event->spontaneous()) {
        // Centred on the screen the dialog opens on.
        if (const QScreen *pantalla = screen())
            move(pantalla->availableGeometry().center() - rect().center());
        // When the constructor chose this button there was no click, so the queued connection that
        // moves the focus did not run.
        if (rbtNueva->isChecked())
            txtCampaign->setFocus();
    }
}

// Keeps at most one input enabled, then updates the save button, since the same text or selection
// may start or stop counting when the choice changes.
void TfrmEditarCampaign::rbtActualesClick()
{
    lvwCamapigns->setEnabled(rbtActuales->isChecked());
    txtCampaign->setEnabled(rbtNueva->isChecked());
    ActualizarGuardar();
}

void TfrmEditarCampaign::ActualizarGuardar()
{
    // The name that confirming would return must exist: the box's text only counts while
    // "Nueva camapaña" is chosen, the selection only while the list is.
    const bool nombre = (rbtNueva->isChecked() && !txtCampaign->text().isEmpty())
                        || (rbtActuales->isChecked() && !lvwCamapigns->selectedItems().isEmpty());
    // A name alone is not enough: with "Feria" typed and no person selected the button stays
    // disabled. The persons frame's OnChange brings control back here when that changes.
    btnGuardar->setEnabled(nombre && FfraPersonas->Seleccionados());
}

void TfrmEditarCampaign::lvwCamapignsDblClick()
{
    // A shortcut for "Guardar", under the same rules.
    if (!lvwCamapigns->selectedItems().isEmpty() && btnGuardar->isEnabled())
        btnGuardar->click();
}

void TfrmEditarCampaign::btnGuardarClick()
{
    if (NombreValido(txtCampaign->text())) {
        accept();
        return;
    }
    FDm.msg()->ShowMsgError(NombreIncorrecto);
}
