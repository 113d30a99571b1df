/*
 * Keeps a list of mail recipients in memory and shows them as tiles. TmemCorreos holds the rows,
 * TVistaDestinatarios draws them, and TfraDestinatarios offers adding, editing, removing and
 * searching to its host as well as to the menu, the shortcuts and the double click. The view's
 * current index is shared state: methods without a row argument work on it through Actual(), and
 * searches move it through IrA. Adding and removing are reported through DoDestinatariosChange;
 * the Editar methods and AgregarDesde report nothing.
 */
#include "fDestinatarios.h"

#include "mime/MessageBuilder.h"
#include "uEditarCorreo.h"

#include <QAbstractListModel>
#include <QAction>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <stdexcept>

// The frame's rows. Addresses are kept as given (those typed in the dialog are lower case
// already); the display text is "Name <address>", or the address alone.
class TmemCorreos : public QAbstractListModel
{
public:
    // filaDe, DatosCorreo() and Editar() copy these fields one by one, so a new field has to be
    // added to all three or it is lost on the way.
    struct Fila
    {
        QString Nombre;
        QString Correo;
        QString Puesto;
        QString Titulo;
        int Status = 0;
        QString Apellido;
        QString Giro;
        QString Razon_Social;
        QString Razon_Comercial;

        // Apellido takes no part in the text shown.
        QString Completo() const { return Nombre.isEmpty() ? Correo : QStringLiteral("%1 <%2>").arg(Nombre, Correo); }
    };

    using QAbstractListModel::QAbstractListModel;

    // The list is flat: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex &padre = {}) const override { return padre.isValid() ? 0 : int(FFilas.size()); }
    QVariant data(const QModelIndex &indice, int rol) const override
    {
        if (!indice.isValid() || indice.row() >= FFilas.size())
            return {};
        if (rol == Qt::DisplayRole || rol == Qt::ToolTipRole)
            return FFilas.at(indice.row()).Completo();
        return {};
    }

    // The row must exist, as nothing is checked here. The reference holds only until rows are
    // added or removed.
    const Fila &at(int fila) const { return FFilas.at(fila); }
    // Appends and returns the new row's number, which is the count before the insertion: with
    // three rows the new one is row 3. The begin and end calls must enclose the change, or the
    // view and its indexes fall out of step with the list.
    int Agregar(const Fila &fila)
    {
        const int n = int(FFilas.size());
        beginInsertRows({}, n, n);
        FFilas.append(fila);
        endInsertRows();
        return n;
    }
    void Cambiar(int fila, const Fila &valores)
    {
        FFilas[fila] = valores;
        // Without this signal the view would go on showing the old text.
        emit dataChanged(index(fila), index(fila));
    }
    void Quitar(int fila)
    {
        beginRemoveRows({}, fila, fila);
        FFilas.removeAt(fila);
        endRemoveRows();
    }

private:
    QList<Fila> FFilas;
};

namespace {

TmemCorreos::Fila filaDe(const TDatosCorreo &d)
{
    TmemCorreos::Fila f;
    f.Nombre = d.Nombre();
    f.Correo = d.Correo();
    f.Puesto = d.Puesto();
    f.Titulo = d.Titulo();
    f.Status = d.Status();
    f.Apellido = d.Apellido();
    f.Giro = d.Giro();
    f.Razon_Social = d.RazonSocial();
    f.Razon_Comercial = d.RazonComercial();
    return f;
}

// Tiles, and "<Sin destinatarios>" while there are none.
class TVistaDestinatarios : public QListView
{
public:
    explicit TVistaDestinatarios(QWidget *padre)
        : QListView(padre)
    {
        // List mode flowing left to right with wrapping places the tiles like words in a
        // paragraph, and Adjust lays them out again when the width changes.
        setViewMode(QListView::ListMode);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setSpacing(2);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionMode(QAbstractItemView::SingleSelection);
        // Makes a right click emit customContextMenuRequested, which the frame uses to open its
        // menu.
        setContextMenuPolicy(Qt::CustomContextMenu);
        setStyleSheet(QStringLiteral("QListView::item { border: 1px solid #b8c4d6; border-radius: 3px;"
                                     " background: #eef3fa; padding: 1px 6px; }"
                                     "QListView::item:selected { background: #cfe0f7; color: black; }"));
    }

    // Anywhere on the list, tiles or empty space.
    std::function<void()> alDobleClic;

protected:
    // A hook is used instead of the doubleClicked signal because that one comes only for a valid
    // index, and a double click on an empty list has to work as well.
    void mouseDoubleClickEvent(QMouseEvent *evento) override
    {
        QListView::mouseDoubleClickEvent(evento);
        // Calling an empty std::function throws, so the hook may stay unset.
        if (alDobleClic)
            alDobleClic();
    }
    void paintEvent(QPaintEvent *evento) override
    {
        QListView::paintEvent(evento);
        if (model() && model()->rowCount() > 0)
            return;
        // The text goes over what the base class has painted. The painter must be on the viewport,
        // since that is the widget being painted in a scroll area.
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("<Sin destinatarios>"));
    }
};

} // namespace

