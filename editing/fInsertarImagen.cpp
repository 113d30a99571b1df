/*
 * Takes one picture from its source to a finished file. A chosen file or web address first becomes
 * a uniquely named working copy, its path in FImagen, and is then decoded into the viewer, which
 * holds the picture being edited until Aceptar encodes it back to disk. Transforms compute from
 * FUndoGraphic, so a menu handler must store the viewer's picture there first. Handlers report
 * failure by throwing, and Proteger() turns the exception into a message. A download waits in a
 * nested event loop, during which FDescargando keeps the window from closing.
 */
#include "fInsertarImagen.h"

#include "OsError.h"
#include "fImagenRedimensionar.h"
#include "fImagenRotar.h"
#include "http/HttpClient.h"
#include "uControlesEditor.h"
#include "uFormato.h"
#include "uLectorImagen.h"
#include "uMyMessage.h"
#include "uTransformarImagen.h"
#include "uVisorImagen.h"
#include "uFuncionesXE.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace {

const QString TextoInicial = QStringLiteral("Seleccione la imagen, haciendo clic en los siguientes botones");

QToolButton *botonMenu(QWidget *padre, const char *nombre, const QString &texto, QMenu *menu)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(QLatin1String(nombre));
    b->setText(texto);
    // The button does not take ownership of the menu; the dialog, as the menu's parent, frees it.
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

QToolButton *botonIcono(QWidget *padre, const char *nombre, const QString &ayuda, IconosEditor::Icono icono)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(QLatin1String(nombre));
    b->setToolTip(ayuda);
    b->setIcon(IconosEditor::icono(icono));
    b->setIconSize(QSize(18, 18));
    b->setAutoRaise(true);
    return b;
}

// "Todas las imágenes (*.bmp *.gif ... *.pdf)": every format that can be read.
QString filtroTodas()
{
    QStringList patrones;
    for (const QByteArray &formato : QImageReader::supportedImageFormats())
        patrones << QStringLiteral("*.") + QString::fromLatin1(formato);
    // PDF is added by hand, so it is offered whatever Qt's own list of formats holds.
    patrones << QStringLiteral("*.pdf");
    return QStringLiteral("Todas las imágenes (%1)").arg(patrones.join(u' '));
}

// While a download runs: no input, the busy cursor, and no closing.
class Descargando
{
public:
    // Sets the flag as well as disabling the window: disabling stops mouse and keys but not a
    // close() or reject() call, and those are refused by testing the flag.
    Descargando(QWidget &ventana, bool &bandera)
        : FVentana(ventana)
        , FBandera(bandera)
    {
        FBandera = true;
        FVentana.setEnabled(false);
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    // Runs on every way out of the block, an exception included, so the window cannot stay locked.
    // Override cursors form a stack, so the one pushed by the constructor must be popped exactly
    // once.
    ~Descargando()
    {
        QApplication::restoreOverrideCursor();
        FVentana.setEnabled(true);
        FBandera = false;
    }
    // A copy would pop the cursor and unlock the window a second time.
    Descargando(const Descargando &) = delete;
    Descargando &operator=(const Descargando &) = delete;

private:
    // Held by reference, so the window and its flag must outlive the guard.
    QWidget &FVentana;
    bool &FBandera;
};

} // namespace

