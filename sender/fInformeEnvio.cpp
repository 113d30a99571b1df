/*
 * Shows the lines of a sending log in a read-only text box, to be copied, saved or cleared. The
 * window holds its own list of the lines: a reload takes it whole from the log, and each line the
 * log announces is added to the list and to the box. Placement, window state and the stay-on-top
 * choice are read from an INI file just before the window appears and written back when it closes.
 * FPropiedadesActivas allows that writing only after a first showing, and FCambiandoEstilo keeps a
 * change of window flags from counting as a new opening.
 */
#include "fInformeEnvio.h"

#include "dBase.h"
#include "ini/IniFile.h"
#include "uColocacion.h"
#include "uLogEnvio.h"
#include "uMyMessage.h"
#include "uFuncionesXE.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtDebug>

#include <array>
#include <optional>
#include <utility>

namespace {

// Names and values of the stored properties.
const QString ClaveEstilo = QStringLiteral("FormStyle");
const QString ClaveIzquierda = QStringLiteral("Left");
const QString ClaveArriba = QStringLiteral("Top");
const QString ClaveAncho = QStringLiteral("Width");
const QString ClaveAlto = QStringLiteral("Height");
const QString ClaveEstado = QStringLiteral("WindowState");
const QString EstiloNormal = QStringLiteral("fsNormal");
const QString EstiloAlFrente = QStringLiteral("fsStayOnTop");
// Serves both directions, writing through nombreEstado and reading through leerEstado. The normal
// state must stay first, because nombreEstado falls back on front().
const std::array<std::pair<Qt::WindowState, QStringView>, 3> Estados = {{
    {Qt::WindowNoState, u"wsNormal"},
    {Qt::WindowMinimized, u"wsMinimized"},
    {Qt::WindowMaximized, u"wsMaximized"},
}};

// WindowNoState is 0 and cannot be tested as a flag, so it is what remains when no other matches.
// The table's order decides when two flags are set: a maximised window that was then minimised is
// stored as "wsMinimized".
QString nombreEstado(Qt::WindowStates estados)
{
    for (const auto &[estado, nombre] : Estados)
        if (estado != Qt::WindowNoState && estados.testFlag(estado))
            return nombre.toString();
    return Estados.front().second.toString();
}

// An empty or unknown name gives no value rather than the normal state, which lets
// RestaurarPropiedades leave the window state untouched.
std::optional<Qt::WindowState> leerEstado(const QString &nombre)
{
    for (const auto &[estado, texto] : Estados)
        if (nombre == texto)
            return estado;
    return std::nullopt;
}

} // namespace

