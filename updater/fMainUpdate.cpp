/*
 * Runs one software update from a small fixed window, driven by xbtIniciarClick as one sequence of
 * steps in a single try block. The steps share a staging folder inside the program folder, a
 * downloader and, from the backup step on, a swap object that plans the file moves and carries
 * them out in stages. The downloaded list held by FUpdater supplies the entries that the steps
 * loop over by index, and planearIntercambio records for each index how far the swap must have
 * run. The work happens in the window's own thread, so progress callbacks pump events; that is how
 * a close request reaches a run. Errors arrive as exceptions at one handler, which takes back the
 * swap if there is one, reports and writes the log.
 */
#include "fMainUpdate.h"

#include "uArranque.h"
#include "uCierre.h"
#include "uDescargas.h"
#include "uErrores.h"
#include "uFuncionesXE.h"
#include "uIntercambio.h"
#include "uMensajesXE.h"
#include "uNombres.h"
#include "uVersionInfo.h"

#include "archive/ZipArchive.h"
#include "files/FileNames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The title area's two heights: idle, and with room for the progress bar. The second is also the
// threshold at which setAltoTitulo shows the bar.
constexpr int kAltoTitulo = 57;
constexpr int kAltoTituloCorriendo = 90;
// How long the product program gets to close its window before it is ended.
constexpr int kEsperaCierreMs = 5000;

// Subfolders of a run's staging folder: the files as downloaded, one unpacked folder for each
// archive, and the unpacked renup. planearIntercambio takes its sources from these same places.
const QString kDescargas = QStringLiteral("descargas");
const QString kContenido = QStringLiteral("contenido");
const QString kRenupPreparado = QStringLiteral("renup");
// Staging folders of runs live in the program folder (same file system: every move is a rename).
const QString kPrefijoPreparacion = QStringLiteral(".actualizacion-");

QString horaLog()
{
    return QLocale().toString(QDateTime::currentDateTime(), QStringLiteral("dd-MMM-yyyy HH:mm"));
}

// Starts hidden; the method that carries out a step shows its mark as its last action, so a step
// that throws leaves its own mark as it was.
QLabel *etiquetaListo(QWidget *padre, const QString &nombre)
{
    auto *listo = new QLabel(QStringLiteral("Listo"), padre);
    listo->setObjectName(nombre);
    QFont negrita = listo->font();
    negrita.setBold(true);
    listo->setFont(negrita);
    listo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    listo->hide();
    return listo;
}

QToolButton *botonPlano(QWidget *padre, const QString &nombre, const QString &icono, const QString &ayuda)
{
    auto *boton = new QToolButton(padre);
    boton->setObjectName(nombre);
    boton->setIcon(QIcon(icono));
    boton->setIconSize(QSize(20, 20));
    boton->setAutoRaise(true);
    boton->setToolTip(ayuda);
    return boton;
}

// Handles waiting events for at most about 50 ms, so a busy window cannot hold up the run for
// long. User input is included, which means slots and closeEvent can run in the middle of a
// download or an extraction.
void procesar()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

// The order matters: recuperar writes to lblMsg, which construir creates, and both it and the
// address label need FUpdater from the initializer list.
TfrmMainUpdate::TfrmMainUpdate(const QString &carpeta, QWidget *parent)
    : QWidget(parent)
    , FUpdater(std::make_unique<TDravikUpdater>(carpeta.isEmpty() ? Nombres::CarpetaPrograma() : carpeta))
{
    construir();
    recuperar();
    lblURL->setText(QStringLiteral("URL: %1").arg(FUpdater->DireccionActualizacion()));
    try {
        lblVersion->setText(TDravikFileVersion(QCoreApplication::applicationFilePath()).Version());
    } catch (const std::exception &) {
        lblVersion->clear(); // a build without a version stamp
    }
}

// Defined here because the header only forward-declares the types held by the unique_ptr members;
// destroying them needs the full types included above.
TfrmMainUpdate::~TfrmMainUpdate() = default;

void TfrmMainUpdate::recuperar()
{
    // Copied out of the swap object, since the lines are still needed after that object is gone.
    TIntercambio::Recuperacion recuperado;
    {
        // Constructing the swap is what performs the recovery. The inner block ends its life at
        // once, so the folder's lock is not held while the window waits for the user.
        const TIntercambio intercambio(FUpdater->Carpeta());
        recuperado = intercambio.Recuperado();
        m_senalAlIniciar = intercambio.Senal();
    }
    if (recuperado.resultado == TIntercambio::Recuperacion::Resultado::Nada)
        return;
    // From here the recovery has something to tell: its lines replace the previous log file, and
    // the last one becomes the window's message. A result other than Nada must therefore come with
    // at least one line, because last() may not be called on an empty list.
    strLog.clear();
    Log(QStringLiteral("*** Se inicio la recuperacion de una actualizacion interrumpida: %1 ***").arg(horaLog()));
    strLog << recuperado.lineas;
    Log(QStringLiteral("*** Finalizo la recuperacion: %1 ***").arg(horaLog()));
    guardarLog();
    setMsg(recuperado.lineas.last());
}

