/*
 * Runs the main window of a mail sender: it lists campaigns as cards, loads the focused one,
 * counts down and sends it on a worker thread. Enviar goes through PrepararEnvio and IniciarEnvio
 * to setSegundos, where a positive value counts down, zero starts EnviarCorreos and a negative one
 * stops. The run ends in EnvioFinalizado, which may pass to the next campaign, and in
 * HiloTerminado, which drops the thread. FDetenido, EnvioThread and FConservarCampaign decide
 * whether a list refresh may replace the loaded campaign. FCampaign is swapped and counted under
 * FCampaignCandado, and widgets belong to the window's own thread, which has to keep serving
 * events while a run lasts.
 */
#include "fMainWexo.h"

#include "OsError.h"
#include "dWexo.h"
#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "fAcercade.h"
#include "fBitacora.h"
#include "fInformeEnvio.h"
#include "tPelk.h"
#include "uAvisos.h"
#include "uCampaigns.h"
#include "uColocacion.h"
#include "uCuentas.h"
#include "uLogEnvio.h"
#include "uMyMessage.h"
#include "uMyScreen.h"
#include "uOpciones.h"
#include "uPanelEstado.h"
#include "uVistaTarjetas.h"
#include "uFuncionesXE.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <new>

TfrmMainWexo *frmMainWexo = nullptr;

namespace {

const QColor Verde(0x00, 0x80, 0x00);
const QColor Rojo(0xFF, 0x00, 0x00);
const QColor Negro(Qt::black);
const QColor Gris(Qt::gray);
const QColor ColorEnviados(0x16, 0xA0, 0x85);
const QColor ColorErrores(0xC0, 0x39, 0x2B);

constexpr int PasoAlfa = 10;
constexpr int AlfaMinimo = 100;   // the fade goes on while the opacity is above this
constexpr int IntervaloAlfaMs = 3;
constexpr int AnchoListaCuentas = 300;

const QString TextoSeleccione = QStringLiteral("Seleccione una campaña");
const QString TextoNingunEnviado = QStringLiteral("Ningún correo se ha enviado");

// Texts of the counters and the countdown.
QString TextoEnviados(int n)
{
    // Zero and negative counts share one text, and 1 needs a singular of its own, so 0, 1 and 5
    // give three different sentences.
    if (n <= 0)
        return TextoNingunEnviado;
    return n == 1 ? QStringLiteral("Enviado 1 correo") : QStringLiteral("Enviado %1 correos").arg(n);
}

QString TextoErrores(int n)
{
    if (n <= 0)
        return QStringLiteral("No hay errores");
    return n == 1 ? QStringLiteral("Hay 1 error en el envío") : QStringLiteral("Hay %1 errores en el envío").arg(n);
}

QString TextoFaltan(int segundos)
{
    return QStringLiteral("Faltan %1 segundos").arg(segundos);
}

void ponerColor(QWidget *control, const QColor &color)
{
    // The change is made on a copy of the control's palette and set back, so the other colour
    // roles keep their values.
    QPalette paleta = control->palette();
    paleta.setColor(QPalette::WindowText, color);
    control->setPalette(paleta);
}

QIcon icono(const char *nombre)
{
    // The name is put into a resource path: "enviar" gives ":/icons/enviar.svg".
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(nombre)));
}

// An error that means the program is short of memory or system resources.
bool faltanRecursos(const std::exception &e)
{
    // A dynamic_cast on a pointer gives null for another type instead of throwing, so the two
    // kinds of error can be tried one after the other.
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return true;
    const auto *os = dynamic_cast<const EOSError *>(&e);
    // `os` is null for other exceptions and has to be tested first. EMFILE is the process's own
    // limit of open files and ENFILE the whole system's; both count as a shortage here, as ENOMEM
    // does.
    return os && (os->Codigo() == ENOMEM || os->Codigo() == EMFILE || os->Codigo() == ENFILE);
}

} // namespace

QString TfrmMainWexo::TextoTitulo()
{
    return QStringLiteral("Sistema de Envios Velora Mailing 2024");
}

// The action runs at once, inside this call, so a lambda passed here may capture locals by
// reference. What is caught is std::exception and its descendants; anything else still goes
// through.
template <typename Accion>
void TfrmMainWexo::Proteger(Accion &&accion)
{
    try {
        accion();
    } catch (const std::exception &e) {
        apeZARNException(e);
    }
}

// A slot for a handler: errors it raises go to the application's handler, never into Qt.
template <typename Metodo>
auto TfrmMainWexo::Manejador(Metodo metodo)
{
    // The returned lambda is called long after this function has ended, so `metodo` is captured by
    // value. It takes no arguments, and Qt drops those of the signal, which lets clicked(bool)
    // reach a handler without parameters. The deduced return type means this definition has to
    // stand before its first use.
    return [this, metodo] { Proteger([this, metodo] { (this->*metodo)(); }); };
}

TfrmMainWexo::TfrmMainWexo(TdmWexo &dm, QWidget *parent)
    : QMainWindow(parent, Qt::Tool)
    , FDm(dm)
    , FLog(std::make_unique<TLogEnvio>())
    , timWEXO(new QTimer(this))
    , FDesvanecer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmMainWexo"));
    setWindowTitle(TextoTitulo());
    QApplication::setApplicationDisplayName(TextoTitulo());
    setWindowIcon(icono("velsend"));
    FondoBlanco(this);

    // CrearBandeja takes the window's icon and title for the tray icon, so both are set above
    // before it runs.
    CrearControles();
    CrearAcciones();
    CrearBandeja();

    timWEXO->setObjectName(QStringLiteral("timWEXO"));
    // One tick is one second, which makes FSegundos a number of seconds: timWEXOTimer takes one
    // off at each tick.
    timWEXO->setInterval(1000);
    connect(timWEXO, &QTimer::timeout, this, Manejador(&TfrmMainWexo::timWEXOTimer));
    FDesvanecer->setInterval(IntervaloAlfaMs);
    connect(FDesvanecer, &QTimer::timeout, this, &TfrmMainWexo::PasoDesvanecer);
    // This is the state of the whole application, not of this window: moving to the report window
    // keeps it active and starts no fade. States other than active and inactive change nothing.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState estado) {
        if (estado == Qt::ApplicationActive)
            apeZARNActivate();
        else if (estado == Qt::ApplicationInactive)
            apeZARNDeactivate();
    });

    // The classic size, or wider where the status bar's texts need it with this font.
    const int ancho = std::max(714, statusBar()->minimumSizeHint().width());
    // Possible once CrearControles has filled the status bar, whose hint decides: a hint of 800
    // gives 800, a hint of 600 leaves 714. The same width becomes the minimum, so the panels'
    // texts cannot be squeezed later.
    resize(ancho, 451);
    setMinimumWidth(ancho);
    (new TColocador(this, TColocador::Lugar::AbajoDerechaPrimeraVez))->Colocar();
    frmMainWexo = this;
}