TfraDestinatarios::TfraDestinatarios(QWidget *AOwner)
    : QWidget(AOwner)
    , memCorreos(new TmemCorreos(this))
    , grdLista(new TVistaDestinatarios(this))
    , ppDestinatarios(new QMenu(this))
    , mnAgregar(new QAction(QStringLiteral("Agregar"), this))
    , mnQuitar(new QAction(QStringLiteral("Quitar"), this))
    , mnQuitartodos(new QAction(QStringLiteral("Quitar todos"), this))
{
    setObjectName(QStringLiteral("fraDestinatarios"));
    grdLista->setObjectName(QStringLiteral("grdLista"));
    grdLista->setModel(memCorreos);
    mnAgregar->setObjectName(QStringLiteral("mnAgregar"));
    mnAgregar->setShortcut(Qt::Key_Insert);
    mnQuitar->setObjectName(QStringLiteral("mnQuitar"));
    mnQuitar->setShortcut(Qt::Key_Delete);
    mnQuitartodos->setObjectName(QStringLiteral("mnQuitartodos"));
    // The shortcuts work only while the list has the focus; with the default window context,
    // Insert and Delete would also be caught while typing elsewhere in the window. The actions
    // must be added to grdLista because the context refers to the widgets holding them.
    for (QAction *a : {mnAgregar, mnQuitar}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grdLista->addAction(a);
    }
    ppDestinatarios->setObjectName(QStringLiteral("ppDestinatarios"));
    ppDestinatarios->addAction(mnAgregar);
    ppDestinatarios->addSeparator();
    ppDestinatarios->addAction(mnQuitar);
    ppDestinatarios->addAction(mnQuitartodos);

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(grdLista);

    // The cast holds because the initialiser above creates exactly this type.
    static_cast<TVistaDestinatarios *>(grdLista)->alDobleClic = [this] { grdListaDBWEVDblClick(); };
    connect(grdLista, &QWidget::customContextMenuRequested, this, &TfraDestinatarios::ppDestinatariosPopup);
    // Agregar and Eliminar are overloaded; the empty qOverload picks the versions without
    // arguments, and the checked flag of triggered is dropped.
    connect(mnAgregar, &QAction::triggered, this, qOverload<>(&TfraDestinatarios::Agregar));
    connect(mnQuitar, &QAction::triggered, this, qOverload<>(&TfraDestinatarios::Eliminar));
    connect(mnQuitartodos, &QAction::triggered, this, &TfraDestinatarios::QuitarTodos);
    QuitarTodos();
}

TfraDestinatarios::~TfraDestinatarios() = default;

int TfraDestinatarios::Count() const
{
    return memCorreos->rowCount();
}

bool TfraDestinatarios::Seleccionado() const
{
    return grdLista->currentIndex().isValid();
}

// Falls back to the first row when none is current, so with three rows and no selection it gives
// 0; -1 means an empty list. Use Seleccionado() to tell a real selection from this fallback.
int TfraDestinatarios::Actual() const
{
    const QModelIndex actual = grdLista->currentIndex();
    if (actual.isValid())
        return actual.row();
    return Count() > 0 ? 0 : -1;
}

void TfraDestinatarios::IrA(int fila)
{
    grdLista->setCurrentIndex(memCorreos->index(fila));
}

// Returns a copy of the current row, or a default TDatosCorreo when the list is empty. Changing it
// does not touch the list; Editar does.
TDatosCorreo TfraDestinatarios::DatosCorreo() const
{
    TDatosCorreo d;
    const int fila = Actual();
    if (fila < 0)
        return d;
    const TmemCorreos::Fila &f = memCorreos->at(fila);
    d.setRazonSocial(f.Razon_Social);
    d.setRazonComercial(f.Razon_Comercial);
    d.setTitulo(f.Titulo);
    d.setNombre(f.Nombre);
    d.setApellido(f.Apellido);
    d.SetCorreo(f.Correo);
    d.setPuesto(f.Puesto);
    d.setGiro(f.Giro);
    d.setStatus(f.Status);
    return d;
}

void TfraDestinatarios::Agregar()
{
    TEditarCorreo editor(this);
    if (editor.Mostrar())
        Agregar(editor.Correo);
}

// A recipient without an address is ignored and nothing is reported. Duplicates are accepted, so a
// caller who does not want them asks Existe first.
void TfraDestinatarios::Agregar(const QString &ANombre, const QString &ACorreo)
{
    if (ACorreo.isEmpty())
        return;
    TmemCorreos::Fila f;
    f.Nombre = ANombre;
    f.Correo = ACorreo;
    // The new row is made current before the event, so a handler calling DatosCorreo() gets the
    // recipient just added.
    IrA(memCorreos->Agregar(f));
    DoDestinatariosChange(daAgregar);
}

void TfraDestinatarios::Agregar(const Mime::Mailbox &ACorreo)
{
    Agregar(ACorreo.name, ACorreo.address);
}

void TfraDestinatarios::Agregar(const TDatosCorreo &ADatosCorreo)
{
    if (ADatosCorreo.Correo().isEmpty())
        return;
    IrA(memCorreos->Agregar(filaDe(ADatosCorreo)));
    DoDestinatariosChange(daAgregar);
}