void TfrmMainUpdate::construir()
{
    setObjectName(QStringLiteral("frmMainUpdate"));
    setWindowTitle(QStringLiteral("Actualización de Software · Dravik Software"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(632, 302);

    QPalette blanco = palette();
    blanco.setColor(QPalette::Window, Qt::white);
    const QColor gris(0x80, 0x80, 0x80);
    QPalette textoGris = palette();
    textoGris.setColor(QPalette::WindowText, gris);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // Title area: status, transfer text and, while a run goes, the progress bar.
    m_titulo = new QFrame(this);
    m_titulo->setAutoFillBackground(true);
    m_titulo->setPalette(blanco);
    auto *titulo = new QVBoxLayout(m_titulo);
    titulo->setContentsMargins(16, 12, 16, 8);
    titulo->setSpacing(8);
    auto *fila = new QHBoxLayout;
    lblMsg = new QLabel(QStringLiteral("Haga clic en iniciar..."), m_titulo);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    QFont negrita = lblMsg->font();
    negrita.setBold(true);
    lblMsg->setFont(negrita);
    lblMsg->setPalette(textoGris);
    lblMsg->setMinimumWidth(200);
    lblMsg->setWordWrap(true); // errors name a file and a reason
    // QLabel has no double-click signal, so eventFilter catches the event for it.
    lblMsg->installEventFilter(this);
    lblDescarga = new QLabel(QStringLiteral("ok!"), m_titulo);
    lblDescarga->setObjectName(QStringLiteral("lblDescarga"));
    lblDescarga->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fila->addWidget(lblMsg, 1);
    fila->addWidget(lblDescarga);
    titulo->addLayout(fila);
    pbrUpdate = new QProgressBar(m_titulo);
    pbrUpdate->setObjectName(QStringLiteral("pbrUpdate"));
    pbrUpdate->setRange(0, 100);
    pbrUpdate->setValue(0);
    titulo->addWidget(pbrUpdate);
    titulo->addStretch();
    raiz->addWidget(m_titulo);
    // Only possible once both m_titulo and pbrUpdate exist; it also hides the bar until a run
    // starts.
    setAltoTitulo(kAltoTitulo);

    auto *rayaTitulo = new QFrame(this);
    rayaTitulo->setFrameShape(QFrame::HLine);
    rayaTitulo->setFrameShadow(QFrame::Plain);
    raiz->addWidget(rayaTitulo);

    // The four steps, each with its mark.
    auto *pasos = new QFrame(this);
    pasos->setAutoFillBackground(true);
    pasos->setPalette(blanco);
    auto *rejilla = new QGridLayout(pasos);
    rejilla->setContentsMargins(24, 10, 24, 10);
    rejilla->setVerticalSpacing(4);
    lblUNO = etiquetaListo(pasos, QStringLiteral("lblUNO"));
    lblTRES = etiquetaListo(pasos, QStringLiteral("lblTRES"));
    lblDOS = etiquetaListo(pasos, QStringLiteral("lblDOS"));
    lblCUATRO = etiquetaListo(pasos, QStringLiteral("lblCUATRO"));
    // The names do not follow the order of the rows: lblTRES marks row 2 and is shown by
    // DescargarActualizacion, while lblDOS marks row 3 and is shown by RespaldarActualBins.
    const QList<std::pair<QString, QLabel *>> lineas{
        {QStringLiteral("1. Limpiar actualizaciones anterioriores"), lblUNO},
        {QStringLiteral("2. Descargar actualización"), lblTRES},
        {QStringLiteral("3. Respaldar versión actual"), lblDOS},
        {QStringLiteral("4. Extraer y aplicar actualización"), lblCUATRO},
    };
    QPalette plata = palette();
    plata.setColor(QPalette::WindowText, QColor(0xc0, 0xc0, 0xc0));
    // Each step takes two grid rows, the text with its mark and a rule below across both columns:
    // texts land on rows 0, 2, 4 and 6, rules on 1, 3, 5 and 7.
    int r = 0;
    for (const auto &[texto, listo] : lineas) {
        rejilla->addWidget(new QLabel(texto, pasos), r, 0);
        rejilla->addWidget(listo, r, 1);
        auto *regla = new QFrame(pasos);
        regla->setFrameShape(QFrame::HLine);
        regla->setFrameShadow(QFrame::Plain);
        regla->setPalette(plata);
        rejilla->addWidget(regla, r + 1, 0, 1, 2);
        r += 2;
    }
    rejilla->setColumnStretch(0, 1);
    raiz->addWidget(pasos, 1);

    // Bottom bar: logo, address and version, the small buttons and "Iniciar".
    auto *barra = new QHBoxLayout;
    barra->setContentsMargins(12, 8, 12, 8);
    barra->setSpacing(8);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/dravik.svg")).pixmap(QSize(89, 33)));
    Image1->setFixedSize(89, 33);
    barra->addWidget(Image1);
    auto *datos = new QVBoxLayout;
    datos->setSpacing(2);
    lblURL = new QLabel(this);
    lblURL->setObjectName(QStringLiteral("lblURL"));
    lblURL->setFont(negrita);
    lblURL->setPalette(textoGris);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setPalette(textoGris);
    datos->addWidget(lblURL);
    datos->addWidget(lblVersion);
    barra->addLayout(datos, 1);
    xbtBorrar = botonPlano(this, QStringLiteral("xbtBorrar"), QStringLiteral(":/icons/eliminar.svg"),
                           QStringLiteral("Borrar respaldos y archivos de actualizaciones anteriores"));
    xbtVerLog = botonPlano(this, QStringLiteral("xbtVerLog"), QStringLiteral(":/icons/informe.svg"),
                           QStringLiteral("Ver la bitácora de la última actualización"));
    xbtRenup = botonPlano(this, QStringLiteral("xbtRenup"), QStringLiteral(":/icons/actualizar.svg"),
                          QStringLiteral("Actualizar el actualizador"));
    barra->addWidget(xbtBorrar);
    barra->addWidget(xbtVerLog);
    barra->addWidget(xbtRenup);
    xbtIniciar = new QPushButton(QIcon(QStringLiteral(":/icons/siguiente.svg")), QStringLiteral("Iniciar"), this);
    xbtIniciar->setObjectName(QStringLiteral("xbtIniciar"));
    xbtIniciar->setLayoutDirection(Qt::RightToLeft); // picture right of the caption
    xbtIniciar->setMinimumWidth(96);
    barra->addWidget(xbtIniciar);
    raiz->addLayout(barra);

    connect(xbtIniciar, &QPushButton::clicked, this, &TfrmMainUpdate::xbtIniciarClick);
    connect(xbtBorrar, &QToolButton::clicked, this, &TfrmMainUpdate::xbtBorrarClick);
    connect(xbtVerLog, &QToolButton::clicked, this, &TfrmMainUpdate::xbtVerLogClick);
    connect(xbtRenup, &QToolButton::clicked, this, &TfrmMainUpdate::xbtRenupClick);
}

// The window's size is fixed, so what the title gains the steps area loses: going from 57 to 90
// takes 33 pixels from it. At 57 the bar is hidden, at 90 it is visible.
void TfrmMainUpdate::setAltoTitulo(int alto)
{
    m_titulo->setFixedHeight(alto);
    pbrUpdate->setVisible(alto >= kAltoTituloCorriendo);
}

void TfrmMainUpdate::setHabilitados(bool habilitados)
{
    for (QWidget *w : {static_cast<QWidget *>(xbtIniciar), static_cast<QWidget *>(xbtBorrar),
                       static_cast<QWidget *>(xbtVerLog), static_cast<QWidget *>(xbtRenup)})
        w->setEnabled(habilitados);
}

QString TfrmMainUpdate::Msg() const
{
    return lblMsg->text();
}

void TfrmMainUpdate::setMsg(const QString &msg)
{
    lblMsg->setText(msg);
    lblMsg->setToolTip(msg);
    // Painted at once, because the backup and apply loops do not return to the event loop between
    // messages; a plain update would wait there.
    lblMsg->repaint();
}

// Joins the two without adding a separator, so Carpeta() has to end in one. preparado goes through
// QDir, which adds it where needed.
QString TfrmMainUpdate::ruta(const QString &relativo) const
{
    return FUpdater->Carpeta() + relativo;
}

// Valid only while a run holds m_preparacion; outside a run the pointer is null.
QString TfrmMainUpdate::preparado(const QString &relativo) const
{
    return QDir(m_preparacion->path()).filePath(relativo);
}

QString TfrmMainUpdate::descargado(const QString &nombre) const
{
    return preparado(kDescargas + u'/' + nombre);
}

// Cleaning the path resolves ".." before validarLista compares it with the folder: with the folder
// "/opt/app/", the name "../x" becomes "/opt/x" and is refused. An empty name would give the
// folder itself, so callers test for that first.
QString TfrmMainUpdate::rutaEjecutable() const
{
    return QDir::cleanPath(QDir(FUpdater->Carpeta()).absoluteFilePath(FUpdater->Ejecutable()));
}

bool TfrmMainUpdate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblMsg && event->type() == QEvent::MouseButtonDblClick) {
        lblMsgDblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMainUpdate::closeEvent(QCloseEvent *event)
{
    if (!m_corriendo) {
        event->accept();
        return;
    }
    // A run in progress stops at its next safe point (downloads are cancelled, changes made
    // so far are taken back) and the window closes then.
    m_cancelar = true;
    // Kept apart from m_cancelar, which RespaldarActualBins clears: a close request that can no
    // longer cancel the run still closes the window when the run ends.
    m_cerrarAlTerminar = true;
    event->ignore();
}

// Events go first, so a close request handled in this very call already counts in the answer.
// False means stop.
bool TfrmMainUpdate::seguir()
{
    procesar();
    return !m_cancelar;
}

// The callback ignores the amounts and serves only to pump events. Cancelling throws out through
// extractAll, so the run ends in the same handler as a failure, with the staging folder as the
// only place written to.
void TfrmMainUpdate::extraer(const QString &archivo, const QString &carpeta)
{
    ZipArchive::extractAll(archivo, carpeta, [this](qint64, qint64) {
        if (!seguir())
            throw EActualizacion(QStringLiteral("Actualización cancelada."));
    });
}

void TfrmMainUpdate::xbtIniciarClick()
{
    // Events are handled during a run, so this slot can be called again before it has returned; a
    // second run would replace the staging folder and the downloader under the first.
    if (m_corriendo)
        return;
    m_corriendo = true;
    m_cancelar = false;
    m_terminar = false;
    CursorEspera();
    setAltoTitulo(kAltoTituloCorriendo);
    QDir::setCurrent(FUpdater->Carpeta());
    // Back to the normal text colour: the label is grey after construir and red after a failed
    // run.
    QPalette texto = lblMsg->palette();
    texto.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    lblMsg->setPalette(texto);
    setHabilitados(false);
    strLog.clear();
    Log(QStringLiteral("*** Se inicio la actualizacion: %1 ***").arg(horaLog()));

    try {
        // The name must keep the prefix that LimpiarActualizaciones searches for, and the folder
        // must lie in the program folder so that placing a file stays a rename.
        m_preparacion = std::make_unique<QTemporaryDir>(ruta(kPrefijoPreparacion + QStringLiteral("XXXXXX")));
        if (!m_preparacion->isValid())
            throw EActualizacion(QStringLiteral("No se pudo crear la carpeta de preparación en %1: %2")
                                     .arg(FUpdater->Carpeta(), m_preparacion->errorString()));
        m_descargador = std::make_unique<TDescargador>(ruta(Nombres::Confianza));
        m_descargador->setEsperaMaxima(m_esperaMaxima);
        // Forwards httpWork's answer, which turns false after a close request and so tells the
        // downloader to give up.
        m_descargador->setProgreso([this](qint64 recibidos, qint64 total) { return httpWork(recibidos, total); });

        // The steps depend on each other in this order: BajarRENEVA loads the list the rest loop
        // over, DescargarActualizacion fills the staging folder, RespaldarActualBins creates the
        // swap and its marks from it, and AplicarActualizacion runs up to those marks before
        // completar closes the swap.
        BajarRENEVA();
        LimpiarActualizaciones();
        CursorEspera();
        DescargarActualizacion();
        CursorEspera();
        RespaldarActualBins();
        CursorEspera();
        AplicarActualizacion();
        CursorEspera();
        completar();
    } catch (const std::exception &e) {
        // There is a swap only between RespaldarActualBins and completar. A failure before that
        // has moved nothing, and one after it, when the program cannot be started, leaves the
        // finished update in place.
        const QStringList restaurados = m_intercambio ? m_intercambio->Deshacer() : QStringList();
        // The list may still be set to a path in the staging folder, which is normally deleted
        // below.
        FUpdater->setListaActualizacion(QString());
        QPalette rojo = lblMsg->palette();
        rojo.setColor(QPalette::WindowText, Qt::red);
        lblMsg->setPalette(rojo);
        setMsg(QStringLiteral("Error: %1").arg(TextoError(e)));
        Log(QStringLiteral("* Error en la actualizacion: %1 ***").arg(TextoError(e)));
        if (!restaurados.isEmpty()) {
            Log(QStringLiteral("Cambios deshechos:"));
            strLog << restaurados;
        }
        // Must be asked before soltarIntercambio destroys the swap. Keeping the folder lets a
        // later recovery find the files that have not been dealt with yet.
        if (m_intercambio && m_intercambio->Pendiente())
            m_preparacion->setAutoRemove(false); // what the journal still needs
        soltarIntercambio();
        QApplication::beep();
    }

    // A failed download skips the reset in DescargarActualizacion; without this one the next run
    // would show a stale count while fetching renup and the list.
    m_totalDescargas = 0;
    setHabilitados(true);
    Log(QStringLiteral("*** Finalizo la actualizacion: %1 ***").arg(horaLog()));
    // Written after the closing line so the file contains it, for failed runs as well.
    guardarLog();
    m_descargador.reset();
    m_preparacion.reset();
    CursorNormal();
    m_corriendo = false;
    // Both calls are queued and so run after this slot has returned, with m_corriendo already
    // false; closeEvent would otherwise refuse the close again. Ending the program takes
    // precedence over closing the window.
    if (m_terminar)
        QMetaObject::invokeMethod(this, &TfrmMainUpdate::terminado, Qt::QueuedConnection);
    else if (m_cerrarAlTerminar)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// QSaveFile replaces the old log only on commit, so a write that fails leaves the previous one
// intact. A log that cannot be opened is skipped without a message and does not fail the update.
void TfrmMainUpdate::guardarLog() const
{
    QSaveFile log(ruta(Nombres::LogReneva));
    if (!log.open(QIODevice::WriteOnly))
        return;
    log.write((strLog.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    log.commit();
}

void TfrmMainUpdate::BajarRENEVA()
{
    const QString texto = QStringLiteral("Descargando la lista de actualizaciones.");
    setMsg(texto);
    Log(texto);

    // The new renup: fetched, checked and unpacked aside; it goes in with everything else.
    const QString urlRenup = Nombres::ServidorActualizaciones() + QStringLiteral("/updates/") + Nombres::ZipRenup;
    pbrUpdate->setFormat(urlRenup);
    // The downloads folder has to exist before the first file is saved into it.
    QDir().mkpath(preparado(kDescargas));
    m_descargador->BajarFirmado(urlRenup, descargado(Nombres::ZipRenup));
    extraer(descargado(Nombres::ZipRenup), preparado(kRenupPreparado));

    const QString urlLista = FUpdater->DireccionActualizacion() + Nombres::Lista;
    pbrUpdate->setFormat(urlLista);
    m_descargador->BajarFirmado(urlLista, descargado(Nombres::Lista));
    pbrUpdate->setFormat(QStringLiteral("%p%"));
    pbrUpdate->repaint();
    // From here FUpdater works from the staged list, while the installed one stays untouched. The
    // check follows directly, before a name from the list is used as a path or as part of an
    // address.
    FUpdater->setListaActualizacion(descargado(Nombres::Lista));
    FUpdater->Refresh();
    validarLista();
}

void TfrmMainUpdate::validarLista() const
{
    for (int i = 0; i < FUpdater->TotalBins(); ++i) {
        const QString archivo = FUpdater->Bins().at(i);
        const QString paquete = FUpdater->Bin(i);
        // The name must come back unchanged: one that would need correcting is refused, not
        // quietly corrected, because the later steps use it exactly as the list spells it.
        if (ZipArchive::safeEntryPath(archivo) != archivo)
            throw EActualizacion(QStringLiteral("La lista de actualizaciones nombra un archivo fuera de la carpeta del programa: %1").arg(archivo));
        // The package name becomes part of the download address, a file in the downloads folder
        // and a folder name under the unpacked content, so it may not carry a path of its own.
        if (!FileNames::isPlainFileName(paquete) || !paquete.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            throw EActualizacion(QStringLiteral("La lista de actualizaciones nombra un paquete no válido: %1").arg(paquete));
    }
    // An empty name starts nothing; any other must name a file of the program folder.
    const QString ejecutable = FUpdater->Ejecutable();
    if (!ejecutable.isEmpty() && !FileNames::isInsideFolder(rutaEjecutable(), FUpdater->Carpeta()))
        throw EActualizacion(QStringLiteral("La lista de actualizaciones nombra un programa fuera de la carpeta del programa: \"%1\"").arg(ejecutable));
}

void TfrmMainUpdate::LimpiarActualizaciones()
{
    CursorEspera();
    pbrUpdate->setRange(0, FUpdater->TotalBins());
    pbrUpdate->setValue(0);
    Log(QStringLiteral("Limpiar actualizaciones anteriores"));
    // Staging folders an interrupted run left behind.
    const QDir carpeta(FUpdater->Carpeta());
    // On Unix a name with a leading dot counts as hidden, and entryList leaves it out unless
    // QDir::Hidden is given.
    for (const QString &vieja : carpeta.entryList({kPrefijoPreparacion + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Skips this run's own folder, which already holds the renup and the list from
        // BajarRENEVA. The path is cleaned so that both sides are spelled alike.
        if (carpeta.filePath(vieja) != QDir::cleanPath(m_preparacion->path()))
            QDir(carpeta.filePath(vieja)).removeRecursively();
    }
    // The archives of the previous update give way to the new ones when those are put in
    // place, so a failed run still finds them where they were.
    for (int i = 0; i < FUpdater->TotalBins(); ++i) {
        const QString texto = QStringLiteral("Borrando %1...").arg(FUpdater->Bin(i));
        setMsg(texto);
        Log(texto);
        pbrUpdate->setValue(pbrUpdate->value() + 1);
    }
    pbrUpdate->setValue(pbrUpdate->maximum());
    Log(QStringLiteral("Listo"));
    Log(QString());
    lblUNO->show();
}

void TfrmMainUpdate::DescargarActualizacion()
{
    CursorEspera();
    Log(QStringLiteral("Descargar actualización"));
    const QString direccion = FUpdater->DireccionActualizacion();
    // A set, because several files can come from one archive. For three entries using a.zip, a.zip
    // and b.zip the total is 2: the first shows "1 de 2", the second is logged and skipped, and
    // the third shows "2 de 2".
    QSet<QString> paquetes;
    for (int i = 0; i < FUpdater->TotalBins(); ++i)
        paquetes << FUpdater->Bin(i);
    m_totalDescargas = static_cast<int>(paquetes.size());
    QSet<QString> bajados;
    for (int i = 0; i < FUpdater->TotalBins(); ++i) {
        const QString paquete = FUpdater->Bin(i);
        const QString texto = QStringLiteral("Descargando %1...").arg(paquete);
        setMsg(texto);
        Log(texto);
        if (bajados.contains(paquete))
            continue; // the same archive for several files: one download serves them all
        FActual = static_cast<int>(bajados.size());
        m_descargador->BajarFirmado(direccion + paquete, descargado(paquete));
        // Each archive is unpacked into a folder named after itself, so equal names in two
        // archives do not overwrite each other here.
        extraer(descargado(paquete), preparado(kContenido + u'/' + paquete));
        bajados << paquete;
    }
    m_totalDescargas = 0;
    Log(QStringLiteral("Listo"));
    Log(QString());
    lblTRES->show();
}

void TfrmMainUpdate::RespaldarActualBins()
{
    CursorEspera();
    pbrUpdate->setRange(0, FUpdater->TotalBins());
    pbrUpdate->setValue(0);
    Log(QStringLiteral("Respaldar versión actual"));
    // The program is closed before its files are moved. If that fails the error is only logged and
    // the run goes on.
    CerrarSoftware();
    m_cancelar = false; // from here on the run finishes or takes itself back

    // Waits for another updater's swap, and finishes one a dead run left.
    m_intercambio = std::make_unique<TIntercambio>(FUpdater->Carpeta());
    const TIntercambio::Recuperacion &recuperado = m_intercambio->Recuperado();
    strLog << recuperado.lineas;
    if (recuperado.resultado == TIntercambio::Recuperacion::Resultado::Incompleta)
        throw EActualizacion(recuperado.lineas.last());
    // Hook, staging path and plan are all set before Comenzar, so an exception from
    // planearIntercambio comes before any of the planned moves has run.
    m_intercambio->setTrasRegistro(m_trasRegistro);
    m_intercambio->setPreparacion(m_preparacion->path());
    planearIntercambio();
    m_intercambio->Comenzar();

    // Everything of the run has verified: the new renup and the new list go in first.
    m_intercambio->EjecutarHasta(m_marcaLista);
    // The staged list has just been moved into the program folder, so its old path no longer
    // serves. The installed file is read instead; being the same list, its entries still match the
    // indexes of m_respaldos and the marks.
    FUpdater->setListaActualizacion(QString());
    FUpdater->Refresh();
    for (int i = 0; i < FUpdater->TotalBins(); ++i) {
        const QString texto = QStringLiteral("Respaldando %1 a %2...").arg(FUpdater->Bins().at(i), m_respaldos.at(i));
        setMsg(texto);
        Log(texto);
        m_intercambio->EjecutarHasta(m_marcasRespaldo.at(i));
        pbrUpdate->setValue(pbrUpdate->value() + 1);
        pbrUpdate->repaint();
        CursorEspera();
    }
    pbrUpdate->setValue(pbrUpdate->maximum());
    Log(QStringLiteral("Listo"));
    Log(QString());
    lblDOS->show();
}

// Plans the moves in the order they will run and notes the step count after each group. The loops
// of steps 3 and 4 later pass these marks to EjecutarHasta, so the window can report entry by
// entry while the swap keeps one continuous plan.
void TfrmMainUpdate::planearIntercambio()
{
    TIntercambio &t = *m_intercambio;
    t.Apartar(Nombres::Renup, Nombres::NombreRespaldo(Nombres::Renup));
    t.ColocarCarpeta(preparado(kRenupPreparado));
    t.Colocar(descargado(Nombres::ZipRenup), Nombres::ZipRenup);
    t.Apartar(Nombres::Lista, Nombres::NombreRespaldo(Nombres::Lista));
    t.Colocar(descargado(Nombres::Lista), Nombres::Lista);
    m_marcaLista = t.Pasos();

    m_respaldos.clear();
    m_marcasRespaldo.clear();
    for (int i = 0; i < FUpdater->TotalBins(); ++i) {
        const QString archivo = FUpdater->Bins().at(i);
        m_respaldos << Nombres::NombreRespaldo(archivo);
        t.Apartar(archivo, m_respaldos.last());
        m_marcasRespaldo << t.Pasos();
    }

    m_marcasAplicar.clear();
    QSet<QString> aplicados;
    for (int i = 0; i < FUpdater->TotalBins(); ++i) {
        const QString paquete = FUpdater->Bin(i);
        // An archive is planned once, with the first entry that names it. If two entries share
        // a.zip, the second mark equals the first, and AplicarActualizacion has nothing left to
        // run for the second entry.
        if (!aplicados.contains(paquete)) {
            // The archive replaces the previous update's, its content the installed files.
            t.Colocar(descargado(paquete), paquete);
            t.ColocarCarpeta(preparado(kContenido + u'/' + paquete));
            aplicados << paquete;
        }
        m_marcasAplicar << t.Pasos();
    }

    // The new version.dat is written aside from the installed one and moves in last.
    const QString version = preparado(Nombres::Version);
    // Starting from a copy keeps whatever else the installed file contains; without an installed
    // file there is nothing to copy.
    if (QFile::exists(ruta(Nombres::Version)) && !QFile::copy(ruta(Nombres::Version), version))
        throw EActualizacion(QStringLiteral("No se pudo preparar %1.").arg(Nombres::Version));
    FUpdater->CargarVersionINI();
    // A second updater rooted in the staging folder, so its setters write there and not to the
    // installed file.
    TDravikUpdater nueva(m_preparacion->path());
    nueva.setVersionUltimaActualizacion(FUpdater->VersionINI());
    nueva.setFechaUltimaActualizacion(QDate::currentDate());
    // Planned after the last mark, so the loops do not reach it; it is still outstanding when
    // completar calls Terminar. The new version is thus recorded only after the files it describes
    // are in place.
    t.Colocar(version, Nombres::Version);

    const QString ejecutable = FUpdater->Ejecutable();
    // Checked against the plan, whose names are relative to the program folder, so an update that
    // would leave no program to start is refused before anything is moved.
    if (!ejecutable.isEmpty() && !t.SeraArchivo(QDir(FUpdater->Carpeta()).relativeFilePath(rutaEjecutable())))
        throw EActualizacion(QStringLiteral("No se encontró el programa %1 en la carpeta del programa.").arg(ejecutable));
}

int TfrmMainUpdate::soltarIntercambio()
{
    if (!m_intercambio)
        return 0;
    // Read first, because the reset on the next line destroys the object that holds it.
    const int senal = m_intercambio->Senal();
    m_intercambio.reset(); // the folder's lock goes, and signals end the program again
    if (senal != 0) {
        Log(QStringLiteral("Se recibió la señal %1 durante el intercambio de archivos; el actualizador se cierra.").arg(HeldSignals::name(senal)));
        m_terminar = true;
    }
    return senal;
}

void TfrmMainUpdate::CerrarSoftware()
{
    // The :: is needed: inside this class the bare name finds this method, which takes no
    // argument, and hides the free function.
    const QString error = ::CerrarSoftware(kEsperaCierreMs);
    if (!error.isEmpty())
        Log(QStringLiteral("Cerrar orlimo: %1").arg(error));
}

void TfrmMainUpdate::AplicarActualizacion()
{
    CursorEspera();
    pbrUpdate->setRange(0, FUpdater->TotalBins());
    pbrUpdate->setValue(0);
    Log(QStringLiteral("Extraer y aplicar actualización"));
    for (int i = 0; i < FUpdater->TotalBins(); ++i) {
        const QString paquete = FUpdater->Bin(i);
        const QString archivo = FUpdater->Bins().at(i);
        setMsg(QStringLiteral("Extrayendo %1 a %2...").arg(paquete, archivo));
        lblDescarga->setText(QStringLiteral("Extrayendo %1 (%2 de %3)...").arg(archivo).arg(i + 1).arg(FUpdater->TotalBins()));
        lblDescarga->repaint();
        Log(Msg());
        m_intercambio->EjecutarHasta(m_marcasAplicar.at(i));
        pbrUpdate->setValue(pbrUpdate->value() + 1);
        CursorEspera();
    }
    pbrUpdate->setValue(pbrUpdate->maximum());
    Log(QStringLiteral("Listo"));
    Log(QString());
    lblCUATRO->show();
}

void TfrmMainUpdate::completar()
{
    QApplication::beep();
    setMsg(QStringLiteral("Actualización terminada"));
    CursorEspera();
    Log(QStringLiteral("Cargando version.dat"));
    Log(QStringLiteral("Actualizando version.dat: Ultima version"));
    Log(QStringLiteral("Actualizando version.dat: Fecha de la actualizacion"));
    // While this can still throw, m_intercambio exists and the handler can take the changes back.
    // Once soltarIntercambio has run, the update stands whatever happens next.
    m_intercambio->Terminar();
    if (soltarIntercambio() != 0)
        return; // stopped from outside: the update is in place, nothing is started

    const QString ejecutable = FUpdater->Ejecutable();
    Log(QStringLiteral("Abriendo ") + ejecutable);
    if (!ejecutable.isEmpty() && !AbrirPrograma(rutaEjecutable(), FUpdater->Carpeta()))
        throw EActualizacion(QStringLiteral("La actualización se aplicó, pero no se pudo abrir %1.").arg(ejecutable));
    Log(QStringLiteral("Cerrando ") + Nombres::Reneva);
    // Makes xbtIniciarClick emit terminado after its cleanup, not from inside the run.
    m_terminar = true;
}

void TfrmMainUpdate::httpWorkBegin(qint64 total)
{
    FUltimaDescarga = total;
    // Back to percent: LimpiarActualizaciones left the range at the number of entries, and
    // QProgressBar ignores values outside its range.
    pbrUpdate->setRange(0, 100);
    pbrUpdate->setValue(0);
}

bool TfrmMainUpdate::httpWork(qint64 recibidos, qint64 total)
{
    // A new download shows itself by a different total or by zero bytes received; the second test
    // covers two files of equal size in a row.
    if (total != FUltimaDescarga || recibidos == 0)
        httpWorkBegin(total);
    const QLocale locale;
    const qint64 kb = recibidos / 1024;
    const QString recibido = recibidos < 1024 ? QStringLiteral("0.%1").arg(locale.toString(kb)) : locale.toString(kb);
    const QString totalKb = locale.toString(FUltimaDescarga / 1024);
    // A total of 0 gives 0 percent and avoids the division. For 1536 of 4096 bytes the ratio is
    // 37.5, which rounds to 38, and the text reads 1 KB of 4 KB.
    const int porcentaje = FUltimaDescarga == 0 ? 0 : static_cast<int>(std::nearbyint(double(recibidos) / double(FUltimaDescarga) * 100.0));
    pbrUpdate->setValue(porcentaje);
    lblDescarga->setText(m_totalDescargas > 0 ? QStringLiteral("Descargando (%1 de %2) %3 KB de %4 KB.")
                                                    .arg(FActual + 1).arg(m_totalDescargas).arg(recibido, totalKb)
                                              : QStringLiteral("Descargando %1 KB de %2 KB.").arg(recibido, totalKb));
    return seguir();
}

// Goes by extension alone, so any .bak or .zip file directly in the program folder is removed,
// whoever put it there; subfolders are left alone. The backups of the last update go too.
void TfrmMainUpdate::xbtBorrarClick()
{
    CursorEspera();
    const QDir carpeta(FUpdater->Carpeta());
    for (const QString &patron : {QStringLiteral("*.bak"), QStringLiteral("*.zip")}) {
        for (const QString &archivo : carpeta.entryList({patron}, QDir::Files | QDir::NoDotAndDotDot)) {
            setMsg(QStringLiteral("Borrando %1").arg(archivo));
            QFile::remove(carpeta.filePath(archivo));
            CursorEspera();
        }
    }
    QApplication::beep();
    CursorNormal();
    setMsg(QStringLiteral("Borrado terminado."));
}

void TfrmMainUpdate::xbtVerLogClick()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(ruta(Nombres::LogReneva)));
}

void TfrmMainUpdate::xbtRenupClick()
{
    CursorEspera();
    // Once renup has started, this program has to end, since renup replaces it. The signal is
    // queued so the cursor is restored and the slot returns first.
    if (AbrirRenup(FUpdater->Carpeta()))
        QMetaObject::invokeMethod(this, &TfrmMainUpdate::terminado, Qt::QueuedConnection);
    else
        MostrarError(QStringLiteral("No se pudo abrir %1.").arg(ruta(Nombres::Renup)));
    CursorNormal();
}

// Shows the current message in a dialog of its own, useful when an error is too long for the
// label.
void TfrmMainUpdate::lblMsgDblClick()
{
    MostrarError(Msg());
}