TfrmMainWexo::~TfrmMainWexo()
{
    // The threads go first, because they work with the loaded campaign and add lines to the
    // report, both released below. This call runs an event loop, so the window must still be whole
    // here.
    DetenerYEsperarHilos();
    // The report window follows the report: it goes first.
    delete frmInformeEnvio;
    FLog.reset();
    // Goes through CerrarCampaign instead of leaving it to the smart pointer, so that Cerrar is
    // called on the campaign before it is destroyed.
    CerrarCampaign();
    if (frmMainWexo == this)
        frmMainWexo = nullptr;
}

void TfrmMainWexo::CrearControles()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *raiz = new QVBoxLayout(central);
    raiz->setContentsMargins(6, 6, 6, 0);
    // Cards on the left, the loaded campaign and the totals on the right.
    auto *arriba = new QHBoxLayout;
    // The stretch gives the cards the extra width, since the right panel's is fixed. The row as a
    // whole takes the extra height in the same way, and the sending panel below keeps its own.
    arriba->addWidget(CrearTarjetas(central), 1);
    arriba->addWidget(CrearPanelDerecho(central));
    raiz->addLayout(arriba, 1);
    raiz->addWidget(CrearPanelEnvios(central));
    setStatusBar(CrearBarraEstado());
}

QWidget *TfrmMainWexo::CrearTarjetas(QWidget *padre)
{
    grdCampaigns = new TVistaTarjetas(padre);
    grdCampaigns->setObjectName(QStringLiteral("grdCampaigns"));
    grdCampaigns->setTextoVacio(QStringLiteral("<No hay campañas, vaya a Velora Mailing y cree algunas>"));
    auto *tarjeta = new TTarjetaDelegate({{TdmWexo::colNombre, QString(), true},
                                          {TdmWexo::colStatus, QString()},
                                          {TdmWexo::colPorEnviar, QStringLiteral("Por enviar")},
                                          {TdmWexo::colBase, QStringLiteral("Base")}},
                                         grdCampaigns);
    QFont grande = font();
    grande.setPixelSize(19);
    tarjeta->setFuenteGrande(grande);
    grdCampaigns->setItemDelegate(tarjeta);
    // setModel installs a new selection model, so the currentChanged connection below has to come
    // after it; a later setModel would leave that connection on the old one.
    grdCampaigns->setModel(FDm.memCampaigns());
    grdCampaigns->setModelColumn(TdmWexo::colNombre); // incremental search looks at the names
    grdCampaigns->setContextMenuPolicy(Qt::CustomContextMenu);

    ppCampaigns = new QMenu(this);
    ppCampaigns->setObjectName(QStringLiteral("ppCampaigns"));
    ppCampaigns->addAction(QStringLiteral("Actualizar"), this, Manejador(&TfrmMainWexo::FormShow))
        ->setObjectName(QStringLiteral("mnCampaignsActualizar"));
    // A scroll area reports the point in viewport coordinates, hence the mapping through the
    // viewport and not through the view.
    connect(grdCampaigns, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &punto) { ppCampaigns->popup(grdCampaigns->viewport()->mapToGlobal(punto)); });
    // A card focused by the user loads its campaign. While SeleccionarTarjeta moves the focus
    // FEnfocando is true and nothing is loaded here, otherwise the campaign would be read twice.
    connect(grdCampaigns->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!FEnfocando)
            Proteger([this] { CargarCampaign(); });
    });
    connect(grdCampaigns, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { Proteger([&] { grdCampaignsDBCVCellDblClick(index); }); });
    // Connected after setModel, so the view has already handled the reset, which clears its
    // current index, when EnfocarTarjeta chooses a card again.
    connect(FDm.memCampaigns(), &QAbstractItemModel::modelReset, this, Manejador(&TfrmMainWexo::EnfocarTarjeta));
    // Campaign files the list could not read are reported like any other unhandled error.
    connect(&FDm, &TdmWexo::ExcepcionNoControlada, this, &TfrmMainWexo::RegistrarError);
    return grdCampaigns;
}

QWidget *TfrmMainWexo::CrearPanelDerecho(QWidget *padre)
{
    auto *panel = new QWidget(padre);
    panel->setObjectName(QStringLiteral("pnlDerecho"));
    panel->setFixedWidth(300);
    auto *rejilla = new QGridLayout(panel);
    rejilla->setContentsMargins(8, 4, 4, 4);
    rejilla->setHorizontalSpacing(8);
    rejilla->setVerticalSpacing(10);
    rejilla->setColumnStretch(1, 1);
    // Adds one line of picture and text below the existing ones and returns the label, so the
    // order of the calls is the order on screen.
    const auto fila = [&](const char *nombre, const char *imagen, const QString &texto, const QColor &color) {
        // An empty QGridLayout already counts one row, so the first line lands in row 1 and the
        // next in row 2.
        const int n = rejilla->rowCount();
        auto *dibujo = new QLabel(panel);
        dibujo->setPixmap(icono(imagen).pixmap(32, 32));
        dibujo->setFixedSize(32, 32);
        auto *etiqueta = new QLabel(texto, panel);
        etiqueta->setObjectName(QLatin1String(nombre));
        // Campaign names and other data end up in these labels; with the default automatic format,
        // a name that looks like markup would be rendered as rich text.
        etiqueta->setTextFormat(Qt::PlainText);
        etiqueta->setWordWrap(true);
        ponerColor(etiqueta, color);
        rejilla->addWidget(dibujo, n, 0, Qt::AlignTop);
        rejilla->addWidget(etiqueta, n, 1, Qt::AlignVCenter);
        return etiqueta;
    };
    lblCampaigns = fila("lblCampaigns", "campana", QStringLiteral("Campaña"), Negro);
    QFont titulo = lblCampaigns->font();
    titulo.setPointSizeF(titulo.pointSizeF() * 1.5);
    titulo.setBold(true);
    lblCampaigns->setFont(titulo);
    lblTotalCorreoCampaign = fila("lblTotalCorreoCampaign", "correo", TextoSeleccione, Negro);
    lblBase = fila("lblBase", "base", TextoSeleccione, Gris);
    lblTotalCorreos = fila("lblTotalCorreos", "correos", QStringLiteral("0 total de correos"), Gris);
    lblEnviados = fila("lblEnviados", "enviado", TextoEnviados(0), ColorEnviados);
    lblErrores = fila("lblErrores", "error", TextoErrores(0), ColorErrores);
    // The six lines fill rows 1 to 6, so the stretch goes to the empty row 7. Setting it extends
    // the grid, so the next rowCount() is 8 and the progress bar sits at the bottom.
    rejilla->setRowStretch(rejilla->rowCount(), 1);
    pbrCorreosCuenta = new QProgressBar(panel);
    pbrCorreosCuenta->setObjectName(QStringLiteral("pbrCorreosCuenta"));
    pbrCorreosCuenta->setTextVisible(false);
    // A range of 0 to 1 with value 0 shows an empty bar until ActualizarCuentasCorreo sets the
    // real maximum.
    pbrCorreosCuenta->setRange(0, 1);
    pbrCorreosCuenta->setValue(0);
    pbrCorreosCuenta->setFixedHeight(14);
    rejilla->addWidget(pbrCorreosCuenta, rejilla->rowCount(), 0, 1, 2);
    return panel;
}

