/*
 * Supplies two list frames and a small dialog for composing a message: the addresses, the editing
 * of one address, and the attachments. The list rows are the storage: they carry their data in
 * item roles, and Lista and Rutas read it back in list order. New rows come in through Agregar,
 * whether a dialog or a caller provides the values. After rows are added or removed,
 * ActualizarBotones works out the button states from the list, and a selection change triggers it
 * as well. Both frames use boton and menuDe, so a change there shows in both.
 */
#include "fDirecciones.h"

#include "DravikKorr.h"
#include "uIconos.h"
#include "uFuncionesXE.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Name and address are stored apart from the displayed text, so Editar can refill its two fields
// without parsing a formatted address.
constexpr int kRolNombre = Qt::UserRole;
constexpr int kRolCorreo = Qt::UserRole + 1;
// Has the same number as kRolNombre without a clash: paths are stored in rows of lvAdjuntos, names
// in rows of lvDIrecciones.
constexpr int kRolRuta = Qt::UserRole;

// The buttons show just an icon, so the tooltip carries their wording. The parent owns the button.
QToolButton *boton(QWidget *parent, const char *nombre, Iconos::Figura figura, const QString &ayuda)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(nombre));
    b->setIcon(Iconos::Icono(figura));
    b->setToolTip(ayuda);
    b->setAutoRaise(true);
    b->setFixedSize(28, 28);
    return b;
}

// The three buttons and the list's context menu, the same for both frames.
template <typename Frame>
QMenu *menuDe(Frame *frame, QListWidget *lista, void (Frame::*alAgregar)(), void (Frame::*alQuitar)(),
              void (Frame::*alQuitarTodos)())
{
    // The callbacks are the same methods that the frame's buttons call, so the button, the menu
    // entry and the key do the same thing. The frame owns the menu.
    auto *menu = new QMenu(frame);
    QAction *agregar = menu->addAction(QStringLiteral("Agregar"), frame, alAgregar);
    agregar->setShortcut(Qt::Key_Insert);
    QAction *quitar = menu->addAction(QStringLiteral("Quitar"), frame, alQuitar);
    quitar->setShortcut(Qt::Key_Delete);
    QAction *todos = menu->addAction(QStringLiteral("Quitar todos"), frame, alQuitarTodos);
    for (QAction *a : {agregar, quitar, todos})
        a->setShortcutContext(Qt::WidgetShortcut);
    lista->addActions({agregar, quitar});
    lista->setContextMenuPolicy(Qt::CustomContextMenu);
    // The entries are enabled or disabled at the moment the menu is requested. The point arrives
    // in viewport coordinates, so the viewport, not the list, has to map it to the screen.
    QObject::connect(lista, &QListWidget::customContextMenuRequested, frame, [=](const QPoint &punto) {
        quitar->setEnabled(!lista->selectedItems().isEmpty());
        todos->setEnabled(lista->count() > 0);
        menu->popup(lista->viewport()->mapToGlobal(punto));
    });
    return menu;
}

} // namespace

// --- TfraDirecciones ----------------------------------------------------------------------

