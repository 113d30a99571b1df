/*
 * Shows one campaign's recipients and keeps three things in step: the data set's current row, the
 * grid's current row and the "n de m" label. Rows go from the campaign's data set through a
 * DataSetModel and a proxy, which adds names, colours and tooltips, to a table that paints the
 * message under each row. Loading a campaign closes the previous one, builds this chain and
 * connects its signals; the commands then work through the campaign object. Closing takes the
 * chain apart from the view inwards, because each part points into the next.
 */
#include "fBitacora.h"

#include "dBase.h"
#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "db/Values.h"
#include "uCajaMensaje.h"
#include "uCampaigns.h"
#include "uMyMessage.h"
#include "uFuncionesXE.h"
#include "uIdioma.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

using Kind = Db::DataSetModel::Column::Kind;

// The recipient status values the log names and colours.
struct EstiloStatus
{
    TCorreoStatus status;
    QStringView texto;
    // Written without an alpha byte. QColor built from a QRgb ignores alpha, so the colours still
    // come out opaque.
    QRgb color;
};
// Both the text and the colour of a status come from this table, so a status missing here shows
// its raw value in the default text colour.
constexpr std::array<EstiloStatus, 3> EstilosStatus = {{
    {csPorEnviar, u"Por enviar", 0x2980B9},
    {csEnviados, u"Enviado", 0x16A085},
    {csError, u"Error", 0xC0392B},
}};

const EstiloStatus *estiloStatus(const QVariant &status)
{
    // Only a number names a status; a text that reads as one is shown as it is.
    const auto tipo = status.metaType().id();
    if (tipo != QMetaType::LongLong && tipo != QMetaType::Int && tipo != QMetaType::Double)
        return nullptr;
    for (const EstiloStatus &estilo : EstilosStatus)
        if (status.toDouble() == double(estilo.status))
            return &estilo;
    return nullptr;
}

// The grid's columns, in order. Width 0: hidden, and the user cannot show it.
struct ColumnaCorreo
{
    // Field name in the data set. It is handed to DataSetModel::addColumn, and columna() searches
    // by it.
    QStringView campo;
    QStringView titulo;
    Kind tipo;
    // A weight rather than a size in pixels: AjustarAnchos scales it to the width the grid has.
    int ancho;
};
// MostrarCampaign adds the model's columns in this order, so an index into this array is also a
// column number of the model and of the proxy. The weights of the visible columns add up to 630.
constexpr std::array<ColumnaCorreo, 16> ColumnasCorreo = {{
    {u"rowid", u"rowid", Kind::Number, 0},
    {u"Tipo_Mail", u"Tipo", Kind::Number, 0},
    {u"Titulo", u"Titulo", Kind::Text, 0},
    {u"Status", u"Status", Kind::Number, 60},
    {u"Nombre", u"Nombre", Kind::Text, 150},
    {u"Apellido", u"Apellido", Kind::Text, 150},
    {u"Correo", u"Correo", Kind::Text, 150},
    {u"Puesto", u"Puesto", Kind::Text, 0},
    {u"Giro", u"Giro", Kind::Text, 0},
    {u"Error", u"Error", Kind::Boolean, 0},
    {u"FechaEnvio", u"Enviado el", Kind::DateTime, 120},
    {u"Razon_Social", u"Razon_Social", Kind::Text, 0},
    {u"Razon_Comercial", u"Razon_Comercial", Kind::Text, 0},
    {u"Enviado_Desde", u"Enviado_Desde", Kind::Text, 0},
    {u"TipoError", u"TipoError", Kind::Text, 0},
    {u"Mensaje", u"Mensaje", Kind::Text, 0},
}};