QWidget *TfrmMainWexo::CrearPanelEnvios(QWidget *padre)
{
    // The day's counter and the report; the account to start with and the commands.
    pnlEnvios = new QWidget(padre);
    pnlEnvios->setObjectName(QStringLiteral("pnlEnvios"));
    lblCorreosDia = new QLabel(TextoNingunEnviado, pnlEnvios);
    lblCorreosDia->setObjectName(QStringLiteral("lblCorreosDia"));
    lblCorreosDia->setTextFormat(Qt::PlainText);

    btnVerErrores = new QToolButton(pnlEnvios);
    btnVerErrores->setObjectName(QStringLiteral("btnVerErrores"));
    btnVerErrores->setText(QStringLiteral("&Informe"));
    btnVerErrores->setIcon(icono("informe"));
    btnVerErrores->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button keeps two parts: its face emits clicked and opens the report, its arrow opens the
    // menu with the save and clear commands.
    btnVerErrores->setPopupMode(QToolButton::MenuButtonPopup);
    // There is nothing to show yet; AgregarLog enables it together with bbtVerInforme when the
    // first line arrives.
    btnVerErrores->setEnabled(false);
    ppInforme = new QMenu(btnVerErrores);
    ppInforme->setObjectName(QStringLiteral("ppInforme"));
    ppInforme->addAction(QStringLiteral("&Guardar informe..."), this, Manejador(&TfrmMainWexo::mnGuardarInformeClick))
        ->setObjectName(QStringLiteral("mnGuardarInforme"));
    ppInforme->addAction(QStringLiteral("&Limpiar informe"), this, Manejador(&TfrmMainWexo::mnLimpiarinformeClick))
        ->setObjectName(QStringLiteral("mnLimpiarinforme"));
    btnVerErrores->setMenu(ppInforme);
    connect(btnVerErrores, &QToolButton::clicked, this, Manejador(&TfrmMainWexo::btnVerErroresClick));

    auto *etiquetaCuentas = new QLabel(QStringLiteral("Cuentas:"), pnlEnvios);
    // The combo is created as a child of pnlEnvios, so the panel has to exist by now, and setBuddy
    // needs the combo right after.
    CrearComboCuentas();
    etiquetaCuentas->setBuddy(lcbCuentas);
    btnActualizarCuentas = new QToolButton(pnlEnvios);
    btnActualizarCuentas->setObjectName(QStringLiteral("btnActualizarCuentas"));
    btnActualizarCuentas->setIcon(icono("actualizar"));
    btnActualizarCuentas->setToolTip(QStringLiteral("Actualizar cuentas"));
    // Stays off until ActualizarCuentas has found at least one account.
    btnActualizarCuentas->setEnabled(false);
    connect(btnActualizarCuentas, &QToolButton::clicked, this, Manejador(&TfrmMainWexo::btnActualizarCuentasClick));

    const auto boton = [this](const char *nombre, const char *imagen, const QString &texto,
                              void (TfrmMainWexo::*metodo)()) {
        auto *b = new QPushButton(icono(imagen), texto, pnlEnvios);
        b->setObjectName(QLatin1String(nombre));
        connect(b, &QPushButton::clicked, this, Manejador(metodo));
        return b;
    };
    btnEnviar = boton("btnEnviar", "enviar", QStringLiteral("Enviar"), &TfrmMainWexo::btnEnviarClick);
    btnDetener = boton("btnDetener", "detener", QStringLiteral("Detener"), &TfrmMainWexo::btnDetenerClick);
    btnDetener->setEnabled(false);
    btnActualizar = boton("btnActualizar", "actualizar", QStringLiteral("Actualizar"), &TfrmMainWexo::FormShow);

    auto *rejilla = new QGridLayout(pnlEnvios);
    rejilla->setContentsMargins(0, 4, 0, 4);
    rejilla->addWidget(lblCorreosDia, 0, 0, 1, 4);
    rejilla->addWidget(btnVerErrores, 0, 5, 1, 2, Qt::AlignRight);
    rejilla->addWidget(etiquetaCuentas, 1, 0);
    rejilla->addWidget(lcbCuentas, 1, 1);
    rejilla->addWidget(btnActualizarCuentas, 1, 2);
    // Column 3 holds no control in this row and takes the extra width, which keeps the commands in
    // columns 4 to 6 at the right edge.
    rejilla->setColumnStretch(3, 1);
    rejilla->addWidget(btnEnviar, 1, 4);
    rejilla->addWidget(btnDetener, 1, 5);
    rejilla->addWidget(btnActualizar, 1, 6);
    return pnlEnvios;
}

void TfrmMainWexo::CrearComboCuentas()
{
    // The account store's rows: the combo shows the name, its list name and address.
    lcbCuentas = new QComboBox(pnlEnvios);
    lcbCuentas->setObjectName(QStringLiteral("lcbCuentas"));
    FModeloCuentas = new Db::DataSetModel(FDm.dtsCuentas(), lcbCuentas);
    // The order of the columns matters: a closed QComboBox shows model column 0 unless told
    // otherwise, so the name comes first and the address appears in the drop-down table.
    FModeloCuentas->addColumn(QStringLiteral("Nombre"), QString());
    FModeloCuentas->addColumn(QStringLiteral("Correo_Electronico"), QString());
    auto *lista = new QTableView(lcbCuentas);
    lista->horizontalHeader()->hide();
    lista->verticalHeader()->hide();
    lista->horizontalHeader()->setStretchLastSection(true);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setShowGrid(false);
    lista->setMinimumWidth(AnchoListaCuentas);
    lcbCuentas->setModel(FModeloCuentas);
    lcbCuentas->setView(lista);
    lcbCuentas->setMinimumWidth(180);
    // The width follows the minimum settings and not the contents, so a long account name does not
    // widen the panel.
    lcbCuentas->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // No account is chosen at first, and ValorCuenta then answers 0.
    lcbCuentas->setCurrentIndex(-1);
    lcbCuentas->setEnabled(false);
}

QStatusBar *TfrmMainWexo::CrearBarraEstado()
{
    auto *barra = new QStatusBar(this);
    barra->setObjectName(QStringLiteral("sbVosk"));
    barra->setSizeGripEnabled(false);
    // Each counter panel is as wide as its longest text (at least its classic width); the
    // status message takes the rest.
    constexpr int Muchos = 9999;
    // The order of this table is the index used with sbVosk.at(): 0 is the status message, 1 the
    // sent mails, 2 the errors and 3 the countdown. Moving a row means changing those calls too.
    const struct
    {
        const char *imagen;
        int ancho;
        QString texto;
        QStringList masLargos;
    } paneles[] = {
        {nullptr, 250, QStringLiteral("Seleccione una campaña y haga clic en enviar"),
         {QStringLiteral("Seleccione una campaña y haga clic en enviar")}},
        {"enviado", 180, TextoEnviados(0), {TextoEnviados(0), TextoEnviados(Muchos)}},
        {"error", 150, TextoErrores(0), {TextoErrores(Muchos)}},
        {"reloj", 0, QStringLiteral("Detenido por ahora"), {QStringLiteral("Detenido por ahora"), TextoFaltan(Muchos)}},
    };
    for (const auto &p : paneles) {
        auto *panel = new TPanelEstado(p.imagen ? icono(p.imagen) : QIcon(), barra);
        panel->setObjectName(QStringLiteral("sbVoskPanel%1").arg(sbVosk.size()));
        panel->setTexto(p.texto);
        // Grows from the classic width to the widest sample: a panel of 150 stays at 150 when its
        // text needs 140 and becomes 170 when it needs 170. The clock starts from 0, so its texts
        // alone decide.
        int ancho = p.ancho;
        for (const QString &texto : p.masLargos)
            ancho = std::max(ancho, panel->AnchoPara(texto));
        // True for the first panel, because the list is filled at the end of the loop. That one
        // stretches; the others are permanent widgets of fixed width, so a counter going from 9 to
        // 10 does not move its neighbours.
        if (sbVosk.isEmpty()) {
            panel->setMinimumWidth(ancho);
            barra->addWidget(panel, 1);
        } else {
            panel->setFixedWidth(ancho);
            barra->addPermanentWidget(panel);
        }
        sbVosk << panel;
    }
    // Needs the loop above to have run, since panel 3 is the last one it adds.
    connect(sbVosk.at(3), &TPanelEstado::dobleClic, this, Manejador(&TfrmMainWexo::sbVoskPanels3DblClick));
    return barra;
}