TfrmInsertarImagen::TfrmInsertarImagen(QWidget *owner, const QString &carpetaImagenes)
    : QDialog(owner)
    , FCarpetaImagenes(carpetaImagenes)
    , lblImagen(new QLabel(TextoInicial, this))
    , btnImagen(botonIcono(this, "btnImagen", QStringLiteral("Insert inline picture from a file."), IconosEditor::Icono::Imagen))
    , btnImagenWeb(botonIcono(this, "btnImagenWeb", QStringLiteral("Imagen web"), IconosEditor::Icono::ImagenWeb))
    , btnDeshacer(botonIcono(this, "btnDeshacer", QStringLiteral("Undo the last operation."), IconosEditor::Icono::Deshacer))
    , cmbVer(new QComboBox(this))
    , btnRotar(nullptr)
    , btnVoltear(nullptr)
    , btnRedimensionar(new QToolButton(this))
    , ims(new TVisorImagen(this))
    , pb(new QProgressBar(this))
    , lblInfo(new QLabel(this))
    , btnAceptar(new QPushButton(QStringLiteral("Aceptar"), this))
    , btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("frmInsertarImagen"));
    setWindowTitle(QStringLiteral("Insertar imagen"));
    FondoBlanco(this);

    lblImagen->setObjectName(QStringLiteral("lblImagen"));
    lblImagen->setTextFormat(Qt::PlainText);
    lblImagen->setMinimumWidth(1); // a long path must not widen the dialog

    auto *ppRotar = new QMenu(this);
    ppRotar->setObjectName(QStringLiteral("ppRotar"));
    for (int grados : {90, 180, 270}) {
        QAction *item = ppRotar->addAction(QStringLiteral("%1 grados").arg(grados));
        item->setObjectName(QStringLiteral("mnuRotar%1").arg(grados));
        // The angle is captured by value because the loop variable is gone when the item is
        // clicked. Proteger() is needed since an exception must not travel through Qt's signal
        // delivery.
        connect(item, &QAction::triggered, this, [this, grados] { Proteger([this, grados] { ppRotarClick(grados); }); });
    }
    ppRotar->addSeparator();
    QAction *manual = ppRotar->addAction(QStringLiteral("Manualmente..."));
    manual->setObjectName(QStringLiteral("mnuManual"));
    connect(manual, &QAction::triggered, this, [this] { Proteger([this] { mnuManualClick(); }); });
    auto *ppVoltear = new QMenu(this);
    ppVoltear->setObjectName(QStringLiteral("ppVoltear"));
    QAction *horizontal = ppVoltear->addAction(QStringLiteral("Horizontal"));
    horizontal->setObjectName(QStringLiteral("mnuHorizontal"));
    QAction *vertical = ppVoltear->addAction(QStringLiteral("Vertical"));
    vertical->setObjectName(QStringLiteral("mnuVertical"));
    connect(horizontal, &QAction::triggered, this, [this] { Proteger([this] { ppVoltearClick(Qt::Horizontal); }); });
    connect(vertical, &QAction::triggered, this, [this] { Proteger([this] { ppVoltearClick(Qt::Vertical); }); });

    // Made here and not in the initializer list, since each button needs its finished menu.
    btnRotar = botonMenu(this, "btnRotar", QStringLiteral("Rotar"), ppRotar);
    btnVoltear = botonMenu(this, "btnVoltear", QStringLiteral("Voltear"), ppVoltear);
    btnRedimensionar->setObjectName(QStringLiteral("btnRedimensionar"));
    btnRedimensionar->setText(QStringLiteral("Redimensionar"));
    btnRedimensionar->setAutoRaise(true);
    cmbVer->setObjectName(QStringLiteral("cmbVer"));
    cmbVer->setToolTip(QStringLiteral("Zoom"));
    // The order matters: cmbVerChange() takes index 0 as fit to window, and CargarImagen() selects
    // index 1 for original size.
    cmbVer->addItems({QStringLiteral("Ajustar a la ventana"), QStringLiteral("Tamaño original")});
    cmbVer->setCurrentIndex(0);
    // These stay off until CargarImagen() has a picture for them to work on.
    for (QWidget *w : std::initializer_list<QWidget *>{btnDeshacer, cmbVer, btnRotar, btnVoltear, btnRedimensionar})
        w->setEnabled(false);

    ims->setObjectName(QStringLiteral("ims"));
    pb->setObjectName(QStringLiteral("pb"));
    pb->setRange(0, 100);
    pb->setTextVisible(false);
    pb->setMaximumHeight(8);
    pb->hide();
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextFormat(Qt::PlainText);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnAceptar->setEnabled(false);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Otherwise Enter anywhere in the dialog could press one of them.
    for (QPushButton *b : {btnAceptar, btnCancelar})
        b->setAutoDefault(false);

    auto *raiz = new QVBoxLayout(this);
    auto *arriba = new QHBoxLayout;
    arriba->addWidget(lblImagen, 1);
    arriba->addWidget(btnImagen);
    arriba->addWidget(btnImagenWeb);
    raiz->addLayout(arriba);
    auto *herramientas = new QHBoxLayout;
    herramientas->addWidget(btnDeshacer);
    herramientas->addWidget(cmbVer);
    herramientas->addWidget(btnRotar);
    herramientas->addWidget(btnVoltear);
    herramientas->addWidget(btnRedimensionar);
    herramientas->addStretch();
    raiz->addLayout(herramientas);
    raiz->addWidget(ims, 1);
    raiz->addWidget(pb);
    auto *abajo = new QHBoxLayout;
    abajo->addWidget(lblInfo, 1);
    abajo->addWidget(btnAceptar);
    abajo->addWidget(btnCancelar);
    raiz->addLayout(abajo);
    resize(704, 441);

    connect(btnImagen, &QToolButton::clicked, this, [this] { Proteger([this] { btnImagenClick(); }); });
    connect(btnImagenWeb, &QToolButton::clicked, this, [this] { Proteger([this] { btnImagenWebClick(); }); });
    connect(btnDeshacer, &QToolButton::clicked, this, [this] { btnDeshacerClick(); });
    // Connected after the box was filled, so adding the items above does not call the handler.
    connect(cmbVer, &QComboBox::currentIndexChanged, this, [this] { cmbVerChange(); });
    connect(btnRedimensionar, &QToolButton::clicked, this, [this] { Proteger([this] { btnRedimensionarClick(); }); });
    connect(btnAceptar, &QPushButton::clicked, this, [this] { Proteger([this] { btnAceptarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
}

TfrmInsertarImagen::~TfrmInsertarImagen() = default;

// Makes this path the dialog's working copy. btnImagenClick() and btnCancelarClick() delete the
// file it names, so a path set from outside must be one that may be lost.
void TfrmInsertarImagen::setImagen(const QString &imagen)
{
    FImagen = imagen;
    lblImagen->setText(imagen);
}

const QImage &TfrmInsertarImagen::ImagenVisor() const
{
    return ims->Imagen();
}

void TfrmInsertarImagen::setImagenVisor(const QImage &imagen)
{
    ims->setImagen(imagen);
}

QString TfrmInsertarImagen::NombreArchivoUnico(const QString &nombre)
{
    static const QRegularExpression extensionSana(QStringLiteral("^\\.[A-Za-z0-9]+$"));
    const qsizetype punto = nombre.lastIndexOf(u'.');
    // The extension runs from the last dot, dot included: "foto.JPG" gives ".JPG" and keeps its
    // case, while "gato.png?ancho=200" gives ".png?ancho=200", which fails the pattern and is
    // dropped. btnAceptarClick() copes with a name that has no extension.
    const QString extension = punto < 0 ? QString() : nombre.mid(punto);
    // Anything but letters and digits could steer where the file lands: the GUID alone then.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper()
         + (extensionSana.match(extension).hasMatch() ? extension : QString());
}

QString TfrmInsertarImagen::RutaEnCarpeta(const QString &nombre) const
{
    // With no folder the bare name is used, which the system resolves against the current
    // directory.
    if (FCarpetaImagenes.isEmpty())
        return nombre;
    return FCarpetaImagenes.endsWith(u'/') ? FCarpetaImagenes + nombre : FCarpetaImagenes + u'/' + nombre;
}

// Catches what derives from std::exception. Aceptar goes off because the failed step may have left
// FImagen and the viewer out of step; a successful load turns it on again.
void TfrmInsertarImagen::Proteger(const std::function<void()> &accion)
{
    try {
        accion();
    } catch (const std::exception &e) {
        btnAceptar->setEnabled(false);
        TMyMessage().ShowMsgError(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- sources ------------------

void TfrmInsertarImagen::btnImagenClick()
{
    // Off from the start and on again only in the last line, once both the copy and the load have
    // succeeded.
    btnAceptar->setEnabled(false);
    QFileDialog fodImagen(this, QStringLiteral("Insertar imagen"));
    fodImagen.setObjectName(QStringLiteral("fodImagen"));
    fodImagen.setFileMode(QFileDialog::ExistingFile);
    fodImagen.setDefaultSuffix(QStringLiteral("jpg"));
    fodImagen.setLabelText(QFileDialog::FileName, QStringLiteral("Imagen"));
    fodImagen.setNameFilters({QStringLiteral("Imagenes JPEG (*.jpg)"), QStringLiteral("Imagen PNG (*.png)"), filtroTodas()});
    if (fodImagen.exec() != QDialog::Accepted || fodImagen.selectedFiles().isEmpty())
        return;
    const QString elegido = fodImagen.selectedFiles().constFirst();
    // The working copy of an earlier choice goes.
    if (!FImagen.isEmpty() && QFileInfo::exists(FImagen))
        QFile::remove(FImagen);
    setImagen(RutaEnCarpeta(NombreArchivoUnico(QFileInfo(elegido).fileName())));
    std::error_code error;
    // With `none` an existing target is an error, never overwritten. This overload reports failure
    // through `error`, which is then thrown with the path for Proteger() to show.
    std::filesystem::copy_file(QFile::encodeName(elegido).toStdString(), QFile::encodeName(FImagen).toStdString(),
                               std::filesystem::copy_options::none, error);
    if (error)
        throw EOSError::fromErrno(error.value(), FImagen);
    CargarImagen();
    btnAceptar->setEnabled(true);
}

void TfrmInsertarImagen::btnImagenWebClick()
{
    btnAceptar->setEnabled(false);
    QString url;
    {
        // The inner block destroys the preview window before the download starts, which also tells
        // a preview still running to stop. Only the address is kept; the picture is fetched anew.
        TfrmImagenWeb web(this);
        if (web.exec() != QDialog::Accepted)
            return;
        url = web.URL();
    }
    const QString ruta = DescargarImagen(url);
    // Empty means the address was refused and the user has already been told.
    if (ruta.isEmpty())
        return;
    setImagen(ruta);
    CargarImagen();
    btnAceptar->setEnabled(true);
}

QString TfrmInsertarImagen::DescargarImagen(const QString &url)
{
    const QString direccion = url.trimmed();
    const QString minusculas = direccion.toLower();
    if (!minusculas.startsWith(QLatin1String("http://")) && !minusculas.startsWith(QLatin1String("https://"))) {
        TMyMessage().ShowMsg(QStringLiteral("\"http://\" or \"https://\" is required"), QStringLiteral("Error"), MB::Ok);
        return {};
    }
    const QString destino = RutaEnCarpeta(NombreArchivoUnico(direccion.mid(direccion.lastIndexOf(u'/') + 1)));
    setImagen(destino);
    Http::Request pedido;
    pedido.url = direccion;
    pedido.maxRedirects = 0;
    pedido.accept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
    pedido.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    // The limits come from setLimitesDescarga(). They matter to the user because the dialog cannot
    // be closed while Descargar() waits.
    pedido.connectTimeoutSeconds = FLimites.segundosConexion;
    pedido.stallTimeoutSeconds = FLimites.segundosSinDatos;
    pedido.totalTimeoutSeconds = FLimites.segundosTotales;
    pedido.maxBytes = FLimites.maximoBytes;
    const Http::Result resultado = Descargar(pedido, destino);
    if (!resultado.ok()) {
        // The client writes through a temporary file; nothing of a failed download stays.
        QFile::remove(destino);
        throw std::runtime_error(resultado.message.toStdString());
    }
    return destino;
}

// Starts the transfer on a pool thread and waits in a local event loop, so it returns like a plain
// call while painting and queued progress go on. `pedido` is taken by value because the progress
// callback is added to it here.
Http::Result TfrmInsertarImagen::Descargar(Http::Request pedido, const QString &destino)
{
    const auto cancelar = std::make_shared<std::atomic<bool>>(false);
    const auto ultimo = std::make_shared<std::atomic<int>>(-1);
    // Runs on the worker; the dialog outlives the download, since this call waits for it.
    pedido.progress = [this, cancelar, ultimo](qint64 hecho, qint64 total) {
        if (total > 0) {
            // 300 of 1200 bytes gives 25. The cap of 99 is needed because OnProgress() hides the
            // bar at 100, which is left to the end of this method. Without a positive total no
            // percentage is sent.
            const int porcentaje = int(qMin<qint64>(99, hecho * 100 / total));
            // Posts a call only when the whole percentage changes, to spare the event queue; the
            // start value of -1 lets 0 through. The call is queued because widgets may be touched
            // only on the GUI thread.
            if (ultimo->exchange(porcentaje) != porcentaje)
                QMetaObject::invokeMethod(this, [this, porcentaje] { OnProgress(porcentaje); }, Qt::QueuedConnection);
        }
        return !cancelar->load();
    };
    QFutureWatcher<Http::Result> vigilante;
    QEventLoop espera;
    // Connected before setFuture(), so that even a download that ends at once is noticed and the
    // loop quits.
    connect(&vigilante, &QFutureWatcherBase::finished, &espera, &QEventLoop::quit);
    {
        Descargando bloqueo(*this, FDescargando);
        vigilante.setFuture(QtConcurrent::run([pedido, destino] {
            Http::Client cliente;
            return cliente.download(pedido, destino);
        }));
        espera.exec();
        if (!vigilante.isFinished()) {
            // The application is quitting: stop the transfer at its next progress call.
            cancelar->store(true);
            // The worker's callback uses this dialog, so the method must not return before the
            // worker has ended.
            vigilante.waitForFinished();
        }
    }
    OnProgress(100);
    return vigilante.result();
}

void TfrmInsertarImagen::CargarImagen()
{
    // Read before anything is replaced: should this throw, the format, the undo copy and the
    // viewer still belong together.
    LectorImagen::TImagenLeida leida = LectorImagen::Leer(FImagen);
    FFormato = leida.formato;
    FUndoGraphic = QImage(); // the undo copy belonged to the picture before
    ims->setImagen(leida.imagen);
    ActualizarInfo();
    // A new picture is first seen at its own size.
    if (cmbVer->currentIndex() == 1)
        cmbVerChange();
    else
        cmbVer->setCurrentIndex(1);
    const bool hay = !ims->Imagen().isNull();
    for (QWidget *w : std::initializer_list<QWidget *>{cmbVer, btnRotar, btnDeshacer, btnRedimensionar, btnVoltear})
        w->setEnabled(hay);
}

// ---------------------------------------------------------------- viewer and transforms ----

void TfrmInsertarImagen::cmbVerChange()
{
    ims->setAjustar(cmbVer->currentIndex() == 0);
    // Takes the focus off the box, so that arrow keys do not change the zoom choice.
    ims->setFocus();
}

void TfrmInsertarImagen::ActualizarInfo()
{
    const QImage &imagen = ims->Imagen();
    if (imagen.isNull()) {
        lblInfo->clear();
        return;
    }
    lblInfo->setText(Formato(QStringLiteral("Información de la imagen: dimensiones %dpx • %dpx, tamaño %.2nkb, resolución %dppp"),
                             {imagen.width(), imagen.height(), TamanoKb(), ims->logicalDpiX()}));
}

// Encodes the whole picture in memory just to measure it, so a call costs as much as a save. 52480
// encoded bytes give 51.25.
double TfrmInsertarImagen::TamanoKb() const
{
    return double(LectorImagen::Codificar(ims->Imagen(), FFormato).size()) / 1024.0;
}

void TfrmInsertarImagen::OnProgress(int porcentaje)
{
    if (porcentaje >= 100) {
        pb->hide();
        return;
    }
    pb->setValue(porcentaje);
    pb->show();
}

// Shared by the angle menu and the manual tool. It leaves the undo copy as it is, and the caller
// decides what that copy holds.
void TfrmInsertarImagen::Rotar(int grados)
{
    // Emptied by the dialog's own undo while a tool was open: nothing to start from.
    if (FUndoGraphic.isNull()) {
        QApplication::beep();
        return;
    }
    OnProgress(0);
    ims->setImagen(TransformarImagen::Rotar(FUndoGraphic, grados));
    OnProgress(100);
}

void TfrmInsertarImagen::ppRotarClick(int grados)
{
    // Storing the shown picture first makes menu turns add up: 90 twice gives 180. QImage shares
    // its data until one side changes, so the copy is cheap.
    FUndoGraphic = ims->Imagen();
    Rotar(grados);
}

void TfrmInsertarImagen::mnuManualClick()
{
    // Taken even when the tool is already open, so its next tries start from the picture as it is
    // now.
    FUndoGraphic = ims->Imagen();
    // FRotar is a QPointer and becomes null when the tool is destroyed, so a closed tool is built
    // again and an open one is just raised.
    if (!FRotar)
        FRotar = new TfrmImagenRotar(this);
    FRotar->show();
    FRotar->raise();
    FRotar->activateWindow();
}

void TfrmInsertarImagen::ppVoltearClick(Qt::Orientation orientacion)
{
    FUndoGraphic = ims->Imagen();
    OnProgress(0);
    ims->setImagen(TransformarImagen::Voltear(FUndoGraphic, orientacion));
    OnProgress(100);
}

void TfrmInsertarImagen::btnRedimensionarClick()
{
    FUndoGraphic = ims->Imagen();
    if (!FRedimensionar)
        FRedimensionar = new TfrmImagenRedimensionar(this);
    // Given on each opening, so a tool left open also shows the present size.
    FRedimensionar->setMedidas(FUndoGraphic.width(), FUndoGraphic.height());
    FRedimensionar->show();
    FRedimensionar->raise();
    FRedimensionar->activateWindow();
}

void TfrmInsertarImagen::btnDeshacerClick()
{
    if (FUndoGraphic.isNull()) {
        QApplication::beep();
        return;
    }
    ims->setImagen(FUndoGraphic);
    // One level only: a second click finds the copy empty and beeps, as does a try from a rotation
    // tool still open.
    FUndoGraphic = QImage();
}

// ---------------------------------------------------------------- closing ------------------

void TfrmInsertarImagen::btnAceptarClick()
{
    const QString extension = QFileInfo(FImagen).suffix();
    QString destino = FImagen;
    QByteArray formato;
    // The name has no extension when NombreArchivoUnico() dropped it; the encoding then follows
    // the format the picture was read in, and the file keeps its bare name.
    if (extension.isEmpty()) {
        formato = LectorImagen::FormatoEscritura(FFormato);
    } else if (LectorImagen::SeEscribe(extension)) {
        formato = extension.toLower().toLatin1();
    } else {
        // A format that is read but not written (PDF, SVG, GIF): the copy becomes a PNG.
        formato = "png";
        // Cuts the extension but not its dot: a name ending in ".gif" loses three characters and
        // gains "png".
        destino = FImagen.left(FImagen.size() - extension.size()) + QStringLiteral("png");
    }
    QImageWriter escritor(destino, formato);
    if (!escritor.write(ims->Imagen()))
        throw std::runtime_error(
            QStringLiteral("No se pudo guardar la imagen en «%1»: %2").arg(destino, escritor.errorString()).toStdString());
    // Only after a successful write is the old copy deleted, so a failed conversion to PNG still
    // leaves it. FImagen then moves to the new file, as Imagen() must name the one that exists.
    if (destino != FImagen) {
        QFile::remove(FImagen);
        setImagen(destino);
    }
    accept();
}

void TfrmInsertarImagen::btnCancelarClick()
{
    if (!FImagen.isEmpty() && QFileInfo::exists(FImagen))
        QFile::remove(FImagen);
    // Calls the base class directly, past the download check in reject(). That holds because the
    // button is disabled during a download and keyPressEvent() tests the flag itself.
    QDialog::reject();
}

void TfrmInsertarImagen::reject()
{
    // Only "Cancelar" deletes the working copy; the close box keeps it.
    if (!FDescargando)
        QDialog::reject();
}

void TfrmInsertarImagen::keyPressEvent(QKeyEvent *evento)
{
    // Handled here because QDialog would answer Escape with reject(), which keeps the working
    // copy; this way Escape does the same as Cancelar. During a download the key is swallowed.
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        if (!FDescargando)
            btnCancelarClick();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfrmInsertarImagen::closeEvent(QCloseEvent *evento)
{
    // Refused here as well as in reject(), so the window and the event loop inside Descargar()
    // stay alive until the transfer ends.
    if (FDescargando) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}