// Finds a field by its exact name, or gives -1 when it is not in the table. The constants below
// are filled through it, so they follow when an entry of the table is moved.
int columna(QStringView campo)
{
    for (int i = 0; i < int(ColumnasCorreo.size()); ++i)
        if (ColumnasCorreo[i].campo == campo)
            return i;
    return -1;
}
// The table is constexpr and therefore complete before these run-time initialisers read it.
const int ColumnaStatus = columna(u"Status");
const int ColumnaTipo = columna(u"Tipo_Mail");
const int ColumnaMensaje = columna(u"Mensaje"); // the preview line under each row

// The recipient rows as the log shows them: status and kind by name, each row in the colour
// of its status, the message as the tooltip of every cell.
class ModeloCorreos : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Colour and tooltip are taken from the row's Status and Mensaje columns, whichever cell is
    // asked about. Mensaje can be read although the user never sees that column: hiding is done by
    // the table, not by the model. Roles without a case of their own go to the source model
    // unchanged.
    QVariant data(const QModelIndex &index, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
            if (index.column() == ColumnaStatus)
                return TfrmBitacora::TextoStatusCorreo(QIdentityProxyModel::data(index, role));
            if (index.column() == ColumnaTipo)
                return textoTipo(QIdentityProxyModel::data(index, role));
            break;
        // An empty variant for a status without a colour leaves the choice to the view's palette.
        case Qt::ForegroundRole:
            if (const auto color = TfrmBitacora::ColorStatusCorreo(valor(index.row(), ColumnaStatus)))
                return *color;
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop); // the preview line goes below
        case Qt::ToolTipRole:
            if (const QString mensaje = valor(index.row(), ColumnaMensaje).toString(); !mensaje.isEmpty())
                return mensaje;
            return {};
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    // Reads through the base class and not through the override above. The status so arrives as
    // the raw number that ColorStatusCorreo looks for; through the override it would already be a
    // text such as "Enviado" and match no entry.
    QVariant valor(int fila, int columna) const
    {
        return QIdentityProxyModel::data(index(fila, columna), Qt::DisplayRole);
    }

    // Unlike a status, a text that reads as a number counts here, since toLongLong converts it.
    // Anything that is no number or lies outside tdPara to tdCCO is shown as stored, so at() is
    // reached only with a value in that range.
    static QVariant textoTipo(const QVariant &tipo)
    {
        bool numero = false;
        const qlonglong valor = tipo.toLongLong(&numero);
        if (numero && valor >= tdPara && valor <= tdCCO)
            return TipoDireccionTexto.at(valor).toString();
        return tipo;
    }
};

// Cells without the dotted focus frame: it would be cut by the preview line.
class DelegadoSinFoco : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opcion(option);
        // The option arrives const, so the focus bit is cleared in a copy.
        opcion.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, opcion, index);
    }
};

// A table whose rows are two lines high: the cells on the first, and on the second one column
// of the model shown across the row as a preview. The visible columns share the grid's width
// in proportion to their base widths.
class GridVistaPrevia : public QTableView
{
public:
    explicit GridVistaPrevia(QWidget *parent)
        : QTableView(parent)
    {
        // A view does not take ownership of its delegate; the parent given here is what deletes
        // it.
        setItemDelegate(new DelegadoSinFoco(this));
        // AjustarAnchos makes the columns fill the viewport exactly, which leaves nothing to
        // scroll sideways.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Two text lines and 6 pixels of room: a font 16 pixels high gives rows of 38.
        // PintarVistaPrevia counts on this height for its second line.
        verticalHeader()->setDefaultSectionSize(2 * fontMetrics().height() + 6);
    }

    void setColumnaVistaPrevia(int columna) { m_columnaVistaPrevia = columna; }
    // Appends without looking for duplicates, so a column must be given once. The last one given
    // takes the rounding remainder in AjustarAnchos.
    void setAnchoBase(int columna, int ancho) { m_anchosBase.append({columna, ancho}); }