TfraDirecciones::TfraDirecciones(QWidget *parent)
    : QWidget(parent)
{
    FondoBlanco(this);
    sbtAgregar = boton(this, "sbtAgregar", Iconos::Figura::Agregar, QStringLiteral("Agregar"));
    sbtQuitar = boton(this, "sbtQuitar", Iconos::Figura::Quitar, QStringLiteral("Quitar"));
    sbtTodos = boton(this, "sbtTodos", Iconos::Figura::QuitarTodos, QStringLiteral("Quitar todos"));
    lvDIrecciones = new QListWidget(this);
    lvDIrecciones->setObjectName(QStringLiteral("lvDIrecciones"));
    // Rows run from left to right and wrap, so several addresses share a line.
    lvDIrecciones->setFlow(QListView::LeftToRight);
    lvDIrecciones->setWrapping(true);
    lvDIrecciones->setSpacing(2);
    lvDIrecciones->setMouseTracking(true);
    lvDIrecciones->setFrameShape(QFrame::NoFrame);

    auto *pnlDirecciones = new QVBoxLayout;
    pnlDirecciones->setContentsMargins(8, 2, 8, 2);
    pnlDirecciones->setSpacing(0);
    pnlDirecciones->addWidget(sbtAgregar);
    pnlDirecciones->addWidget(sbtQuitar);
    pnlDirecciones->addWidget(sbtTodos);
    pnlDirecciones->addStretch();
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    fila->addLayout(pnlDirecciones);
    fila->addWidget(lvDIrecciones, 1);

    connect(sbtAgregar, &QToolButton::clicked, this, &TfraDirecciones::btnAgregarClick);
    connect(sbtQuitar, &QToolButton::clicked, this, &TfraDirecciones::btnQuitarClick);
    connect(sbtTodos, &QToolButton::clicked, this, &TfraDirecciones::btnTodosClick);
    connect(lvDIrecciones, &QListWidget::itemSelectionChanged, this, &TfraDirecciones::ActualizarBotones);
    // The signal passes the clicked row, but Editar takes no argument and asks the list for its
    // current row.
    connect(lvDIrecciones, &QListWidget::itemDoubleClicked, this, &TfraDirecciones::Editar);
    m_menu = menuDe(this, lvDIrecciones, &TfraDirecciones::btnAgregarClick, &TfraDirecciones::btnQuitarClick,
                    &TfraDirecciones::btnTodosClick);
    // The list starts empty, so this call disables both remove buttons.
    ActualizarBotones();
}

// Formats the stored name and address again instead of reading the row's text, so the roles are
// what counts for the message.
QStringList TfraDirecciones::Lista() const
{
    QStringList lista;
    for (int i = 0; i < lvDIrecciones->count(); ++i) {
        const QListWidgetItem *fila = lvDIrecciones->item(i);
        lista << DravikDireccion::Formatear(fila->data(kRolNombre).toString(), fila->data(kRolCorreo).toString());
    }
    return lista;
}

int TfraDirecciones::Count() const
{
    return lvDIrecciones->count();
}

void TfraDirecciones::Agregar(const QString &nombre, const QString &correo)
{
    // Naming the list as parent appends the row and makes the list its owner. Repeated addresses
    // are not looked for: adding the same one twice gives two rows.
    auto *fila = new QListWidgetItem(DravikDireccion::Formatear(nombre, correo), lvDIrecciones);
    fila->setData(kRolNombre, nombre);
    fila->setData(kRolCorreo, correo);
    ActualizarBotones();
}

void TfraDirecciones::btnAgregarClick()
{
    TfrmEditarDireccion dialogo(this);
    if (dialogo.exec() == QDialog::Accepted)
        Agregar(dialogo.Nombre(), dialogo.Correo());
}

void TfraDirecciones::Editar()
{
    QListWidgetItem *fila = lvDIrecciones->currentItem();
    // A list can have a current row that is not selected, so both conditions are tested. Without a
    // selected row the call becomes an addition.
    if (!fila || !fila->isSelected()) {
        btnAgregarClick();
        return;
    }
    TfrmEditarDireccion dialogo(this);
    dialogo.setNombre(fila->data(kRolNombre).toString());
    dialogo.setCorreo(fila->data(kRolCorreo).toString());
    if (dialogo.exec() != QDialog::Accepted)
        return;
    // The text and both roles must change together, since the user sees the text and Lista reads
    // the roles. Completo was formatted from the same two fields, so the row looks as if Agregar
    // had written it.
    fila->setText(dialogo.Completo());
    fila->setData(kRolNombre, dialogo.Nombre());
    fila->setData(kRolCorreo, dialogo.Correo());
}

void TfraDirecciones::btnQuitarClick()
{
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems returns a separate
    // list, so the removals do not disturb the walk through it.
    qDeleteAll(lvDIrecciones->selectedItems());
    ActualizarBotones();
}