void TfrmMainWexo::CrearAcciones()
{
    // The bar manager's menus exist for their commands only: the bar itself stays hidden.
    auto *barMenu = new QMenuBar(this);
    barMenu->setObjectName(QStringLiteral("barMenu"));
    setMenuBar(barMenu);
    barMenu->hide();
    // Ties a menu command to the same methods as the buttons, so both ways take the same path. The
    // action is returned because some of them are enabled and disabled later in step with their
    // button.
    const auto accion = [this](QMenu *menu, const char *nombre, const QString &texto, const char *imagen,
                               void (TfrmMainWexo::*metodo)()) {
        QAction *a = menu->addAction(texto, this, Manejador(metodo));
        a->setObjectName(QLatin1String(nombre));
        if (imagen)
            a->setIcon(icono(imagen));
        return a;
    };
    QMenu *envios = barMenu->addMenu(QStringLiteral("Envios"));
    bbtEnviar = accion(envios, "bbtEnviar", QStringLiteral("Enviar"), "enviar", &TfrmMainWexo::btnEnviarClick);
    bbtDetener = accion(envios, "bbtDetener", QStringLiteral("Detener"), "detener", &TfrmMainWexo::btnDetenerClick);
    bbtDetener->setEnabled(false);
    bbtOcultar = accion(envios, "bbtOcultar", QStringLiteral("&Ocultar"), nullptr, &TfrmMainWexo::bbtOcultarClick);
    bbtSalir = accion(envios, "bbtSalir", QStringLiteral("Salir"), nullptr, &TfrmMainWexo::mnSalirClick);
    QMenu *ver = barMenu->addMenu(QStringLiteral("&Ver"));
    bbtVerInforme = accion(ver, "bbtVerInforme", QStringLiteral("&Informe"), "informe", &TfrmMainWexo::btnVerErroresClick);
    // Starts disabled like btnVerErrores; the methods that change one change the other.
    bbtVerInforme->setEnabled(false);
    bbtActualizar = accion(ver, "bbtActualizar", QStringLiteral("&Actualizar"), "actualizar", &TfrmMainWexo::FormShow);
    QMenu *ayuda = barMenu->addMenu(QStringLiteral("Ay&uda"));
    bbtAcercade = accion(ayuda, "bbtAcercade", QStringLiteral("Acerca de..."), nullptr, &TfrmMainWexo::bbtAcercadeClick);
}

void TfrmMainWexo::CrearBandeja()
{
    tryVOSK = new QSystemTrayIcon(windowIcon(), this);
    tryVOSK->setObjectName(QStringLiteral("tryVOSK"));
    tryVOSK->setToolTip(windowTitle());
    ppWexo = new QMenu(this);
    ppWexo->setObjectName(QStringLiteral("ppWexo"));
    QAction *abrir = ppWexo->addAction(QStringLiteral("&Abrir"), this, Manejador(&TfrmMainWexo::Abrir));
    abrir->setObjectName(QStringLiteral("mnAbrir"));
    ppWexo->setDefaultAction(abrir);
    ppWexo->addAction(QStringLiteral("&Ver informe"), this, Manejador(&TfrmMainWexo::btnVerErroresClick))
        ->setObjectName(QStringLiteral("mnVerinforme"));
    ppWexo->addAction(QStringLiteral("&Salir"), this, Manejador(&TfrmMainWexo::mnSalirClick))
        ->setObjectName(QStringLiteral("mnSalir"));
    tryVOSK->setContextMenu(ppWexo);
    connect(tryVOSK, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason razon) {
        // Many Linux panels report a single click only.
        if (razon == QSystemTrayIcon::DoubleClick || razon == QSystemTrayIcon::Trigger)
            Proteger([this] { Abrir(); });
    });
    tryVOSK->show();
    // With a notification area the notices show as the icon's balloons.
    FDm.Avisos()->setBandeja(tryVOSK);
}

// --- Showing, hiding, quitting ------------------------------------------------------------

void TfrmMainWexo::Abrir()
{
    // On a hidden window show() also refreshes the list, through showEvent and FormShow. Removing
    // just the minimised bit lets a maximised window come back maximised, and the last two calls
    // bring it to the front.
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void TfrmMainWexo::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A spontaneous event comes from the window system, for instance when the window is restored
    // from minimised. Those do not reload the list; a show() made by the program does.
    if (!event->spontaneous())
        Proteger([this] { FormShow(); });
}

void TfrmMainWexo::FormShow()
{
    ActualizarGUI();
}

void TfrmMainWexo::closeEvent(QCloseEvent *event)
{
    // Closing hides: the program stays in the notification area until "Salir". With no
    // notification area nothing could show the window again, so closing it quits.
    event->ignore();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        Proteger([this] { mnSalirClick(); });
}

void TfrmMainWexo::bbtOcultarClick()
{
    hide();
}

void TfrmMainWexo::mnSalirClick()
{
    // Window and icon disappear before the wait, which can last as long as the mail in hand.
    // quit() comes last, when the threads have ended.
    hide();
    tryVOSK->hide();
    DetenerYEsperarHilos();
    QApplication::quit();
}

void TfrmMainWexo::DetenerYEsperarHilos()
{
    // Runs for Salir and once more in the destructor; the second time FHilos is empty and it
    // returns at once. The flag goes up before the wait because events are still handled during
    // it, and EnviarCorreos, EnvioFinalizado and IniciarTimer all test it.
    FSaliendo = true; // no countdown and no new run from here on
    timWEXO->stop();
    if (FHilos.isEmpty())
        return;
    // The threads make synchronous calls into this thread until they end: keep serving them,
    // so the mail in hand and its outcome are not lost.
    for (TPelkEnvioThread *hilo : std::as_const(FHilos))
        hilo->setDetener(true);
    // HiloTerminado emits HilosTerminados when it removes the last thread. It runs from this
    // thread's event loop, so the signal cannot slip by between the check of FHilos above and
    // exec().
    QEventLoop espera;
    connect(this, &TfrmMainWexo::HilosTerminados, &espera, &QEventLoop::quit);
    espera.exec();
}