    // Shares the viewport's width by weight. With weights 60, 150, 150, 150, 120 and 800 pixels,
    // the first column gets 60 * 800 / 630 = 76, the next three 190 each, and the last the
    // remaining 154 instead of its rounded-down 152, so no gap is left at the right edge.
    void AjustarAnchos()
    {
        int total = 0;
        for (const auto &[columna, ancho] : m_anchosBase)
            total += ancho;
        const int disponible = viewport()->width();
        // A total of 0 would divide by zero below, and a viewport without width has nothing to
        // share.
        if (total <= 0 || disponible <= 0)
            return;
        int usado = 0;
        for (qsizetype i = 0; i < m_anchosBase.size(); ++i) {
            const auto &[columna, ancho] = m_anchosBase.at(i);
            const bool ultima = i == m_anchosBase.size() - 1;
            const int nuevo = ultima ? disponible - usado : ancho * disponible / total;
            horizontalHeader()->resizeSection(columna, nuevo);
            usado += nuevo;
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTableView::resizeEvent(event);
        AjustarAnchos();
    }

    void paintEvent(QPaintEvent *event) override
    {
        // The cells have to be painted first, since the previews are laid over their lower part;
        // in the other order the cells would cover them.
        QTableView::paintEvent(event);
        if (!model() || m_columnaVistaPrevia < 0)
            return;
        QPainter painter(viewport());
        // rowAt gives -1 when the bottom of the viewport lies below the last row; the loop then
        // runs to the end of the model. For an empty model that end is -1, so nothing is painted.
        const int ultima = rowAt(viewport()->height() - 1);
        for (int fila = qMax(rowAt(0), 0); fila <= (ultima < 0 ? model()->rowCount() - 1 : ultima); ++fila)
            PintarVistaPrevia(painter, fila);
    }

private:
    // Covers the lower part of one row, across all its cells, and writes the message there as a
    // single line.
    void PintarVistaPrevia(QPainter &painter, int fila)
    {
        const QModelIndex celda = model()->index(fila, m_columnaVistaPrevia);
        const int linea = fontMetrics().height();
        // With a line of 16 pixels and a row of 38, the area starts 19 pixels down and is 18 high.
        // It ends one pixel short of the row's bottom, so the horizontal grid line stays visible.
        const QRect area(0, rowViewportPosition(fila) + linea + 3, viewport()->width(),
                         rowHeight(fila) - linea - 4);
        const QPalette::ColorGroup grupo = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        const bool seleccionada = selectionModel() && selectionModel()->isRowSelected(fila, {});
        painter.fillRect(area, palette().brush(grupo, seleccionada ? QPalette::Highlight : QPalette::Base));
        QColor color = palette().color(grupo, seleccionada ? QPalette::HighlightedText : QPalette::Text);
        // The status colour is used only while the row is not selected; on the highlight
        // background the palette's HighlightedText takes over.
        if (const QVariant propio = celda.data(Qt::ForegroundRole); !seleccionada && propio.canConvert<QColor>())
            color = propio.value<QColor>();
        painter.setPen(color);
        const QRect texto = area.adjusted(16, 0, -4, 0);
        // simplified() turns line breaks and runs of blanks into single spaces, so a message of
        // several lines can be elided as one.
        const QString linea1 = celda.data(Qt::DisplayRole).toString().simplified();
        painter.drawText(texto, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(linea1, Qt::ElideRight, texto.width()));
    }

    int m_columnaVistaPrevia = -1;
    QList<std::pair<int, int>> m_anchosBase;
};

// Drops the time of day. An invalid date gives an empty text.
QString textoFecha(const QDateTime &fecha)
{
    return LocaleProducto().toString(fecha.date(), QStringLiteral("dd-MMM-yyyy"));
}

QString textoStatusCampaign(TCampaignStatus status)
{
    switch (status) {
    case csPendiente:
        return QStringLiteral("Pendiente por enviar");
    case csEnviando:
        return QStringLiteral("En proceso de envio");
    case csEnviada:
        return QStringLiteral("Enviada correctamente");
    case csEnviadaConError:
        return QStringLiteral("Enviada con errores");
    }
    // For a value outside the cases above. MostrarCampaign takes the empty text as a sign to leave
    // the status label alone.
    return {};
}

// `icono`: a picture of the program's resources, by name.
QToolButton *botonPlano(QWidget *padre, const char *nombre, const QString &texto, QStringView icono)
{
    auto *boton = new QToolButton(padre);
    boton->setObjectName(QLatin1String(nombre));
    boton->setAutoRaise(true);
    boton->setText(texto); // shown when the picture is missing
    boton->setToolTip(texto);
    boton->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icono)));
    boton->setIconSize(QSize(16, 16));
    return boton;
}

} // namespace