void TfraDirecciones::btnTodosClick()
{
    // clear() deletes the rows by resetting the list, which does not announce a selection change,
    // so the buttons are refreshed explicitly.
    lvDIrecciones->clear();
    ActualizarBotones();
}

void TfraDirecciones::ActualizarBotones()
{
    sbtQuitar->setEnabled(!lvDIrecciones->selectedItems().isEmpty());
    sbtTodos->setEnabled(lvDIrecciones->count() > 0);
}

// --- TfrmEditarDireccion ------------------------------------------------------------------

TfrmEditarDireccion::TfrmEditarDireccion(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditarDireccion"));
    setWindowTitle(QStringLiteral("Dirección electrónica"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lblCompleta = new QLabel(this);
    lblCompleta->setObjectName(QStringLiteral("lblCompleta"));
    lblCompleta->setAlignment(Qt::AlignCenter);
    QFont grande = lblCompleta->font();
    grande.setPointSize(14);
    lblCompleta->setFont(grande);
    // Reserves the height of the large font plus 8 pixels, so the layout does not shift when the
    // first character fills the empty label.
    lblCompleta->setMinimumHeight(QFontMetrics(grande).height() + 8);
    txtNombre = new QLineEdit(this);
    txtNombre->setObjectName(QStringLiteral("txtNombre"));
    txtCorreo = new QLineEdit(this);
    txtCorreo->setObjectName(QStringLiteral("txtCorreo"));
    txtNombre->setMinimumWidth(300);
    btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnAceptar->setDefault(true);
    btnAceptar->setEnabled(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    connect(btnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Both fields share one slot. textChanged is also emitted for setText, so when Editar fills in
    // a row, the preview and "Aceptar" follow without a further call.
    connect(txtNombre, &QLineEdit::textChanged, this, &TfrmEditarDireccion::txtNombreChange);
    connect(txtCorreo, &QLineEdit::textChanged, this, &TfrmEditarDireccion::txtNombreChange);

    auto *formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Nombre:"), txtNombre);
    formulario->addRow(QStringLiteral("Correo:"), txtCorreo);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btnAceptar);
    botones->addWidget(btnCancelar);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(lblCompleta);
    principal->addLayout(formulario);
    principal->addLayout(botones);
}

QString TfrmEditarDireccion::Nombre() const
{
    return txtNombre->text();
}

void TfrmEditarDireccion::setNombre(const QString &valor)
{
    txtNombre->setText(valor);
}

QString TfrmEditarDireccion::Correo() const
{
    return txtCorreo->text();
}

void TfrmEditarDireccion::setCorreo(const QString &valor)
{
    txtCorreo->setText(valor);
}

QString TfrmEditarDireccion::Completo() const
{
    return lblCompleta->text();
}

void TfrmEditarDireccion::txtNombreChange()
{
    // The address alone decides: a name without an address cannot be accepted, while an address
    // without a name can.
    btnAceptar->setEnabled(!txtCorreo->text().isEmpty());
    lblCompleta->setText(DravikDireccion::Formatear(txtNombre->text(), txtCorreo->text()));
}

// --- TfraAdjuntos -------------------------------------------------------------------------

TfraAdjuntos::TfraAdjuntos(QWidget *parent)
    : QWidget(parent)
{
    FondoBlanco(this);
    setFixedHeight(96);
    sbtAgregar = boton(this, "sbtAgregar", Iconos::Figura::Agregar, QStringLiteral("Agregar"));
    sbtQuitar = boton(this, "sbtQuitar", Iconos::Figura::Quitar, QStringLiteral("Quitar"));
    sbtTodos = boton(this, "sbtTodos", Iconos::Figura::QuitarTodos, QStringLiteral("Quitar todos"));
    lvAdjuntos = new QListWidget(this);
    lvAdjuntos->setObjectName(QStringLiteral("lvAdjuntos"));
    lvAdjuntos->setFlow(QListView::TopToBottom);
    lvAdjuntos->setWrapping(true);
    // Here several rows can be selected at once, and sbtQuitarClick removes them together.
    lvAdjuntos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvAdjuntos->setMouseTracking(true);
    lvAdjuntos->setFrameShape(QFrame::NoFrame);

    auto *panel = new QHBoxLayout;
    panel->setContentsMargins(4, 0, 4, 0);
    panel->setSpacing(0);
    panel->addWidget(sbtAgregar);
    panel->addWidget(sbtQuitar);
    panel->addWidget(sbtTodos);
    panel->addStretch();
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(lvAdjuntos, 1);
    columna->addLayout(panel);

    connect(sbtAgregar, &QToolButton::clicked, this, &TfraAdjuntos::sbtAgregarClick);
    connect(sbtQuitar, &QToolButton::clicked, this, &TfraAdjuntos::sbtQuitarClick);
    connect(sbtTodos, &QToolButton::clicked, this, &TfraAdjuntos::sbtTodosClick);
    connect(lvAdjuntos, &QListWidget::itemSelectionChanged, this, &TfraAdjuntos::ActualizarBotones);
    ppAdjuntos = menuDe(this, lvAdjuntos, &TfraAdjuntos::sbtAgregarClick, &TfraAdjuntos::sbtQuitarClick,
                        &TfraAdjuntos::sbtTodosClick);
    ActualizarBotones();
}

QString TfraAdjuntos::Adjunto(int AIndex) const
{
    // item() returns null for an index outside the list, and the result is then an empty string:
    // with two rows, Adjunto(2) is empty.
    const QListWidgetItem *fila = lvAdjuntos->item(AIndex);
    return fila ? fila->data(kRolRuta).toString() : QString();
}

int TfraAdjuntos::Total() const
{
    return lvAdjuntos->count();
}

QStringList TfraAdjuntos::Rutas() const
{
    QStringList rutas;
    for (int i = 0; i < Total(); ++i)
        rutas << Adjunto(i);
    return rutas;
}

void TfraAdjuntos::Agregar(const QString &ruta)
{
    // For "/tmp/a/informe.pdf" the row shows "informe.pdf". The tooltip holds the full path, which
    // tells apart two files of the same name from different folders.
    auto *fila = new QListWidgetItem(QFileInfo(ruta).fileName(), lvAdjuntos);
    fila->setData(kRolRuta, ruta);
    fila->setToolTip(ruta);
    ActualizarBotones();
}

void TfraAdjuntos::sbtAgregarClick()
{
    QFileDialog fodAdjunto(this, QStringLiteral("Agregar archivo"));
    fodAdjunto.setAcceptMode(QFileDialog::AcceptOpen);
    // Limits the choice to one file that exists, so one click adds at most one row.
    fodAdjunto.setFileMode(QFileDialog::ExistingFile);
    fodAdjunto.setDefaultSuffix(QStringLiteral("pdf"));
    fodAdjunto.setNameFilters({QStringLiteral("Documento PDF (*.pdf)"), QStringLiteral("Libro de Microsoft Excel (*.xlsx)"),
                               QStringLiteral("Documento de Microsoft Word (*.docx)"),
                               QStringLiteral("Archivo de texto (*.txt)"), QStringLiteral("Todos los documentos (*.*)")});
    if (fodAdjunto.exec() == QDialog::Accepted && !fodAdjunto.selectedFiles().isEmpty())
        Agregar(fodAdjunto.selectedFiles().constFirst());
}

void TfraAdjuntos::sbtQuitarClick()
{
    qDeleteAll(lvAdjuntos->selectedItems());
    ActualizarBotones();
}

void TfraAdjuntos::sbtTodosClick()
{
    lvAdjuntos->clear();
    ActualizarBotones();
}

void TfraAdjuntos::ActualizarBotones()
{
    // Depends on the list alone, so it can be called at any time after the constructor has created
    // the buttons and the list.
    sbtQuitar->setEnabled(!lvAdjuntos->selectedItems().isEmpty());
    sbtTodos->setEnabled(lvAdjuntos->count() > 0);
}