void TfrmMainWexo::apeZARNActivate()
{
    // The timer stops before the opacity goes back to full, otherwise the next step would go on
    // fading an active window.
    FDesvanecer->stop();
    FAlfa = 255;
    setWindowOpacity(1.0);
}

void TfrmMainWexo::apeZARNDeactivate()
{
    // A window already faded is left as it is, so a second deactivation does not make it fainter.
    if (FAlfa > AlfaMinimo)
        FDesvanecer->start();
}

void TfrmMainWexo::PasoDesvanecer()
{
    // From 255 the fifteenth step gives 105, still above the minimum of 100, and the sixteenth
    // gives 95 and stops the timer. At 3 ms a step that is about 48 ms, and the value stays far
    // from wrapping below zero.
    FAlfa = quint8(FAlfa - PasoAlfa);
    setWindowOpacity(FAlfa / 255.0);
    if (FAlfa <= AlfaMinimo)
        FDesvanecer->stop();
}

// --- The report ----------------------------------------------------------------------------

void TfrmMainWexo::AgregarLog(const QString &linea)
{
    // A worker thread hands the line over and blocks until it is in the report, so lines keep
    // their order. The comparison is needed because a blocking call queued to the current thread
    // would wait for itself. It also means the window's thread must keep running events while a
    // worker is alive.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, linea] { AgregarLog(linea); }, Qt::BlockingQueuedConnection);
        return;
    }
    FLog->Agregar(linea);
    btnVerErrores->setEnabled(!FLog->isEmpty());
    bbtVerInforme->setEnabled(!FLog->isEmpty());
}

void TfrmMainWexo::LimpiarLog()
{
    // Does not change threads as AgregarLog does, so it has to be called from the window's own
    // thread.
    FLog->Limpiar();
    btnVerErrores->setEnabled(false);
    bbtVerInforme->setEnabled(false);
}

void TfrmMainWexo::mnLimpiarinformeClick()
{
    LimpiarLog();
}

void TfrmMainWexo::btnVerErroresClick()
{
    // Created at the first request and reused afterwards; as a child of this window it follows it.
    if (!frmInformeEnvio)
        frmInformeEnvio = new TfrmInformeEnvio(*FLog, FDm, this);
    // Copies the whole report into the window first, which covers the lines added before the
    // window existed.
    frmInformeEnvio->btnActualizarClick();
    frmInformeEnvio->show();
    frmInformeEnvio->raise();
    frmInformeEnvio->activateWindow();
}

void TfrmMainWexo::mnGuardarInformeClick()
{
    // An empty name means the dialog was cancelled, and then nothing is written.
    if (const QString archivo = TfrmInformeEnvio::ElegirArchivoInforme(this, FDm.RutaDocumentos()); !archivo.isEmpty())
        GuardarInforme(archivo);
}

bool TfrmMainWexo::GuardarInforme(const QString &archivo)
{
    // Writes the lines of the report itself, not the copy held by the report window, so it works
    // when that window was never opened.
    return TfrmInformeEnvio::EscribirInforme(FLog->Lineas(), archivo, *FDm.msg());
}

void TfrmMainWexo::apeZARNException(const std::exception &e)
{
    // The report gets the error first, whatever its kind; only a shortage of memory or files is
    // also brought up as a notice, since the user has to act on it.
    RegistrarError(QString::fromUtf8(e.what()));
    if (faltanRecursos(e))
        FDm.MostrarNotificacion(TextoTitulo(),
                                QStringLiteral("No hay memoria para continuar. Cierra y Abre WEXO para intentar "
                                               "liberar recursos."));
}

void TfrmMainWexo::RegistrarError(const QString &mensaje)
{
    AgregarLog(QStringLiteral("Error no controlado: %1").arg(mensaje));
}

void TfrmMainWexo::grdCampaignsDBCVCellDblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // exec() runs its own event loop, so a countdown keeps ticking and may start a run while this
    // dialog is open.
    TfrmBitacora bitacora(FDm, this);
    bitacora.setBarra(false);
    // The name is taken from the row's name column, whichever column the index given here points
    // to.
    bitacora.setNombreCampaign(index.siblingAtColumn(TdmWexo::colNombre).data().toString());
    bitacora.exec();
}

void TfrmMainWexo::bbtAcercadeClick()
{
    TfrmAcercade acercade(FDm, this);
    acercade.exec();
}

// --- Campaigns ------------------------------------------------------------------------------

void TfrmMainWexo::ActualizarCampaigns()
{
    FDm.ActualizarCampaigns();
}

void TfrmMainWexo::ActualizarGUI()
{
    // The rebuild focuses a card, and focusing a card loads its campaign (EnfocarTarjeta).
    ActualizarCampaigns();
    const int total = FDm.CorreosTotal();
    lblTotalCorreos->setText(total == 0 ? QStringLiteral("No se tienen correos por enviar")
                                        : QStringLiteral("Se tienen %1 correos por enviar").arg(total));
}

int TfrmMainWexo::FilaDe(const QString &nombre) const
{
    QAbstractItemModel *lista = FDm.memCampaigns();
    // With no rows there is no index from which match() could start.
    if (lista->rowCount() == 0)
        return -1;
    const QModelIndexList encontradas =
        lista->match(lista->index(0, TdmWexo::colNombre), Qt::DisplayRole, nombre, 1, Qt::MatchExactly);
    // The search starts at row 0 and stops at the first exact match: a name on the third card
    // gives 2, an unlisted one gives -1.
    return encontradas.isEmpty() ? -1 : encontradas.constFirst().row();
}

void TfrmMainWexo::EnfocarTarjeta()
{
    // After a rebuild the loaded campaign keeps its card (and is read again), so a refresh never
    // swaps the campaign the user chose, the one counting down or the one being sent. The first
    // card only when the loaded campaign is not listed; the campaign of a run that has just
    // finished stays loaded, so the window shows how it ended.
    const int fila = FCampaign ? FilaDe(FCampaign->NombreCampaign()) : -1;
    const bool conservar = FCampaign && (FConservarCampaign || !FDetenido || EnvioActivo());
    // The campaign in use has no card now, so no card is marked and the campaign stays loaded.
    if (fila < 0 && conservar) {
        SeleccionarTarjeta(-1);
        return;
    }
    if (FDm.memCampaigns()->rowCount() == 0)
        return;
    // A row found is kept, and -1 becomes 0, the first card. During a countdown or a run the
    // CargarCampaign below returns at once, so a refresh then just puts the mark back on its card.
    SeleccionarTarjeta(std::max(fila, 0));
    CargarCampaign();
}

void TfrmMainWexo::SeleccionarTarjeta(int fila)
{
    // The caller loads the campaign itself, once.
    FEnfocando = true;
    // currentChanged is delivered inside setCurrentIndex, so the flag covers it. The guard lowers
    // the flag even if that call throws; left up, it would keep the user's own choices from
    // loading.
    const auto fin = qScopeGuard([this] { FEnfocando = false; });
    grdCampaigns->setCurrentIndex(fila < 0 ? QModelIndex() : FDm.memCampaigns()->index(fila, TdmWexo::colNombre));
}