// Members are initialised in the order the class declares them, so pnlBarra has to stay declared
// ahead of the three buttons that take it as parent.
TfrmBitacora::TfrmBitacora(TdmBase &dm, QWidget *parent)
    : QDialog(parent)
    , FDm(dm)
    , lblCampaign(new QLabel(QStringLiteral("Nombre"), this))
    , lblFecha(new QLabel(this))
    , lblFechaEnviado(new QLabel(this))
    , lblStatus(new QLabel(this))
    , pnlBarra(new QWidget(this))
    , btnReenviar(botonPlano(pnlBarra, "btnReenviar", QStringLiteral("Reenviar"), u"reenviar"))
    , btnEliminar(botonPlano(pnlBarra, "btnEliminar", QStringLiteral("Eliminar"), u"eliminar"))
    , btnActualizar(botonPlano(pnlBarra, "btnActualizar", QStringLiteral("Actualizar"), u"actualizar"))
    , grdCorreos(new GridVistaPrevia(this))
    , lblNavegador(new QLabel(this))
    , ppCorreos(new QMenu(this))
{
    setObjectName(QStringLiteral("frmBitacora"));
    setWindowTitle(QStringLiteral("Bitacora de campaña"));
    FondoBlanco(this);
    resize(858, 470);

    lblCampaign->setObjectName(QStringLiteral("lblCampaign"));
    QFont grande = lblCampaign->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.8);
    grande.setBold(true);
    lblCampaign->setFont(grande);
    lblFecha->setObjectName(QStringLiteral("lblFecha"));
    lblFechaEnviado->setObjectName(QStringLiteral("lblFechaEnviado"));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    auto *fechas = new QHBoxLayout;
    fechas->setSpacing(30);
    fechas->addWidget(lblFecha);
    fechas->addWidget(lblFechaEnviado);
    fechas->addStretch();

    pnlBarra->setObjectName(QStringLiteral("pnlBarra"));
    auto *barra = new QHBoxLayout(pnlBarra);
    barra->setContentsMargins(0, 0, 0, 0);
    barra->setSpacing(2);
    barra->addWidget(btnReenviar);
    barra->addWidget(btnEliminar);
    barra->addWidget(btnActualizar);
    barra->addStretch();
    connect(btnReenviar, &QToolButton::clicked, this, &TfrmBitacora::btnReenviarClick);
    connect(btnEliminar, &QToolButton::clicked, this, &TfrmBitacora::btnEliminarClick);
    connect(btnActualizar, &QToolButton::clicked, this, &TfrmBitacora::btnActualizarClick);

    grdCorreos->setObjectName(QStringLiteral("grdCorreos"));
    // The member is declared as a plain QTableView; this cast, and the one in MostrarCampaign,
    // hold because the constructor creates a GridVistaPrevia.
    auto *grid = static_cast<GridVistaPrevia *>(grdCorreos);
    grid->setColumnaVistaPrevia(ColumnaMensaje);
    // Only visible columns take part in sharing the width. FechaEnvio is the last of them and so
    // gets the remainder.
    for (int i = 0; i < int(ColumnasCorreo.size()); ++i)
        if (ColumnasCorreo[i].ancho > 0)
            grid->setAnchoBase(i, ColumnasCorreo[i].ancho);
    grdCorreos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCorreos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCorreos->setSelectionMode(QAbstractItemView::SingleSelection);
    // A wrapped cell would put its second line where the preview is painted.
    grdCorreos->setWordWrap(false);
    grdCorreos->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, hence the mapping from the
    // viewport and not from the grid.
    connect(grdCorreos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ppCorreos->popup(grdCorreos->viewport()->mapToGlobal(pos)); });

    ppCorreos->setObjectName(QStringLiteral("ppCorreos"));
    mnReenviar = ppCorreos->addAction(QStringLiteral("&Reenviar"), this, &TfrmBitacora::btnReenviarClick);
    mnReenviar->setObjectName(QStringLiteral("mnReenviar"));
    mnEliminar = ppCorreos->addAction(QStringLiteral("Eliminar"), this, &TfrmBitacora::btnEliminarClick);
    mnEliminar->setObjectName(QStringLiteral("mnEliminar"));
    ppCorreos->addSeparator();
    mnActualizar = ppCorreos->addAction(QStringLiteral("Actualizar"), this, &TfrmBitacora::btnActualizarClick);
    mnActualizar->setObjectName(QStringLiteral("mnActualizar"));

    // The navigator: moving, deleting (the same command as Eliminar) and "n de m".
    auto *navegador = new QHBoxLayout;
    navegador->setSpacing(0);
    // Adds one navigation button. The data set is looked up at the click and not when the button
    // is made, so the same buttons serve whichever campaign is loaded, and do nothing while there
    // is none or its rows are closed.
    const auto mover = [this, navegador](const char *nombre, const QString &texto, QStringView icono,
                                         void (Db::DataSet::*paso)()) {
        QToolButton *boton = botonPlano(this, nombre, texto, icono);
        navegador->addWidget(boton);
        connect(boton, &QToolButton::clicked, this, [this, paso] {
            if (FCampaign && FCampaign->DataSourceCorreos()->isOpen())
                (FCampaign->DataSourceCorreos()->*paso)();
        });
    };
    mover("btnPrimero", QStringLiteral("Primero"), u"primero", &Db::DataSet::first);
    mover("btnAnterior", QStringLiteral("Anterior"), u"anterior", &Db::DataSet::prior);
    mover("btnSiguiente", QStringLiteral("Siguiente"), u"siguiente", &Db::DataSet::next);
    mover("btnUltimo", QStringLiteral("Último"), u"ultimo", &Db::DataSet::last);
    QToolButton *borrar = botonPlano(this, "btnBorrar", QStringLiteral("Eliminar"), u"eliminar");
    connect(borrar, &QToolButton::clicked, this, &TfrmBitacora::btnEliminarClick);
    navegador->addWidget(borrar);
    navegador->addSpacing(8);
    lblNavegador->setObjectName(QStringLiteral("lblNavegador"));
    navegador->addWidget(lblNavegador);
    navegador->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblCampaign);
    layout->addLayout(fechas);
    layout->addWidget(lblStatus);
    layout->addWidget(pnlBarra);
    layout->addWidget(grdCorreos, 1);
    layout->addLayout(navegador);
    // With no campaign yet, this writes "0 de 0".
    ActualizarNavegador();
}

