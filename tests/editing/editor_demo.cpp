// The HTML editor in a window of its own, with a representative document; with
// "--capturas <folder>" it writes the pictures of the editor and its link and web-picture
// dialogs and of the picture dialog with its tools there and quits.
#include "EditorPrueba.h"
#include "HttpPeer.h"

#include "fImagenRedimensionar.h"
#include "fImagenRotar.h"
#include "fImagenWeb.h"
#include "fInsertarImagen.h"

#include <QAction>
#include <QBuffer>
#include <QFileDialog>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Runs the event loop and waits 150 ms so that pending layout and painting are done before the
// grab. A failed write is reported and returned rather than thrown, so the caller can go on with
// the other pictures.
bool guardar(QWidget &w, const QString &archivo)
{
    QApplication::processEvents();
    QTest::qWait(150);
    if (!w.grab().save(archivo)) {
        std::fprintf(stderr, "No se pudo escribir %s\n", qPrintable(archivo));
        return false;
    }
    std::printf("%s\n", qPrintable(archivo));
    return true;
}

} // namespace

// Without a folder the editor stays open for use by hand; with one, each window is driven through
// its own controls, grabbed and left behind, and the exit code tells whether every picture was
// written.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype i = args.indexOf(QStringLiteral("--capturas"));
    // With "--capturas docs" i is 1 and size 3, so 2 < 3 yields "docs". If the folder is left out
    // size is 2, the test fails and the program opens interactively.
    const QString capturas = i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();

    // Holds the pictures that go into the document. Declared before the window, it is destroyed
    // after it, so the files outlast the editor.
    QTemporaryDir trabajo;
    QMainWindow ventana;
    ventana.setWindowTitle(QStringLiteral("Editor de correo"));
    auto *marco = new TfraHTMLEditor(&ventana);
    ventana.setCentralWidget(marco);
    ventana.resize(1092, 640);
    ventana.show();
    if (!QTest::qWaitForWindowExposed(&ventana))
        return 1;
    // Settled focus first: the document area's first entry sets its font.
    ventana.activateWindow();
    // Lack of focus is only reported, since a window manager may refuse activation; the run
    // continues.
    if (!QTest::qWaitForWindowActive(&ventana, 3000))
        std::fprintf(stderr, "La ventana no recibió el foco.\n");
    EditorPrueba::documentoRepresentativo(*marco, trabajo.path());
    marco->AddLog(QStringLiteral("Plantilla abierta"));
    marco->setModificado(true);
    if (capturas.isEmpty())
        return app.exec();

    bool bien = guardar(ventana, capturas + QStringLiteral("/editor-html.png"));
    // With the log and the source pane open.
    EditorPrueba::clic(*marco, "btnLOG");
    EditorPrueba::clic(*marco, "btnHTML");
    // The &= operator does not short-circuit, so guardar is still called after an earlier failure
    // and the remaining pictures are attempted.
    bien &= guardar(ventana, capturas + QStringLiteral("/editor-html-codigo.png"));

    TfrmEnlace enlace(&ventana);
    // show() does not block, unlike the modal dialogs answered through responder, so the fields
    // can be set directly afterwards.
    enlace.show();
    auto *tipo = enlace.findChild<QComboBox *>(QStringLiteral("cmbTipo"));
    tipo->setCurrentIndex(tipo->findText(QStringLiteral("https://")));
    enlace.findChild<QLineEdit *>(QStringLiteral("txtURL"))->setText(QStringLiteral("tienda.velora.test/promociones"));
    bien &= guardar(enlace, capturas + QStringLiteral("/enlace.png"));

    HttpPeer peer;
    if (!peer.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(peer.errorString()));
        return 1;
    }
    QImage muestra(420, 300, QImage::Format_RGB32);
    muestra.fill(QColor(30, 90, 200));
    {
        QPainter p(&muestra);
        // Leaves a blue border of 30 pixels on each side: 420 - (30 + 360) = 30 and 300 - (30 +
        // 240) = 30. The inner block ends the painter before the image is saved.
        p.fillRect(QRect(30, 30, 360, 240), QColor(250, 245, 230));
        p.setPen(QColor(30, 90, 200));
        QFont f = p.font();
        f.setPixelSize(40);
        f.setBold(true);
        p.setFont(f);
        p.drawText(muestra.rect(), Qt::AlignCenter, QStringLiteral("Velora"));
    }
    QByteArray png;
    // Encoded in memory because the peer serves bytes; the same image goes to disk later for the
    // file dialog.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    muestra.save(&buffer, "PNG");
    peer.addFile(QStringLiteral("banner.png"), png);
    // Set before the dialog exists, so that its HTTPS request can check the peer's certificate
    // against the peer's own CA.
    qputenv("SSL_CERT_FILE", QFile::encodeName(peer.caFile()));
    TfrmImagenWeb web(&ventana);
    web.show();
    // The spy is connected before setURL starts the download, so the signal cannot slip by unseen.
    QSignalSpy fin(&web, &TfrmImagenWeb::vistaTerminada);
    web.setURL(peer.httpsUrl(QStringLiteral("/banner.png")));
    fin.wait(20000);
    bien &= guardar(web, capturas + QStringLiteral("/imagen-web.png"));
    web.close();

    // The picture dialog with a picture taken from a file, and its two tools.
    const QString banner = trabajo.filePath(QStringLiteral("banner.png"));
    muestra.save(banner);
    const QString imagenes = trabajo.filePath(QStringLiteral("Imagenes/"));
    QDir().mkpath(imagenes);
    TfrmInsertarImagen insertar(&ventana, imagenes);
    insertar.show();
    // Queued before the click because the click does not return while the modal file dialog is
    // open. accept is protected in QFileDialog, so it is invoked by name.
    EditorPrueba::responder([banner](QWidget *w) {
        auto *f = qobject_cast<QFileDialog *>(w);
        f->selectFile(banner);
        QMetaObject::invokeMethod(f, "accept");
    });
    insertar.findChild<QAbstractButton *>(QStringLiteral("btnImagen"))->click();
    bien &= guardar(insertar, capturas + QStringLiteral("/insertar-imagen.png"));
    insertar.findChild<QAbstractButton *>(QStringLiteral("btnRedimensionar"))->click();
    // Found by type among the dialog's descendants, so it exists only once btnRedimensionar has
    // been clicked.
    auto *redimensionar = insertar.findChild<TfrmImagenRedimensionar *>();
    redimensionar->findChild<QAbstractButton *>(QStringLiteral("btn75"))->click();
    bien &= guardar(*redimensionar, capturas + QStringLiteral("/imagen-redimensionar.png"));
    redimensionar->close();
    insertar.findChild<QAction *>(QStringLiteral("mnuManual"))->trigger();
    auto *rotar = insertar.findChild<TfrmImagenRotar *>();
    rotar->findChild<QSpinBox *>(QStringLiteral("sedRotacion"))->setValue(15);
    rotar->findChild<QAbstractButton *>(QStringLiteral("btnRotar"))->click();
    bien &= guardar(*rotar, capturas + QStringLiteral("/imagen-rotar.png"));
    return bien ? 0 : 1;
}