void TfrmMainWexo::CerrarCampaign()
{
    std::unique_ptr<TCampaign> anterior;
    {
        // The pointer is moved out under the lock, and Cerrar runs after the lock is released.
        // PorEnviar therefore finds either the campaign or null, and does not have to wait for the
        // closing.
        QMutexLocker candado(&FCampaignCandado);
        anterior = std::move(FCampaign);
    }
    if (anterior)
        anterior->Cerrar();
}

void TfrmMainWexo::CargarCampaign()
{
    // The running thread uses the loaded campaign; a countdown is for the loaded one too.
    if (EnvioActivo() || !FDetenido)
        return;
    const QModelIndex actual = grdCampaigns->currentIndex();
    if (!actual.isValid())
        return;
    // Errors are dealt with here, with a report line and a beep, and are not passed on. Callers
    // cannot learn of a failed load from an exception, so they have to check FCampaign themselves.
    try {
        const QString nombre = actual.siblingAtColumn(TdmWexo::colNombre).data().toString();
        // Shown before anything can fail, so the title names the chosen card even when its
        // campaign cannot be read.
        lblCampaigns->setText(nombre);
        CerrarCampaign();
        {
            // Built before the lock is taken, so only the assignment happens under it. If the
            // constructor throws, FCampaign is still null from CerrarCampaign and PorEnviar gives
            // 0.
            auto nueva = std::make_unique<TCampaign>(&FDm, nombre);
            QMutexLocker candado(&FCampaignCandado);
            FCampaign = std::move(nueva);
        }
        FCampaign->Cargar();
        MostrarPorEnviar(PorEnviar());
        lblBase->setText(QStringLiteral("Base %1").arg(actual.siblingAtColumn(TdmWexo::colBase).data().toString()));
    } catch (const std::exception &e) {
        apeZARNException(e);
        QApplication::beep();
    }
}

int TfrmMainWexo::PorEnviar() const
{
    QMutexLocker candado(&FCampaignCandado);
    // With no campaign loaded the count is 0, which callers treat like a campaign with nothing
    // left to send.
    return FCampaign ? FCampaign->TotalParaSinEnviar() : 0;
}

void TfrmMainWexo::MostrarPorEnviar(int porEnviar)
{
    // A campaign whose file records errors does not read as sent without them.
    const bool conErrores = FCampaign && FCampaign->Status() == csEnviadaConError;
    if (porEnviar == 0 && conErrores)
        lblTotalCorreoCampaign->setText(QStringLiteral("La campaña ha sido enviada con errores"));
    else if (porEnviar == 0)
        lblTotalCorreoCampaign->setText(QStringLiteral("La campaña ha sido enviada"));
    else if (porEnviar == 1)
        lblTotalCorreoCampaign->setText(QStringLiteral("1 correo por enviar en la campaña"));
    else
        lblTotalCorreoCampaign->setText(QStringLiteral("%1 correos pendientes en la campaña").arg(porEnviar));
    // Paints the label at once, since the caller may go on working before the event loop runs
    // again.
    lblTotalCorreoCampaign->repaint();
}

// --- Sending --------------------------------------------------------------------------------

void TfrmMainWexo::btnEnviarClick()
{
    // One run at a time: while a countdown or a run goes on there is nothing to start.
    if (!FDetenido || EnvioActivo())
        return;
    // When PrepararEnvio answers false it has already told the user why, so nothing more is said
    // here.
    if (PrepararEnvio())
        IniciarEnvio(FDm.MinutosPorEnviar());
}

bool TfrmMainWexo::PrepararEnvio()
{
    // The database is changed when the campaign belongs to another one or none is open. With no
    // campaign loaded this step is skipped, and IniciarEnvio reports it.
    if (FCampaign && (FCampaign->Base() != FDm.Base()->NombreBase() || !FDm.EstaAbierta())) {
        try {
            // The open database is closed before the campaign's own is opened; an error in either
            // step ends in the handler below and nothing is sent.
            FDm.CerrarBase();
            FDm.AbrirBase(FCampaign->Base());
        } catch (const std::exception &e) {
            // Nothing starts, and the user is told why on screen, not only in the report.
            VaciarCuentas();
            NoSePuedeEnviar(QString::fromUtf8(e.what()));
            return false;
        }
        ActualizarCuentas();
        FDm.Cuentas()->Locate(qint64(FDm.CuentaPredeterminada()));
    }
    const auto avisar = [this](const QString &texto) {
        FLog->Agregar(texto);
        FDm.MostrarNotificacion(TextoTitulo(), texto);
    };
    // Checked after the possible change of database, so the accounts counted are the ones this
    // campaign would use.
    if (FDm.Cuentas()->Count() == 0) {
        avisar(QStringLiteral("No hay cuentas dadas de alta en Velora Mailing."));
        return false;
    }
    if (FDm.memCampaigns()->rowCount() == 0) {
        avisar(QStringLiteral("No hay campañas por enviar."));
        return false;
    }
    return true;
}

void TfrmMainWexo::NoSePuedeEnviar(const QString &motivo)
{
    // Both values go in one arg() call, which replaces them in a single pass: a "%2" inside a
    // campaign's name stays as it is. FCampaign must not be null; the one caller has tested it.
    const QString texto = QStringLiteral("No se puede enviar la campaña \"%1\": %2").arg(FCampaign->NombreCampaign(), motivo);
    AgregarLog(texto);
    setMsg(texto);
    FDm.MostrarNotificacion(TextoTitulo(), texto);
}

void TfrmMainWexo::IniciarEnvio(int segundos)
{
    // A campaign with nothing left to send (the one a finished run left loaded) is no choice.
    if (!FCampaign || PorEnviar() == 0) {
        FDm.MostrarNotificacion(TextoTitulo(), TextoTitulo(),
                                QStringLiteral("No hay campaña seleccionada o pendiente por enviar."));
        return;
    }
    FDm.MyScreen()->Reloj();
    // Normal() has to follow Reloj() on both paths. The exception is then thrown on, so Proteger
    // can report it.
    try {
        MostrarPorEnviar(PorEnviar());
        setSegundos(segundos);
    } catch (...) {
        FDm.MyScreen()->Normal();
        throw;
    }
    FDm.MyScreen()->Normal();
}

void TfrmMainWexo::setSegundos(int valor)
{
    // The value is the state: negative is stopped, 0 is sending, positive is seconds left.
    // Starting with 3, the ticks bring 2, 1 and 0, and 0 starts the run inside this same call.
    // FDetenido is set before anything else because the list refresh further down reads it.
    FSegundos = valor;
    FDetenido = valor < 0;
    // After Detener the run in hand still ends: nothing new starts before it has.
    const bool libre = valor < 0 && !EnvioActivo();
    btnEnviar->setEnabled(libre);
    bbtEnviar->setEnabled(libre);
    // Besides being free to choose, the combo needs accounts to choose from.
    lcbCuentas->setEnabled(libre && FDm.Cuentas()->Count() > 0);
    grdCampaigns->setEnabled(libre);
    // Enabled for 0 as well, so a run in progress can be stopped and not only a countdown.
    btnDetener->setEnabled(valor >= 0);
    bbtDetener->setEnabled(valor >= 0);
    if (valor > 0)
        timWEXO->start();
    else
        timWEXO->stop();

    TPanelEstado *estado = sbVosk.at(3);
    if (valor < 0) {
        estado->setTexto(QStringLiteral("Envío detenido"));
        // Refreshing resets the model and so runs EnfocarTarjeta, which may load another campaign.
        // That is why it waits until FDetenido already says the sending has stopped.
        ActualizarCampaigns();
    } else if (valor > 0) {
        estado->setTexto(TextoFaltan(valor));
    } else {
        estado->setTexto(QStringLiteral("Enviando"));
        // Shows the new state before the work begins, without waiting for the event loop.
        PintarAhora(estado);
        if (!LimiteDelDia())
            EnviarCorreos();
        else
            FDm.MostrarNotificacion(TextoTitulo(), QStringLiteral("Velora Mailing"),
                                    QStringLiteral("Has enviado el maximo de correos del día"),
                                    QDateTime::currentDateTime());
    }
}