TfrmBitacora::~TfrmBitacora()
{
    // Has to happen in this body: the grid and label it touches are child widgets, which the base
    // class destructor deletes afterwards.
    CerrarCampaign();
}

void TfrmBitacora::setNombreCampaign(const QString &nombre)
{
    CerrarCampaign();
    FNombreCampaign = nombre;
    // Stored before Cargar(), so that if loading throws, the next CerrarCampaign still finds the
    // campaign and closes it.
    FCampaign = std::make_unique<TCampaign>(&FDm, nombre);
    FCampaign->Cargar();
    MostrarCampaign();
}

bool TfrmBitacora::Barra() const
{
    // isHidden() tells what was asked of the panel itself. isVisible() would be false for as long
    // as the window has not been shown.
    return !pnlBarra->isHidden();
}

void TfrmBitacora::setBarra(bool barra)
{
    pnlBarra->setHidden(!barra);
}

void TfrmBitacora::btnReenviarClick()
{
    Ejecutar(QStringLiteral("No se pudo marcar el correo para enviarlo de nuevo."),
             [this] { FCampaign->CorreoReenviar(); });
}

void TfrmBitacora::btnEliminarClick()
{
    // FCampaign is tested here as well because it is used before Ejecutar gets to check it.
    if (!FCampaign || FCampaign->DataSourceCorreos()->isEmpty())
        return; // nothing to ask about
    // Only IdYes goes on to delete; any other answer leaves the row.
    if (FDm.msg()->ShowMsg(QStringLiteral("¿Eliminar este correo?"), QStringLiteral("Campaña"),
                           MB::YesNo | MB::IconWarning | MB::DefButton2)
        != MB::IdYes)
        return;
    Ejecutar(QStringLiteral("No se pudo eliminar el correo."), [this] { FCampaign->CorreoEliminar(); });
}