TfrmInformeEnvio::TfrmInformeEnvio(TLogEnvio &log, const TdmBase &dm, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , FLog(&log)
    , FDm(dm)
    , memInforme(new QPlainTextEdit(this))
    , btnPortapeles(new QPushButton(QStringLiteral("Copiar al portapeles"), this))
    , btnGuardar(new QPushButton(QStringLiteral("Guardar..."), this))
    , btnBorrarInforme(new QPushButton(QStringLiteral("Limpiar"), this))
    , btnActualizar(new QPushButton(QStringLiteral("Actualizar"), this))
    , btnCerrar(new QPushButton(QStringLiteral("Cerrar"), this))
    , ppInforme(new QMenu(this))
{
    setObjectName(QStringLiteral("frmInformeEnvio"));
    setWindowTitle(QStringLiteral("Informe de envío"));
    FondoBlanco(this);
    // The smallest size the constraints allow; the system places the window.
    setMinimumSize(560, 240);
    setMaximumWidth(600);
    resize(minimumSize());
    new TColocador(this, TColocador::Lugar::DondeEste);

    memInforme->setObjectName(QStringLiteral("memInforme"));
    memInforme->setReadOnly(true);
    memInforme->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memInforme->setContextMenuPolicy(Qt::CustomContextMenu);
    btnPortapeles->setObjectName(QStringLiteral("btnPortapeles"));
    btnGuardar->setObjectName(QStringLiteral("btnGuardar"));
    btnBorrarInforme->setObjectName(QStringLiteral("btnBorrarInforme"));
    btnActualizar->setObjectName(QStringLiteral("btnActualizar"));
    btnCerrar->setObjectName(QStringLiteral("btnCerrar"));

    auto *botones = new QHBoxLayout;
    botones->addWidget(btnPortapeles);
    botones->addWidget(btnGuardar);
    botones->addWidget(btnBorrarInforme);
    botones->addWidget(btnActualizar);
    botones->addStretch();
    botones->addWidget(btnCerrar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(memInforme);
    layout->addLayout(botones);

    ppInforme->setObjectName(QStringLiteral("ppInforme"));
    // Makes a menu entry and adds it to the window too. With this shortcut context the keys also
    // work while the focus is in the text box or on a button. An empty key sequence means no
    // shortcut.
    const auto accion = [this](const char *nombre, const QString &texto, const QKeySequence &atajo, auto manejador) {
        QAction *a = ppInforme->addAction(texto, this, manejador);
        a->setObjectName(QLatin1String(nombre));
        a->setShortcut(atajo);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a); // the shortcuts work without the menu open
        return a;
    };
    mnSiemprealfrente = accion("mnSiemprealfrente", QStringLiteral("&Siempre al frente"), {},
                               &TfrmInformeEnvio::mnSiemprealfrenteClick);
    mnSiemprealfrente->setCheckable(true);
    ppInforme->addSeparator();
    mnCopiar = accion("mnCopiar", QStringLiteral("&Copiar al portapeles"), QKeySequence(Qt::CTRL | Qt::Key_C),
                      &TfrmInformeEnvio::btnPortapelesClick);
    mnGuardar = accion("mnGuardar", QStringLiteral("&Guardar en disco..."), QKeySequence(Qt::CTRL | Qt::Key_G),
                       &TfrmInformeEnvio::btnGuardarClick);
    ppInforme->addSeparator();
    mnLimpiar = accion("mnLimpiar", QStringLiteral("&Limpiar"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                       &TfrmInformeEnvio::btnBorrarInformeClick);
    ppInforme->addSeparator();
    mnActualizar = accion("mnActualizar", QStringLiteral("&Actualizar"), QKeySequence(Qt::Key_F5),
                          &TfrmInformeEnvio::btnActualizarClick);
    connect(memInforme, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ppInforme->popup(memInforme->viewport()->mapToGlobal(pos)); });

    connect(btnPortapeles, &QPushButton::clicked, this, &TfrmInformeEnvio::btnPortapelesClick);
    connect(btnGuardar, &QPushButton::clicked, this, &TfrmInformeEnvio::btnGuardarClick);
    connect(btnBorrarInforme, &QPushButton::clicked, this, &TfrmInformeEnvio::btnBorrarInformeClick);
    connect(btnActualizar, &QPushButton::clicked, this, &TfrmInformeEnvio::btnActualizarClick);
    connect(btnCerrar, &QPushButton::clicked, this, &TfrmInformeEnvio::btnCerrarClick);
    // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &TfrmInformeEnvio::btnCerrarClick);

    connect(FLog, &TLogEnvio::LineaAgregada, this, &TfrmInformeEnvio::AgregarLinea);
    // A log emptied from elsewhere is shown by reloading it.
    connect(FLog, &TLogEnvio::Limpiado, this, &TfrmInformeEnvio::btnActualizarClick);
    // The log may already hold lines from before this window existed.
    btnActualizarClick();
}

// After a close the window is no longer visible, so the properties are not written a second time
// here.
TfrmInformeEnvio::~TfrmInformeEnvio()
{
    // The program ends with the window open: keep where it was, as a close would.
    if (isVisible() && FPropiedadesActivas)
        GuardarPropiedades();
}

QString TfrmInformeEnvio::ArchivoPropiedades(const TdmBase &dm)
{
    // The name is appended directly, so RutaDocumentos() has to end in a separator.
    return dm.RutaDocumentos() + QStringLiteral("informe.dat");
}

bool TfrmInformeEnvio::SiempreAlFrente() const
{
    // The window flags are the only record of this setting; there is no separate field to keep in
    // step.
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TfrmInformeEnvio::setSiempreAlFrente(bool siempre)
{
    // Comes before the early return, so the menu's tick is right even when the flag already has
    // the wanted value.
    mnSiemprealfrente->setChecked(siempre);
    if (siempre == SiempreAlFrente())
        return;
    // Changing the flags hides the window; showing it again is no new opening.
    FCambiandoEstilo = true;
    const auto fin = qScopeGuard([this] { FCambiandoEstilo = false; });
    // Has to be read before the flag changes, since that hides the window. During
    // RestaurarPropiedades the window is still hidden, so it is not shown from here and setVisible
    // does that afterwards.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, siempre);
    if (visible)
        show();
}

// Replaces the window's list with the log's. Without a log the list becomes empty.
void TfrmInformeEnvio::btnActualizarClick()
{
    FLineas = FLog ? FLog->Lineas() : QStringList();
    MostrarLineas();
}

// Empties the window first, so it is cleared even without a log. When the log then signals
// Limpiado, the reload runs through btnActualizarClick.
void TfrmInformeEnvio::btnBorrarInformeClick()
{
    FLineas.clear();
    MostrarLineas();
    if (FLog)
        FLog->Limpiar();
}

// Returns an empty text when the user cancels, which btnGuardarClick takes as nothing to save. The
// default suffix turns a typed "informe" into "informe.txt".
QString TfrmInformeEnvio::ElegirArchivoInforme(QWidget *padre, const QString &carpeta)
{
    QFileDialog svdInforme(padre, QStringLiteral("Guardar informe"), carpeta,
                           QStringLiteral("Archivo de texto (*.txt)"));
    svdInforme.setObjectName(QStringLiteral("svdInforme"));
    svdInforme.setAcceptMode(QFileDialog::AcceptSave);
    svdInforme.setFileMode(QFileDialog::AnyFile);
    svdInforme.setDefaultSuffix(QStringLiteral("txt"));
    if (svdInforme.exec() != QDialog::Accepted || svdInforme.selectedFiles().isEmpty())
        return {};
    return svdInforme.selectedFiles().constFirst();
}

// A failed write becomes a message and a false result, so callers have no exception to catch.
bool TfrmInformeEnvio::EscribirInforme(const QStringList &lineas, const QString &archivo, const TMyMessage &msg)
{
    try {
        TLogEnvio::GuardarLineas(lineas, archivo);
        return true;
    } catch (const std::exception &e) {
        msg.ShowExcepcion(e, QStringLiteral("No se pudo guardar el informe en \"%1\".").arg(archivo));
        return false;
    }
}

void TfrmInformeEnvio::btnGuardarClick()
{
    if (const QString archivo = ElegirArchivoInforme(this); !archivo.isEmpty())
        GuardarInforme(archivo);
}

bool TfrmInformeEnvio::GuardarInforme(const QString &archivo)
{
    // Saves the list of lines, not the text of the box; AgregarLinea has to feed both for a saved
    // and a copied report to agree.
    return EscribirInforme(FLineas, archivo, *FDm.msg());
}

void TfrmInformeEnvio::btnPortapelesClick()
{
    // Takes the whole text, whatever part of it is selected.
    QGuiApplication::clipboard()->setText(memInforme->toPlainText());
}

void TfrmInformeEnvio::btnCerrarClick()
{
    // Goes through closeEvent, which saves the properties; hide() would skip that.
    close();
}

void TfrmInformeEnvio::mnSiemprealfrenteClick()
{
    setSiempreAlFrente(!SiempreAlFrente());
}

// show() and hide() both arrive here. Only a real opening, from hidden to shown and not during a
// change of flags, restores the properties, and it does so before the base call so that the window
// appears already in place.
void TfrmInformeEnvio::setVisible(bool visible)
{
    if (visible && !isVisible() && !FCambiandoEstilo) {
        // From now on closeEvent and the destructor may save. A window that was never opened must
        // not replace the stored placement with its initial one.
        FPropiedadesActivas = true;
        RestaurarPropiedades();
    }
    QWidget::setVisible(visible);
}

void TfrmInformeEnvio::closeEvent(QCloseEvent *event)
{
    if (FPropiedadesActivas)
        GuardarPropiedades();
    event->accept();
}

void TfrmInformeEnvio::MostrarLineas()
{
    memInforme->setPlainText(FLineas.join(u'\n'));
    // setPlainText leaves the cursor at the start; moving it to the end scrolls to the newest
    // lines.
    memInforme->moveCursor(QTextCursor::End);
}

void TfrmInformeEnvio::AgregarLinea(const QString &linea)
{
    // Appending keeps the view on the newest line while it is there, unlike a full reload.
    FLineas.append(linea);
    memInforme->appendPlainText(linea);
}

void TfrmInformeEnvio::RestaurarPropiedades()
{
    const IniFile ini(ArchivoPropiedades(FDm));
    const QString seccion = QLatin1String(SeccionPropiedades);

    const QString estilo = ini.readString(seccion, ClaveEstilo);
    // Any other text, a missing entry included, keeps the style the window has.
    if (estilo == EstiloAlFrente || estilo == EstiloNormal)
        setSiempreAlFrente(estilo == EstiloAlFrente);

    // The geometry applies to the normal state; a stored maximised state is applied after it.
    const std::optional<Qt::WindowState> estado = leerEstado(ini.readString(seccion, ClaveEstado));
    // Leaves the minimised, maximised or full-screen state first, so that the geometry set below
    // is that of the normal window.
    if (estado)
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    const QRect actual = normalGeometry().isValid() ? normalGeometry() : geometry();
    // Each number missing from the file falls back to the present one, so a partly filled file
    // changes only what it holds.
    const QRect guardada(ini.readInteger(seccion, ClaveIzquierda, actual.x()),
                         ini.readInteger(seccion, ClaveArriba, actual.y()),
                         ini.readInteger(seccion, ClaveAncho, actual.width()),
                         ini.readInteger(seccion, ClaveAlto, actual.height()));
    // Fits a stored size to the present limits: 900 by 100 becomes 600 by 240.
    const QSize tamano = guardada.size().expandedTo(minimumSize()).boundedTo(maximumSize());
    // With no place stored the system places the window. A place on a screen that is no longer
    // there would leave the window out of sight. The frame is brought inside the work area at
    // every show (TColocador).
    const bool conLugar = !ini.readString(seccion, ClaveIzquierda).isEmpty() && !ini.readString(seccion, ClaveArriba).isEmpty();
    // The centre decides. A window of 560 by 240 stored at 3000, 100 has its centre at 3279, 219;
    // with a single screen 1920 wide it is only resized and keeps no stored place.
    if (conLugar && QGuiApplication::screenAt(guardada.center()))
        setGeometry(QRect(guardada.topLeft(), tamano));
    else
        resize(tamano);
    // Opening the report minimised would hide what the user asked to see.
    if (estado == Qt::WindowMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmInformeEnvio::GuardarPropiedades() const
{
    // While the window is maximised this is still its normal size and place, so leaving the
    // maximised state after the next opening returns to them.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    IniFile ini(ArchivoPropiedades(FDm));
    const QString seccion = QLatin1String(SeccionPropiedades);
    try {
        ini.writeString(seccion, ClaveEstilo, SiempreAlFrente() ? EstiloAlFrente : EstiloNormal);
        ini.writeInteger(seccion, ClaveAlto, normal.height());
        ini.writeInteger(seccion, ClaveIzquierda, normal.x());
        ini.writeInteger(seccion, ClaveArriba, normal.y());
        ini.writeInteger(seccion, ClaveAncho, normal.width());
        ini.writeString(seccion, ClaveEstado, nombreEstado(windowState()));
    } catch (const std::exception &e) {
        // Only the window's placement is lost; closing must not fail for it.
        qWarning("informe.dat: %s", e.what());
    }
}