// A day counter that cannot be read does not end the countdown here: the run stops on it
// with its reason.
bool TfrmMainWexo::LimiteDelDia() const
{
    try {
        // Reaching the limit is enough: with 100 allowed, 99 sent lets a run start and 100 does
        // not.
        return FDm.CorreosDeHoy() >= FDm.TotalCorreosDia();
    } catch (const std::exception &) {
        return false;
    }
}

void TfrmMainWexo::timWEXOTimer()
{
    // A failing refresh of the pending count does not stop the countdown.
    try {
        MostrarPorEnviar(PorEnviar());
    } catch (const std::exception &e) {
        apeZARNException(e);
    }
    // Stands outside the try, so the second is taken off whatever happened above. From 1 it gives
    // 0, and the run starts within this tick.
    setSegundos(FSegundos - 1);
}

void TfrmMainWexo::sbVoskPanels3DblClick()
{
    // Skips the wait by leaving one second, so the next tick starts the run. When stopped or
    // already sending the value is not positive and the double click does nothing.
    if (FSegundos > 0)
        setSegundos(1);
}

void TfrmMainWexo::btnDetenerClick()
{
    // Stops the countdown at once, while the thread is merely asked to end. While EnvioActivo()
    // holds, Enviar stays disabled; the end of the run calls setSegundos(-1) again and frees it.
    setSegundos(-1);
    if (EnvioThread)
        EnvioThread->setDetener(true);
}

void TfrmMainWexo::EnviarCorreos()
{
    timWEXO->stop();
    if (FSaliendo || !FCampaign) {
        setSegundos(-1);
        return;
    }
    auto *hilo = new TPelkEnvioThread(&FDm, this, this);
    EnvioThread = hilo;
    // Kept apart from FCampaign so that the end of the run can tell whether the loaded campaign is
    // still the one just sent.
    FNombreEnvio = FCampaign->NombreCampaign();
    FEnvioDetenido = false;
    // The list holds the thread until its finished signal, which can be later than EnvioThread is
    // cleared; DetenerYEsperarHilos waits on this list.
    FHilos << hilo;
    // Connected before start(), so a thread that ends at once is still noticed.
    connect(hilo, &QThread::finished, this, [this, hilo] { HiloTerminado(hilo); });
    // The thread gets a plain pointer and the window stays the owner, which is why CargarCampaign
    // refuses to replace the campaign during a run.
    hilo->setCampaign(FCampaign.get());
    hilo->setIDCuentaActual(IDCuenta());
    QCoreApplication::processEvents();
    hilo->start();
}

void TfrmMainWexo::HiloTerminado(TPelkEnvioThread *hilo)
{
    FHilos.removeOne(hilo);
    // Deletion is left to the event loop, because this runs in a slot answering the thread's own
    // signal.
    hilo->deleteLater();
    // A run that ended without its end-of-run call must not leave the window waiting for it.
    if (EnvioThread == hilo) {
        EnvioThread.clear();
        Proteger([this] { setSegundos(-1); });
    }
    // Wakes DetenerYEsperarHilos if it is waiting; without a wait the signal has no effect.
    if (FHilos.isEmpty())
        emit HilosTerminados();
}

void TfrmMainWexo::EnvioDetenido(const QString &motivo)
{
    // EnvioFinalizado reads this flag and then does not move on to the next campaign.
    // EnviarCorreos clears it when a run starts.
    FEnvioDetenido = true;
    FLog->Agregar(motivo);
    setMsg(motivo);
    FDm.MostrarNotificacion(TextoTitulo(), motivo);
}

void TfrmMainWexo::EnvioFinalizado()
{
    QCoreApplication::processEvents();
    // A run stopped by the user, or by the run itself, ends the sending.
    const bool seguir = EnvioThread && !EnvioThread->Detener() && !FEnvioDetenido && !FSaliendo;
    // Cleared after `seguir` has read its Detener flag. When the thread really finishes,
    // HiloTerminado no longer finds it here, and so does not stop a countdown begun meanwhile for
    // the next campaign.
    EnvioThread.clear();
    {
        // The run's campaign stays loaded through the refreshes: a next block is its own.
        FConservarCampaign = true;
        // Lowers the flag at the end of the block even if a refresh throws; left up, later
        // refreshes would go on holding a campaign that is no longer listed.
        const auto fin = qScopeGuard([this] { FConservarCampaign = false; });
        setSegundos(-1);
        QCoreApplication::processEvents();
        ActualizarGUI();
    }
    QCoreApplication::processEvents();
    // With 500 mails pending and 200 sent, the same campaign still has 300 and the next one is not
    // sought; IniciarTimer can count down for its next block. With 0 left, or another campaign
    // loaded, SiguienteCampaign takes over.
    if (seguir && !(FCampaign && FCampaign->NombreCampaign() == FNombreEnvio && PorEnviar() > 0))
        Proteger([this] { SiguienteCampaign(); });
}

void TfrmMainWexo::IniciarTimer()
{
    // Only for the campaign of the run that just ended. The next campaign, if any, counts down
    // already (or sends): its timer is left alone.
    if (FSaliendo || EnvioActivo() || !FDetenido || !FCampaign || FCampaign->NombreCampaign() != FNombreEnvio)
        return;
    timWEXO->stop();
    // The block wait becomes a new countdown, and at its end the loaded campaign is sent again
    // from what is still pending.
    setSegundos(FDm.BloqueEspera());
    QCoreApplication::processEvents();
}

void TfrmMainWexo::SiguienteCampaign()
{
    // A finished campaign stops the sending, unless the options (of the finished campaign's
    // database) say to go on; then the next campaign with mails to send is prepared exactly as
    // Enviar prepares one (its own main database, its accounts, its default account) and
    // starts after the block wait, under its database's day limit.
    if (FDm.memCampaigns()->rowCount() == 0 || FDm.Opciones()->AlTerminarCampaign() != TAlTerminarCampaign::tmContinuar)
        return;
    // Read now, because PrepararEnvio may open another database before the value is used.
    const int espera = FDm.BloqueEspera();
    // The next campaign is simply the first card of the refreshed list.
    SeleccionarTarjeta(0);
    CargarCampaign();
    // If the first card is still the finished campaign, the sending ends here instead of repeating
    // it. The null check covers a load that failed, which CargarCampaign has already reported.
    if (FCampaign && FCampaign->NombreCampaign() != FNombreEnvio && PrepararEnvio())
        IniciarEnvio(espera);
}