void TfrmBitacora::btnActualizarClick()
{
    Ejecutar(QStringLiteral("No se pudieron leer de nuevo los correos de la campaña."),
             [this] { FCampaign->CorreosActualizar(); });
}

// Gives "Enviado" for the number 1, while 7 stays "7" and the text "1" stays "1".
QString TfrmBitacora::TextoStatusCorreo(const QVariant &status)
{
    if (const EstiloStatus *estilo = estiloStatus(status))
        return estilo->texto.toString();
    return status.toString();
}

// With no value returned, ModeloCorreos::data sets no colour for the row.
std::optional<QColor> TfrmBitacora::ColorStatusCorreo(const QVariant &status)
{
    if (const EstiloStatus *estilo = estiloStatus(status))
        return QColor(estilo->color);
    return std::nullopt;
}

// Runs a command for the three buttons and their menu entries. Without a campaign nothing is run,
// so the lambdas may use FCampaign unchecked. Exceptions end here as a message, since they must
// not leave a slot and pass through Qt's event loop.
void TfrmBitacora::Ejecutar(const QString &error, const std::function<void()> &comando)
{
    if (!FCampaign)
        return;
    try {
        comando();
    } catch (const std::exception &e) {
        // The window stays open on the rows as they are.
        FDm.msg()->ShowExcepcion(e, error);
    }
}

// Undoes MostrarCampaign in the order grid, proxy, model, connections, campaign. Without a
// campaign it returns at once, so it can be called again, as the destructor does.
void TfrmBitacora::CerrarCampaign()
{
    if (!FCampaign)
        return;
    // The view keeps its selection models; this one would outlive the rows it points into.
    QItemSelectionModel *seleccion = grdCorreos->selectionModel();
    // This also gives the view another selection model, which is why the old one was fetched
    // beforehand.
    grdCorreos->setModel(nullptr);
    // Goes while FCampaign still exists, because the handler connected to it in MostrarCampaign
    // dereferences the campaign.
    delete seleccion;
    delete FVista;
    delete FModelo;
    FVista = nullptr;
    FModelo = nullptr;
    // From here on nothing that Cerrar() signals reaches this window, whose models are already
    // gone.
    FCampaign->DataSourceCorreos()->disconnect(this);
    FCampaign->Cerrar();
    FCampaign.reset();
    ActualizarNavegador();
}