// Adds to the rows already here and takes over name and address alone; the other fields stay
// empty. The source must be another frame, because its Count() is read on each turn. Ends on the
// first row.
void TfraDestinatarios::AgregarDesde(const TfraDestinatarios &fraDestinatarios)
{
    for (int i = 0; i < fraDestinatarios.Count(); ++i) {
        TmemCorreos::Fila f;
        f.Nombre = fraDestinatarios.memCorreos->at(i).Nombre;
        f.Correo = fraDestinatarios.memCorreos->at(i).Correo;
        memCorreos->Agregar(f);
    }
    if (Count() > 0)
        IrA(0);
}

void TfraDestinatarios::Editar()
{
    TEditarCorreo editor(this);
    const int fila = Actual();
    if (fila >= 0) {
        // The values are copied into the editor before it opens; on acceptance
        // Editar(TDatosCorreo) looks up the current row again instead of using this reference.
        const TmemCorreos::Fila &f = memCorreos->at(fila);
        editor.Correo.setNombre(f.Nombre);
        editor.Correo.setApellido(f.Apellido);
        editor.Correo.setTitulo(f.Titulo);
        editor.Correo.setPuesto(f.Puesto);
        editor.Correo.setRazonSocial(f.Razon_Social);
        editor.Correo.setRazonComercial(f.Razon_Comercial);
        editor.Correo.setGiro(f.Giro);
        editor.Correo.SetCorreo(f.Correo);
        editor.Correo.setStatus(f.Status);
    }
    if (editor.Mostrar())
        Editar(editor.Correo);
}

void TfraDestinatarios::Editar(const Mime::Mailbox &ACorreo)
{
    const int fila = Actual();
    if (fila < 0)
        return;
    // Starts from the existing row, so the position, company and other fields survive a change of
    // name and address. The TDatosCorreo overload replaces the whole row.
    TmemCorreos::Fila f = memCorreos->at(fila);
    f.Nombre = ACorreo.name;
    f.Correo = ACorreo.address;
    memCorreos->Cambiar(fila, f);
}

void TfraDestinatarios::Editar(const TDatosCorreo &ADatosCorreo)
{
    const int fila = Actual();
    if (fila >= 0)
        memCorreos->Cambiar(fila, filaDe(ADatosCorreo));
}

void TfraDestinatarios::Eliminar()
{
    const int fila = Actual();
    if (fila >= 0)
        memCorreos->Quitar(fila);
    // Sent even when there was no row to remove, so a handler should read Count() rather than
    // assume it went down.
    DoDestinatariosChange(daQuitar);
}

void TfraDestinatarios::Eliminar(const QString &ACorreo)
{
    for (int i = 0; i < Count(); ++i) {
        if (memCorreos->at(i).Correo == ACorreo) {
            // Eliminar() removes the current row, so the match has to be made current first. Only
            // the first match goes.
            IrA(i);
            Eliminar();
            return;
        }
    }
}

// However many rows there are, one event follows at the end: three rows mean three removals and a
// single daQuitar.
void TfraDestinatarios::QuitarTodos()
{
    while (Count() > 0)
        memCorreos->Quitar(0);
    DoDestinatariosChange(daQuitar);
}

// Ignores case and has a side effect: the row found becomes current, while a failed search leaves
// the selection where it was.
bool TfraDestinatarios::Existe(const QString &ACorreo)
{
    for (int i = 0; i < Count(); ++i) {
        if (memCorreos->at(i).Correo.compare(ACorreo, Qt::CaseInsensitive) == 0) {
            IrA(i);
            return true;
        }
    }
    return false;
}

bool TfraDestinatarios::Existe(const Mime::Mailbox &ACorreo)
{
    return Existe(ACorreo.address);
}

QString TfraDestinatarios::getItem(int AIndex)
{
    // With three rows, 0 to 2 are valid, and -1 or 3 throws before the selection is touched.
    if (AIndex < 0 || AIndex >= Count())
        throw std::out_of_range(QStringLiteral("Correo fuera de indice: %1").arg(AIndex).toStdString());
    // Reading an item also makes it current, so a loop over all of them ends with the last one
    // selected.
    IrA(AIndex);
    return memCorreos->at(AIndex).Correo;
}

void TfraDestinatarios::DoDestinatariosChange(TDestinatarioAccion ADestinatarioAccion)
{
    if (FDestinatariosChangeEvent)
        FDestinatariosChangeEvent(this, ADestinatarioAccion);
}

// Editar() takes the current row, or the first when none is current.
void TfraDestinatarios::grdListaDBWEVDblClick()
{
    if (Count() == 0)
        Agregar();
    else
        Editar();
}

void TfraDestinatarios::ppDestinatariosPopup(const QPoint &donde)
{
    mnQuitar->setEnabled(Count() > 0);
    mnQuitartodos->setEnabled(Count() > 0);
    // For a scroll area the position comes in viewport coordinates, so it is mapped from the
    // viewport and not from the list's frame.
    ppDestinatarios->popup(grdLista->viewport()->mapToGlobal(donde));
}