void TfrmMainWexo::VaciarCuentas()
{
    FDm.Cuentas()->Cerrar();
    // The id 0 stands for no account and leaves the combo without a selection.
    setValorCuenta(0);
    btnActualizarCuentas->setEnabled(false);
    lcbCuentas->setEnabled(false);
}

void TfrmMainWexo::IniciarTotales()
{
    MostrarPorEnviar(PorEnviar());
}

void TfrmMainWexo::ActualizarMensaje(const QString &texto)
{
    setMsg(texto);
    AgregarLog(texto);
}

void TfrmMainWexo::ActualizarMensajeNoLog(const QString &texto)
{
    setMsg(texto);
}

void TfrmMainWexo::setMsg(const QString &texto)
{
    sbVosk.at(0)->setTexto(texto);
    PintarAhora(sbVosk.at(0));
}

void TfrmMainWexo::PintarAhora(QWidget *control)
{
    // repaint() draws at once, and processEvents() then lets waiting events in: clicks, timer
    // ticks and calls from the threads. Other handlers may therefore run inside this call, so a
    // caller should have its own state in order first.
    control->repaint();
    QCoreApplication::processEvents();
}

// --- Counters -------------------------------------------------------------------------------

void TfrmMainWexo::CorrectoMas()
{
    setCorrectos(FCorrectos + 1);
}

void TfrmMainWexo::ErrorMas()
{
    setError(FError + 1);
}

void TfrmMainWexo::setCorrectos(int valor)
{
    // Two counts are shown from here on: `valor`, in the panel and in lblEnviados, and the day's
    // total read from FDm, in lblCorreosDia. The first is already on screen when reading the
    // second fails.
    FCorrectos = valor;
    TPanelEstado *panel = sbVosk.at(1);
    panel->setTexto(TextoEnviados(valor));
    panel->setColor(valor <= 0 ? Negro : Verde);
    statusBar()->repaint();
    lblEnviados->setText(panel->Texto());

    int deHoy = 0;
    try {
        deHoy = FDm.CorreosDeHoy();
    } catch (const std::exception &e) {
        // A damaged counter: said here, and a run stops on it before sending.
        lblCorreosDia->setText(QString::fromUtf8(e.what()));
        ponerColor(lblCorreosDia, Rojo);
        PintarAhora(lblCorreosDia);
        return;
    }
    // With a limit of 100, 99 sent shows the plain count in black and 100 shows the completed text
    // in red.
    if (deHoy >= FDm.TotalCorreosDia()) {
        lblCorreosDia->setText(QStringLiteral("Ya se completó el total de correos por día (%1 correos).").arg(deHoy));
        ponerColor(lblCorreosDia, Rojo);
    } else {
        lblCorreosDia->setText(deHoy == 0 ? QStringLiteral("No se ha enviado ningún correo en todo el día")
                                          : QStringLiteral("Se han enviado en el día %1 correos").arg(deHoy));
        ponerColor(lblCorreosDia, Negro);
    }
    PintarAhora(lblCorreosDia);
}

void TfrmMainWexo::setError(int valor)
{
    FError = valor;
    TPanelEstado *panel = sbVosk.at(2);
    panel->setTexto(TextoErrores(valor));
    panel->setColor(valor <= 0 ? Negro : Rojo);
    // The text is taken from the panel, so the label and the status bar cannot differ.
    lblErrores->setText(panel->Texto());
    btnVerErrores->setEnabled(valor > 0);
    bbtVerInforme->setEnabled(valor > 0);
    statusBar()->repaint();
    PintarAhora(lblErrores);
}

// --- Accounts -------------------------------------------------------------------------------

qint64 TfrmMainWexo::ValorCuenta() const
{
    const int fila = lcbCuentas->currentIndex();
    Db::DataSet *cuentas = FDm.Cuentas()->Dataset();
    // A combo row is also the row of the data set. The upper bound covers an index left over from
    // a longer list; it gives 0, as no selection does.
    if (fila < 0 || fila >= cuentas->recordCount())
        return 0;
    return cuentas->recordAt(fila).rowId();
}

void TfrmMainWexo::setValorCuenta(qint64 id)
{
    Db::DataSet *cuentas = FDm.Cuentas()->Dataset();
    int fila = -1;
    // With id 0 the loop does not run and the row stays -1, which empties the combo, as an unknown
    // id also does. Among accounts 4, 7 and 9, id 7 gives row 1.
    for (int i = 0; id != 0 && i < cuentas->recordCount(); ++i) {
        if (cuentas->recordAt(i).rowId() == id) {
            fila = i;
            break;
        }
    }
    lcbCuentas->setCurrentIndex(fila);
}

void TfrmMainWexo::ActualizarCuentas()
{
    FDm.AbrirCuentas(true);
    // The old selection is dropped because its row may now be another account. During a run
    // MostrarCuentaActual then puts back the account in use.
    setValorCuenta(0);
    MostrarCuentaActual();
    const bool hay = FDm.Cuentas()->Count() > 0;
    btnActualizarCuentas->setEnabled(hay);
    // Stricter than the refresh button above: the account can be changed only when no countdown or
    // run is going on.
    lcbCuentas->setEnabled(hay && FDetenido && !EnvioActivo());
}

void TfrmMainWexo::btnActualizarCuentasClick()
{
    if (!EnvioActivo())
        ActualizarCuentas();
}

qint64 TfrmMainWexo::IDCuenta()
{
    TCuentas *cuentas = FDm.Cuentas();
    // Not a plain read: it moves the account store to the account chosen in the combo, and the
    // answer is the store's current id after that.
    cuentas->Locate(ValorCuenta());
    return cuentas->ID();
}

void TfrmMainWexo::setIDCuenta(qint64 id)
{
    try {
        // An id the store does not find empties the combo instead of leaving the previous account
        // selected.
        setValorCuenta(FDm.Cuentas()->Locate(id) ? id : 0);
    } catch (const std::exception &e) {
        AgregarLog(QStringLiteral("Ocurrió un problema al cambiar cuenta: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TfrmMainWexo::MostrarCuentaActual()
{
    // During a run the combo follows the store's current account; at other times the user's choice
    // is left alone.
    if (EnvioActivo())
        setValorCuenta(FDm.Cuentas()->ID());
    QCoreApplication::processEvents();
}

void TfrmMainWexo::ActualizarCuentasCorreo(int enviados)
{
    // A maximum of 0 would turn the bar into a busy indicator.
    pbrCorreosCuenta->setMaximum(std::max(FDm.CorreosCambiar(), 1));
    // Set after the maximum, because QProgressBar ignores a value outside its range: with the
    // initial range of 0 to 1, a 20 given before a maximum of 50 would be lost.
    pbrCorreosCuenta->setValue(enviados);
    PintarAhora(pbrCorreosCuenta);
}

void TfrmMainWexo::Devolver(qint64 idCuenta, int enviadosCuenta)
{
    // setIDCuenta reports its own errors and returns normally, so the sent count is stored even
    // when the account cannot be selected.
    setIDCuenta(idCuenta);
    setEnviadosCuenta(enviadosCuenta);
}