void TfrmBitacora::MostrarCampaign()
{
    lblCampaign->setText(FNombreCampaign);
    lblFecha->setText(QStringLiteral("Fecha: %1").arg(textoFecha(FCampaign->Fecha())));
    const QDateTime enviado = FCampaign->FechaEnviado();
    // A date at or before zeroDate() counts as not sent yet, the same as an invalid one.
    lblFechaEnviado->setText(!enviado.isValid() || enviado <= Db::Values::zeroDate()
                                 ? QStringLiteral("Aun no se ha terminado su envío")
                                 : QStringLiteral("Enviada: %1").arg(textoFecha(enviado)));
    if (const QString status = textoStatusCampaign(FCampaign->Status()); !status.isEmpty())
        lblStatus->setText(status);

    Db::DataSet *correos = FCampaign->DataSourceCorreos();
    // Connected ahead of the model, so the flag is up before the grid hears of the change.
    connect(correos, &Db::DataSet::aboutToReset, this, [this] { FSiguiendoDatos = true; });
    connect(correos, &Db::DataSet::rowAboutToBeRemoved, this, [this] { FSiguiendoDatos = true; });
    FModelo = new Db::DataSetModel(correos, this);
    for (const ColumnaCorreo &c : ColumnasCorreo)
        FModelo->addColumn(c.campo.toString(), c.titulo.toString(), c.tipo);
    FVista = new ModeloCorreos(this);
    FVista->setSourceModel(FModelo);
    // Qt calls slots in the order they were connected, so those the model connected when it was
    // built run first, and MostrarFilaActual then sees the new row count.
    connect(correos, &Db::DataSet::currentChanged, this, &TfrmBitacora::MostrarFilaActual);
    connect(correos, &Db::DataSet::rowChanged, this, &TfrmBitacora::ActualizarNavegador);

    auto *grid = static_cast<GridVistaPrevia *>(grdCorreos);
    grid->setModel(FVista);
    // The header has sections only once a model is set, so hiding columns must come after
    // setModel.
    for (int i = 0; i < int(ColumnasCorreo.size()); ++i)
        grid->setColumnHidden(i, ColumnasCorreo[i].ancho == 0);
    // Sections made by setModel start at their default size, so the weights have to be applied
    // again.
    grid->AjustarAnchos();
    // The way from grid to data set: a row the user picks becomes the data set's current row.
    // While FSiguiendoDatos is up, the change comes from rows being reset or removed, and
    // following it would move the data set by mistake. The connection belongs to this selection
    // model, so it has to be made again after each setModel.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &actual) {
        Db::DataSet *filas = FCampaign->DataSourceCorreos();
        if (!FSiguiendoDatos && actual.isValid() && filas->isOpen())
            filas->moveTo(actual.row());
        ActualizarNavegador();
    });
    // The data set took its position before currentChanged was connected, so the first selection
    // is made by hand.
    MostrarFilaActual(correos->recNo());
}

// The way from data set to grid. A row that is negative or past the end leaves the selection as it
// is, and only the label is refreshed.
void TfrmBitacora::MostrarFilaActual(int fila)
{
    // The change is over, so the grid may lead again. Setting the current index below then only
    // asks the data set for the row it has just reported.
    FSiguiendoDatos = false;
    // A click on another column of the same row keeps that column current.
    if (FVista && fila >= 0 && fila < FVista->rowCount() && grdCorreos->currentIndex().row() != fila) {
        // Status is the first visible column; a current cell in one of the hidden columns before
        // it would be out of sight.
        const QModelIndex celda = FVista->index(fila, ColumnaStatus);
        grdCorreos->selectionModel()->setCurrentIndex(celda, QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);
    }
    ActualizarNavegador();
}

void TfrmBitacora::ActualizarNavegador()
{
    // recNo() counts from 0 and the label from 1: at recNo() 2 of 12 rows it reads "3 de 12".
    // Without a campaign, or with its rows closed or empty, it reads "0 de 0".
    const Db::DataSet *correos = FCampaign ? FCampaign->DataSourceCorreos() : nullptr;
    const bool filas = correos && correos->isOpen() && !correos->isEmpty();
    lblNavegador->setText(QStringLiteral("%1 de %2")
                              .arg(filas ? correos->recNo() + 1 : 0)
                              .arg(filas ? correos->recordCount() : 0));
}
