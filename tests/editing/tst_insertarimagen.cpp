// The picture dialog and its resize and rotate tools: pictures from files (PNG, JPEG, PDF) and
// from a real HTTP(S) server, the transforms and their undo, the working copies' names, and the
// editor's picture button through to the saved HTML.
#include "EditorPrueba.h"
#include "HttpPeer.h"
#include "MessageCapture.h"

#include "fImagenRedimensionar.h"
#include "fImagenRotar.h"
#include "fImagenWeb.h"
#include "fInsertarImagen.h"
#include "tls/TlsPolicy.h"
#include "uTransformarImagen.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace EditorPrueba;

namespace {

// Source of a pattern for a braced GUID in upper-case hex, 8-4-4-4-12 digits. It has no anchors:
// the checks add ^ and $ around it, or a stray prefix or suffix would still match.
const QString Guid = QStringLiteral("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");

// Left half red, right half blue: shows which way a transform went.
QImage dosColores(const QSize &medida)
{
    // RGB32 has no alpha, and QImage comparison fails when formats differ, which is why pictures
    // read back are converted to this format first.
    QImage img(medida, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The temporary painter ends with this statement, so the image is no longer being painted when
    // it is returned. The blue width is the remainder, which fills odd widths: for 3, red takes
    // column 0 and blue takes 1 and 2.
    QPainter(&img).fillRect(QRect(medida.width() / 2, 0, medida.width() - medida.width() / 2, medida.height()), Qt::blue);
    return img;
}

QByteArray png(const QImage &img)
{
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return datos;
}

QAction *accion(const QWidget &w, const QString &nombre)
{
    return hijo<QAction>(w, nombre);
}

void pulsar(const QWidget &w, const char *boton)
{
    hijo<QAbstractButton>(w, QLatin1String(boton))->click();
}

// Chooses the file in the dialog's file dialog.
void elegirArchivo(TfrmInsertarImagen &d, const QString &archivo)
{
    // Armed before the press, because the click does not return until the dialog it opens has been
    // answered.
    responder([archivo](QWidget *w) {
        auto *f = qobject_cast<QFileDialog *>(w);
        QVERIFY(f);
        f->selectFile(archivo);
        // accept() is protected in QFileDialog; as a slot it can still be called by name.
        QMetaObject::invokeMethod(f, "accept");
    });
    pulsar(d, "btnImagen");
}

// Types the address into the web-picture dialog and accepts it without a preview.
void elegirWeb(TfrmInsertarImagen &d, const QString &url)
{
    responder([url](QWidget *w) {
        auto *web = qobject_cast<TfrmImagenWeb *>(w);
        QVERIFY(web);
        hijo<QLineEdit>(*web, QStringLiteral("bedURL"))->setText(url);
        web->accept();
    });
    pulsar(d, "btnImagenWeb");
}

// Hidden and system files count too, so a leftover of that kind cannot go unnoticed. A folder that
// does not exist also gives an empty list.
QStringList contenido(const QString &carpeta)
{
    return QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A window that deletes itself on closing only posts the deletion. The test does not go back to
// the event loop in between, so pending deletions are carried out here; without this a QPointer to
// the window would still be set.
void eliminarAlCerrar()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Drives the picture dialog through its own buttons and compares the picture it shows, the name it
// reports and the files in its pictures folder. One HttpPeer serves the whole run, while each test
// gets a new temporary folder, so a file count speaks only for that test. Tests of the tools begin
// with conImagen, which loads a picture through the file button; downloads go through elegirWeb or
// answer the web dialog themselves. Such modal windows are answered by a responder set before the
// press that opens them.
class TestInsertarImagen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_peer = std::make_unique<HttpPeer>();
        QVERIFY2(m_peer->isReady(), qPrintable(m_peer->errorString()));
        m_peer->addFile(QStringLiteral("logo.png"), png(dosColores(QSize(12, 8))));
        // Same picture under an upper-case name, to see that the working copy keeps the
        // extension's case.
        m_peer->addFile(QStringLiteral("LOGO.PNG"), png(dosColores(QSize(12, 8))));
        m_peer->addFile(QStringLiteral("sinpunto"), png(dosColores(QSize(6, 4))));
        // OpenSSL takes its trusted roots from this variable, so the peer's own authority is
        // accepted. It stays set for the whole run; tlsAntigua changes it for one download and
        // puts it back.
        qputenv("SSL_CERT_FILE", QFile::encodeName(m_peer->caFile()));
    }

    void init()
    {
        // Runs before each test function and each data row. The assignment destroys the previous
        // folder with its contents.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(carpeta()));
    }

    // The expected extension starts at the last dot and keeps its case. It is dropped whole, not
    // trimmed, when it holds a query, a percent code, a backslash or a non-ASCII letter:
    // foto.png?v=2 gives the GUID alone, not .png.
    void nombreUnico_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("extension");
        QTest::newRow("minúsculas") << "foto.png" << ".png";
        QTest::newRow("mayúsculas") << "FOTO.PNG" << ".PNG";
        QTest::newRow("la última") << "fotos.tar.gz" << ".gz";
        QTest::newRow("sin punto") << "foto" << "";
        QTest::newRow("terminada en /") << "" << "";
        QTest::newRow("punto al final") << "foto." << "";
        QTest::newRow("consulta") << "foto.png?v=2" << "";
        QTest::newRow("camino codificado") << "foto.p%2F..%2F..%2Fx" << "";
        QTest::newRow("barra invertida") << "foto.png\\..\\x" << "";
        QTest::newRow("no ASCII") << "foto.jpé" << "";
    }

    void nombreUnico()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, extension);
        const QString uno = TfrmInsertarImagen::NombreArchivoUnico(nombre);
        // escape() makes the extension's dot literal, and an empty extension puts $ right after
        // the closing brace. The check after it asks for a different GUID on a second call with
        // the same name.
        QVERIFY2(QRegularExpression(QStringLiteral("^") + Guid + QRegularExpression::escape(extension) + u'$').match(uno).hasMatch(),
                 qPrintable(uno));
        QVERIFY(uno != TfrmInsertarImagen::NombreArchivoUnico(nombre));
    }

    void archivo_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("formato");
        QTest::newRow("PNG") << "png" << QByteArray("PNG");
        QTest::newRow("JPEG") << "jpg" << QByteArray("JPG");
    }

    // The working copy in the pictures folder; a second choice deletes the first copy, and
    // "Cancelar" the second.
    void archivo()
    {
        QFETCH(QString, extension);
        QFETCH(QByteArray, formato);
        const QString origen = imagen(m_dir->filePath(QStringLiteral("origen.") + extension), Qt::darkGreen, QSize(40, 24), formato);
        const QString otro = imagen(m_dir->filePath(QStringLiteral("otro.") + extension), Qt::yellow, QSize(8, 8), formato);
        TfrmInsertarImagen d(nullptr, carpeta());
        d.show();
        QCOMPARE(hijo<QLabel>(d, QStringLiteral("lblImagen"))->text(),
                 QStringLiteral("Seleccione la imagen, haciendo clic en los siguientes botones"));
        QVERIFY(!hijo<QPushButton>(d, QStringLiteral("btnAceptar"))->isEnabled());
        QVERIFY(!hijo<QWidget>(d, QStringLiteral("btnRotar"))->isEnabled());

        elegirArchivo(d, origen);
        const QString primera = d.Imagen();
        QVERIFY2(QRegularExpression(u'^' + QRegularExpression::escape(carpeta()) + Guid + u'.' + extension + u'$').match(primera).hasMatch(),
                 qPrintable(primera));
        QVERIFY(QFileInfo::exists(primera));
        QCOMPARE(hijo<QLabel>(d, QStringLiteral("lblImagen"))->text(), primera);
        QCOMPARE(d.ImagenVisor().size(), QSize(40, 24));
        QVERIFY(hijo<QPushButton>(d, QStringLiteral("btnAceptar"))->isEnabled());
        for (const char *c : {"btnDeshacer", "cmbVer", "btnRotar", "btnVoltear", "btnRedimensionar"})
            QVERIFY2(hijo<QWidget>(d, QLatin1String(c))->isEnabled(), c);
        QCOMPARE(hijo<QComboBox>(d, QStringLiteral("cmbVer"))->currentText(), QStringLiteral("Tamaño original"));
        const QString info = hijo<QLabel>(d, QStringLiteral("lblInfo"))->text();
        // Either decimal mark is accepted and the file size and resolution are left open; only the
        // 40 × 24 dimensions are exact.
        QVERIFY2(QRegularExpression(QStringLiteral("^Información de la imagen: dimensiones 40px • 24px, tamaño \\d+[.,]\\d\\dkb, "
                                                   "resolución \\d+ppp$"))
                     .match(info)
                     .hasMatch(),
                 qPrintable(info));

        elegirArchivo(d, otro);
        QVERIFY(d.Imagen() != primera);
        QVERIFY(!QFileInfo::exists(primera));
        QCOMPARE(d.ImagenVisor().size(), QSize(8, 8));
        QCOMPARE(contenido(carpeta()).size(), 1);

        pulsar(d, "btnCancelar");
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(contenido(carpeta()).isEmpty());
        QVERIFY(QFileInfo::exists(origen));
    }

    // Rotation and undo, flips, and "Aceptar" writing the edited picture over the working copy.
    void transformaciones()
    {
        const QImage original = dosColores(QSize(30, 10));
        const auto dialogo = conImagen(original);
        TfrmInsertarImagen &d = *dialogo;
        const QString info = hijo<QLabel>(d, QStringLiteral("lblInfo"))->text();

        accion(d, QStringLiteral("mnuRotar90"))->trigger();
        QCOMPARE(d.ImagenVisor().size(), QSize(10, 30));
        // Clockwise: the left (red) edge is now on top.
        QCOMPARE(d.ImagenVisor().pixelColor(5, 0), QColor(Qt::red));
        QCOMPARE(d.ImagenVisor().pixelColor(5, 29), QColor(Qt::blue));
        // The label is not refreshed by this rotation: it keeps the text from loading, with 30 ×
        // 10.
        QCOMPARE(hijo<QLabel>(d, QStringLiteral("lblInfo"))->text(), info);
        pulsar(d, "btnDeshacer");
        QCOMPARE(d.ImagenVisor().convertToFormat(QImage::Format_RGB32), original);
        // Undo holds one picture and is emptied by use, so the next press finds nothing and must
        // leave the view alone.
        QVERIFY(d.UndoGraphic().isNull());
        pulsar(d, "btnDeshacer"); // nothing left to undo: only a beep
        QCOMPARE(d.ImagenVisor().convertToFormat(QImage::Format_RGB32), original);

        // Half a turn keeps 30 × 10 but brings blue to the left. A horizontal flip does the same
        // to these two halves, hence the undo between them: without it the flip would bring the
        // red back to the left.
        accion(d, QStringLiteral("mnuRotar180"))->trigger();
        QCOMPARE(d.ImagenVisor().pixelColor(0, 0), QColor(Qt::blue));
        pulsar(d, "btnDeshacer");
        accion(d, QStringLiteral("mnuHorizontal"))->trigger();
        QCOMPARE(d.ImagenVisor().pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(d.ImagenVisor().pixelColor(29, 0), QColor(Qt::red));
        // Each column is one colour from top to bottom, so a vertical flip would not show. A green
        // pixel at (0, 0) marks the top and must end at (0, 9), in the last of 10 rows.
        QImage marcada = d.ImagenVisor();
        marcada.setPixelColor(0, 0, Qt::green);
        d.setImagenVisor(marcada);
        accion(d, QStringLiteral("mnuVertical"))->trigger();
        QCOMPARE(d.ImagenVisor().pixelColor(0, 9), QColor(Qt::green));

        pulsar(d, "btnAceptar");
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QImage guardada(d.Imagen());
        QCOMPARE(guardada.size(), QSize(30, 10));
        QCOMPARE(guardada.pixelColor(0, 9), QColor(Qt::green));
        QCOMPARE(guardada.pixelColor(29, 9), QColor(Qt::red));
    }

    void redimensionar()
    {
        const QImage original = dosColores(QSize(250, 101));
        const auto dialogo = conImagen(original);
        TfrmInsertarImagen &d = *dialogo;
        pulsar(d, "btnRedimensionar");
        // The tool is a child of the dialog and works beside it, so the dialog's view can be read
        // between presses. The guarded pointer later tells whether closing deleted it.
        QPointer<TfrmImagenRedimensionar> r = d.findChild<TfrmImagenRedimensionar *>();
        QVERIFY(r && r->isVisible());
        auto *ancho = hijo<QSpinBox>(*r, QStringLiteral("sedAncho"));
        auto *alto = hijo<QSpinBox>(*r, QStringLiteral("sedAlto"));
        QCOMPARE(ancho->value(), 250);
        QCOMPARE(alto->value(), 101);
        // Disabled while the aspect lock is on: the height then follows from the width.
        QVERIFY(!alto->isEnabled());
        QCOMPARE(hijo<QComboBox>(*r, QStringLiteral("cmbFormato"))->currentText(), QStringLiteral("True Color"));

        pulsar(*r, "btn25"); // 62.5 × 25.25: halves to even
        QCOMPARE(d.ImagenVisor().size(), QSize(62, 25));
        QCOMPARE(ancho->value(), 62);
        QCOMPARE(alto->value(), 25);
        QVERIFY2(hijo<QLabel>(*r, QStringLiteral("lblInfo"))->text().startsWith(QStringLiteral("Dimensiones: 62 • 25. Tamaño: ")),
                 qPrintable(hijo<QLabel>(*r, QStringLiteral("lblInfo"))->text()));
        pulsar(*r, "btn50");
        pulsar(*r, "btn50"); // of the picture at opening, not of the last try
        // 101 / 2 is 50.5 and goes to the even 50. Had the second press worked on the first
        // result, the size would be 62 × 25.
        QCOMPARE(d.ImagenVisor().size(), QSize(125, 50));
        // A percentage, applied as soon as the value changes: 250 × 0.3 is 75 and 101 × 0.3 is
        // 30.3, so 30.
        hijo<QSpinBox>(*r, QStringLiteral("sedTamano"))->setValue(30);
        QCOMPARE(d.ImagenVisor().size(), QSize(75, 30));

        // The aspect lock keeps the height in step; released, the height is free.
        ancho->setValue(500);
        QCOMPARE(alto->value(), 202);
        pulsar(*r, "btnCambiar");
        QCOMPARE(d.ImagenVisor().size(), QSize(500, 202));
        pulsar(*r, "btnIguales");
        QVERIFY(alto->isEnabled());
        ancho->setValue(100);
        alto->setValue(7);
        pulsar(*r, "btnCambiar");
        QCOMPARE(d.ImagenVisor().size(), QSize(100, 7));

        // Colours only.
        ancho->setValue(250);
        // Back to the opening size, so that the press below has only the colour format left to
        // change.
        alto->setValue(101);
        auto *formato = hijo<QComboBox>(*r, QStringLiteral("cmbFormato"));
        formato->setCurrentIndex(formato->findText(QStringLiteral("Gray scale 256")));
        pulsar(*r, "btnCambiar");
        QCOMPARE(d.ImagenVisor().size(), QSize(250, 101));
        QCOMPARE(TransformarImagen::FormatoDe(d.ImagenVisor()), TransformarImagen::TFormatoColor::Gris256);

        // The tool's undo may be pressed again and again.
        for (int i = 0; i < 2; ++i) {
            // Unlike the dialog's own undo, this one is not used up: the second press gives the
            // opening picture again.
            pulsar(*r, "btnDeshacer");
            QCOMPARE(d.ImagenVisor().convertToFormat(QImage::Format_RGB32), original);
        }
        // 187.5 goes to the even 188 and 75.75 to 76, the figures the dialog's label shows once
        // the tool has closed.
        pulsar(*r, "btn75");
        QVERIFY(r->close());
        eliminarAlCerrar();
        QVERIFY(!r);
        QVERIFY2(hijo<QLabel>(d, QStringLiteral("lblInfo"))->text().contains(QStringLiteral("dimensiones 188px • 76px")),
                 qPrintable(hijo<QLabel>(d, QStringLiteral("lblInfo"))->text()));

        // Opened again: a new window, working from the picture as it is now.
        pulsar(d, "btnRedimensionar");
        // The old window is gone, so findChild can only return the new one. Its width starts from
        // 188, the result of the last session, not from 250.
        r = d.findChild<TfrmImagenRedimensionar *>();
        QVERIFY(r);
        QCOMPARE(hijo<QSpinBox>(*r, QStringLiteral("sedAncho"))->value(), 188);
    }

    // Halves go to the even neighbour, which may be up or down: 63.5 gives 64, while 62.5 gives 62
    // and 2.5 gives 2. The 2.25 from 75 % of 3 is no half and simply rounds to 2.
    void redondeo_data()
    {
        QTest::addColumn<QSize>("medida");
        QTest::addColumn<QString>("boton");
        QTest::addColumn<QSize>("resultado");
        QTest::newRow("25 % de 250 × 101") << QSize(250, 101) << "btn25" << QSize(62, 25);
        QTest::newRow("75 % de 3 × 3") << QSize(3, 3) << "btn75" << QSize(2, 2);
        QTest::newRow("50 % de 127 × 5") << QSize(127, 5) << "btn50" << QSize(64, 2);
    }

    void redondeo()
    {
        QFETCH(QSize, medida);
        QFETCH(QString, boton);
        QFETCH(QSize, resultado);
        const auto dialogo = conImagen(dosColores(medida));
        TfrmInsertarImagen &d = *dialogo;
        pulsar(d, "btnRedimensionar");
        hijo<QAbstractButton>(*d.findChild<TfrmImagenRedimensionar *>(), boton)->click();
        QCOMPARE(d.ImagenVisor().size(), resultado);
    }

    // Each try starts from the picture at opening: 30 and then 45 leave it turned by 45.
    void rotarManual()
    {
        const QImage original = dosColores(QSize(40, 20));
        const auto dialogo = conImagen(original);
        TfrmInsertarImagen &d = *dialogo;
        accion(d, QStringLiteral("mnuManual"))->trigger();
        QPointer<TfrmImagenRotar> r = d.findChild<TfrmImagenRotar *>();
        QVERIFY(r && r->isVisible());
        auto *angulo = hijo<QSpinBox>(*r, QStringLiteral("sedRotacion"));
        angulo->setValue(30);
        pulsar(*r, "btnRotar");
        angulo->setValue(45);
        pulsar(*r, "btnRotar");
        // The expected picture is one turn of 45 from the undo picture. If the tries added up, the
        // view would be turned by 75.
        QCOMPARE(d.ImagenVisor(), TransformarImagen::Rotar(d.UndoGraphic(), 45));
        // Undo still holds the picture from before the first try, not the one turned by 30.
        QCOMPARE(d.UndoGraphic().convertToFormat(QImage::Format_RGB32), original);
        // Corners of a free rotation are white, not black.
        QCOMPARE(d.ImagenVisor().pixelColor(0, 0), QColor(Qt::white));
        // Shown again while it exists: the same window.
        accion(d, QStringLiteral("mnuManual"))->trigger();
        QCOMPARE(d.findChild<TfrmImagenRotar *>(), r.data());
        QVERIFY(r->close());
        eliminarAlCerrar();
        QVERIFY(!r);
    }

    // The first page of a PDF; the working copy becomes a PNG, since PDF cannot be written.
    void pdf()
    {
        const QString origen = m_dir->filePath(QStringLiteral("volante.pdf"));
        {
            // The block ends the painter and then the writer, in that order, so the file is
            // complete before the dialog reads it.
            QPdfWriter pdf(origen);
            pdf.setPageSize(QPageSize(QPageSize::A6));
            QPainter p(&pdf);
            p.fillRect(QRect(0, 0, 400, 400), Qt::blue);
            p.drawText(QPointF(100, 600), QStringLiteral("Volante"));
        }
        TfrmInsertarImagen d(nullptr, carpeta());
        d.show();
        elegirArchivo(d, origen);
        QVERIFY(d.Imagen().endsWith(QStringLiteral(".pdf")));
        QVERIFY(!d.ImagenVisor().isNull());
        // A6 is portrait, so the page must come out taller than wide.
        QVERIFY(d.ImagenVisor().height() > d.ImagenVisor().width());
        pulsar(d, "btnAceptar");
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY2(d.Imagen().endsWith(QStringLiteral(".png")), qPrintable(d.Imagen()));
        // The PNG has taken the place of the .pdf copy: one file is left, under the name the
        // dialog now reports.
        QCOMPARE(contenido(carpeta()), QStringList{QFileInfo(d.Imagen()).fileName()});
        QCOMPARE(QImage(d.Imagen()).size(), d.ImagenVisor().size());
    }

    void noEsImagen()
    {
        const QString origen = m_dir->filePath(QStringLiteral("nota.png"));
        QFile f(origen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Text under a .png name: the extension gives no hint of trouble, and the content is what
        // makes loading fail.
        f.write("no soy una imagen");
        f.close();
        MessageCapture cajas;
        TfrmInsertarImagen d(nullptr, carpeta());
        elegirArchivo(d, origen);
        QCOMPARE(cajas.count(), 1);
        QVERIFY2(cajas.last().text.startsWith(QStringLiteral("No se pudo leer la imagen")), qPrintable(cajas.last().text));
        QVERIFY(!hijo<QPushButton>(d, QStringLiteral("btnAceptar"))->isEnabled());
    }

    // The failure rows cover status, redirect, silence, total time and size, each known by its own
    // words in the error box. An extension is expected even for a failure, because the dialog
    // still reports the name chosen for the copy. Rows whose address has no dot expect the GUID
    // alone.
    void web_data()
    {
        QTest::addColumn<QString>("url");      // "https:" or "http:" then the path on the peer
        QTest::addColumn<QString>("extension"); // of the working copy; empty: GUID alone
        QTest::addColumn<QString>("falla");     // words of the error box; empty: loaded
        QTest::newRow("esquema y extensión en mayúsculas") << "HTTPS:/LOGO.PNG" << ".PNG" << "";
        QTest::newRow("http sin punto") << "http:/sinpunto" << "" << "";
        QTest::newRow("no encontrada") << "https:/falta.png" << ".png" << "El servidor respondió HTTP 404";
        QTest::newRow("redirección no seguida") << "https:/redirect/1/logo.png" << ".png" << "El servidor redirigió";
        QTest::newRow("servidor callado") << "http:/stall" << "" << "El servidor 127.0.0.1 dejó de enviar datos";
        QTest::newRow("demasiado lenta") << "http:/trickle?bytes=100&every=100" << "" << "no terminó en 3 segundos";
        QTest::newRow("demasiado grande") << "https:/large?size=21000000" << "" << "supera el tamaño máximo";
    }

    // Failures leave nothing in the pictures folder; the dialog paints all along and cannot be
    // closed while it waits.
    void web()
    {
        QFETCH(QString, url);
        QFETCH(QString, extension);
        QFETCH(QString, falla);
        const bool segura = url.startsWith(QStringLiteral("https"), Qt::CaseInsensitive);
        const QString ruta = url.section(u':', 1);
        QString direccion = segura ? m_peer->httpsUrl(ruta) : m_peer->httpUrl(ruta);
        // The peer builds its addresses with a lower-case scheme, so the row that tests upper case
        // gets it put back here.
        if (url.startsWith(QStringLiteral("HTTPS")))
            direccion.replace(QStringLiteral("https://"), QStringLiteral("HTTPS://"));
        const bool exito = falla.isEmpty();

        MessageCapture cajas;
        TfrmInsertarImagen d(nullptr, carpeta());
        // Short limits keep the failing rows quick. The 2 is the silence the stall row waits out,
        // and the 3 is the number in "no terminó en 3 segundos"; the size limit stays the dialog's
        // own constant.
        d.setLimitesDescarga({5, 2, 3, TfrmImagenWeb::MaximoBytes});
        d.show();
        // Ticks while the download runs (the only time the dialog takes no input).
        int pasos = 0;
        bool cerrable = false;
        QTimer reloj;
        reloj.setInterval(50);
        // The dialog is disabled while it downloads, so ticks that find it enabled are ignored. On
        // the others it is asked to close, and |= remembers a single success even if a later tick
        // finds the window visible.
        connect(&reloj, &QTimer::timeout, &d, [&] {
            if (d.isEnabled())
                return;
            ++pasos;
            d.close();
            cerrable |= !d.isVisible();
        });
        reloj.start();
        elegirWeb(d, direccion);
        reloj.stop();

        // Holds for failures too: the name is set although no file is left under it.
        QVERIFY2(QRegularExpression(u'^' + QRegularExpression::escape(carpeta()) + Guid + QRegularExpression::escape(extension) + u'$')
                     .match(d.Imagen())
                     .hasMatch(),
                 qPrintable(d.Imagen()));
        QVERIFY(!cerrable);
        QVERIFY(d.isVisible());
        if (exito) {
            QCOMPARE(cajas.count(), 0);
            QVERIFY(QFileInfo::exists(d.Imagen()));
            QVERIFY(!d.ImagenVisor().isNull());
            QVERIFY(hijo<QPushButton>(d, QStringLiteral("btnAceptar"))->isEnabled());
            return;
        }
        QCOMPARE(cajas.count(), 1);
        QVERIFY2(cajas.last().text.contains(falla), qPrintable(cajas.last().text));
        QVERIFY(d.ImagenVisor().isNull());
        QVERIFY(!hijo<QPushButton>(d, QStringLiteral("btnAceptar"))->isEnabled());
        QCOMPARE(contenido(carpeta()), QStringList());
        // At one tick every 50 ms, two seconds would give about 40; asking for 20 leaves room for
        // a slow machine. A window blocked during the wait would give almost none.
        if (ruta == QLatin1String("/stall"))
            QVERIFY2(pasos >= 20, qPrintable(QString::number(pasos))); // two seconds of a live window
    }

    // Through the web dialog's own "Aceptar": any address is taken there, and refused here.
    void webNoHttp()
    {
        MessageCapture cajas;
        TfrmInsertarImagen d(nullptr, carpeta());
        bool aceptable = false;
        responder([&aceptable](QWidget *w) {
            auto *web = qobject_cast<TfrmImagenWeb *>(w);
            QVERIFY(web);
            QSignalSpy fin(web, &TfrmImagenWeb::vistaTerminada);
            auto *caja = hijo<QLineEdit>(*web, QStringLiteral("bedURL"));
            caja->setText(QStringLiteral("ftp://127.0.0.1/logo.png"));
            // Return in the address box starts a preview, and vistaTerminada marks its end,
            // whether it worked or not.
            QTest::keyClick(caja, Qt::Key_Return);
            fin.wait(20000);
            auto *aceptar = hijo<QPushButton>(*web, QStringLiteral("btnAceptar"));
            aceptable = aceptar->isEnabled();
            // Both branches close the web dialog; left open, it would keep the press below from
            // returning. The flag is checked outside, after everything is closed.
            if (aceptable)
                aceptar->click();
            else
                web->reject();
        });
        pulsar(d, "btnImagenWeb");
        QVERIFY(aceptable);
        QCOMPARE(cajas.count(), 1);
        QCOMPARE(cajas.last().text, QStringLiteral("\"http://\" or \"https://\" is required"));
        QCOMPARE(cajas.last().caption, QStringLiteral("Error"));
        QCOMPARE(cajas.last().buttons, QList<int>{MB::IdOk});
        // No name is set for a refused address, unlike a failed download, which leaves one.
        QCOMPARE(d.Imagen(), QString());
        QVERIFY(!hijo<QPushButton>(d, QStringLiteral("btnAceptar"))->isEnabled());
    }

    // A failed preview's message goes with the next preview: a good picture shows alone.
    void vistaPreviaTrasUnError()
    {
        TfrmInsertarImagen d(nullptr, carpeta());
        QString mensajeFallo;
        QString mensajeBien;
        bool aceptable = false;
        const QString falta = m_peer->httpsUrl(QStringLiteral("/falta.png"));
        const QString logo = m_peer->httpsUrl(QStringLiteral("/logo.png"));
        responder([&](QWidget *w) {
            auto *web = qobject_cast<TfrmImagenWeb *>(w);
            QVERIFY(web);
            QSignalSpy fin(web, &TfrmImagenWeb::vistaTerminada);
            auto *caja = hijo<QLineEdit>(*web, QStringLiteral("bedURL"));
            auto *mensaje = hijo<QLabel>(*web, QStringLiteral("lblMsg"));
            // Both previews run in the same dialog, since the point is what the first leaves
            // behind. Each address is paired with the string that keeps its message for the checks
            // after closing.
            for (const auto &[url, texto] : {std::pair{falta, &mensajeFallo}, std::pair{logo, &mensajeBien}}) {
                caja->setText(url);
                QTest::keyClick(caja, Qt::Key_Return);
                // wait() needs a new signal each time, so the second round cannot pass on the
                // first preview's ending.
                QVERIFY(fin.wait(20000));
                *texto = mensaje->text();
            }
            aceptable = hijo<QPushButton>(*web, QStringLiteral("btnAceptar"))->isEnabled();
            web->reject();
        });
        pulsar(d, "btnImagenWeb");
        QVERIFY2(mensajeFallo.startsWith(QStringLiteral("Error al cargar la imagen")), qPrintable(mensajeFallo));
        QCOMPARE(mensajeBien, QString());
        QVERIFY(aceptable);
    }

    // The request carries the dialog's headers: the answer is no picture, so it stays as the
    // working copy to look at.
    void encabezados()
    {
        MessageCapture cajas;
        TfrmInsertarImagen d(nullptr, carpeta());
        // The peer answers this path with the request's headers as a JSON object. The one box is
        // for the failed attempt to read that as a picture.
        elegirWeb(d, m_peer->httpsUrl(QStringLiteral("/headers")));
        QCOMPARE(cajas.count(), 1);
        QFile f(d.Imagen());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonObject cabeceras;
        const QJsonObject leido = QJsonDocument::fromJson(f.readAll()).object();
        // Header names are case-insensitive in HTTP, so they are lowered before the lookups.
        for (auto it = leido.begin(); it != leido.end(); ++it)
            cabeceras.insert(it.key().toLower(), it.value());
        QCOMPARE(cabeceras.value(QStringLiteral("accept")).toString(),
                 QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
        QCOMPARE(cabeceras.value(QStringLiteral("user-agent")).toString(), QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
        // Closed before the cancel, because Windows will not delete a file that is open here.
        f.close();
        pulsar(d, "btnCancelar");
        QVERIFY(contenido(carpeta()).isEmpty());
    }

    void tlsAntigua()
    {
        HttpPeer antiguo({HttpPeer::Certificate::Trusted, true});
        QVERIFY2(antiguo.isReady(), qPrintable(antiguo.errorString()));
        antiguo.addFile(QStringLiteral("logo.png"), png(dosColores(QSize(4, 4))));
        const QByteArray ca = qgetenv("SSL_CERT_FILE");
        // Trusting this peer's own authority leaves the protocol version, not the certificate, as
        // the reason to refuse the connection.
        qputenv("SSL_CERT_FILE", QFile::encodeName(antiguo.caFile()));
        MessageCapture cajas;
        TfrmInsertarImagen d(nullptr, carpeta());
        elegirWeb(d, antiguo.httpsUrl(QStringLiteral("/logo.png")));
        // Put back before the checks: a failing check returns from the test, and later tests would
        // be left with the wrong authority.
        qputenv("SSL_CERT_FILE", ca);
        QCOMPARE(cajas.count(), 1);
        QCOMPARE(cajas.last().text, TlsPolicy::serverVersionTooOldMessage(QStringLiteral("127.0.0.1")));
        QVERIFY(contenido(carpeta()).isEmpty());
    }

    // The editor's button: the accepted picture goes in at the caret and is saved in "_files".
    void botonDelEditor()
    {
        const QString origen = imagen(m_dir->filePath(QStringLiteral("firma.png")), Qt::darkCyan, QSize(20, 10));
        QWidget ventana;
        auto *marco = new TfraHTMLEditor(&ventana);
        marco->setRutaImagenes(carpeta());
        ventana.show();
        QVERIFY(hijo<QToolButton>(*marco, "btnImagen")->isVisible());
        red(*marco)->setFocus();
        escribir(*marco, QStringLiteral("Antes después"));
        QTextCursor c = red(*marco)->textCursor();
        // After "Antes ": five letters and the space.
        c.setPosition(6);
        // textCursor() returns a copy, so the move takes effect only when it is handed back.
        red(*marco)->setTextCursor(c);
        // One answer inside another: while the picture dialog is open, elegirArchivo sets the
        // answer for the file dialog it opens in turn.
        responder([origen](QWidget *w) {
            auto *d = qobject_cast<TfrmInsertarImagen *>(w);
            QVERIFY(d);
            elegirArchivo(*d, origen);
            pulsar(*d, "btnAceptar");
        });
        clic(*marco, "btnImagen");
        QCOMPARE(contenido(carpeta()).size(), 1); // the working copy stays

        const QString html = m_dir->filePath(QStringLiteral("{6F1C2D3E-4F50-6172-8394-A5B6C7D8E9F0}.html"));
        // Saving puts the picture in a folder named after the HTML file, its base name plus
        // _files, and writes a relative src, so the pair can be moved together.
        marco->GuardarHTML(html);
        const QString carpetaFiles = m_dir->filePath(QStringLiteral("{6F1C2D3E-4F50-6172-8394-A5B6C7D8E9F0}_files"));
        const QStringList guardadas = contenido(carpetaFiles);
        QCOMPARE(guardadas.size(), 1);
        QFile f(html);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(f.readAll());
        const QString src = QStringLiteral("src=\"{6F1C2D3E-4F50-6172-8394-A5B6C7D8E9F0}_files/") + guardadas.first() + u'"';
        QVERIFY2(texto.contains(src), qPrintable(texto));
        // At the caret: between the two words.
        QVERIFY(texto.indexOf(QStringLiteral("Antes")) < texto.indexOf(src));
        QVERIFY(texto.indexOf(src) < texto.indexOf(QStringLiteral("después")));
        QCOMPARE(QImage(carpetaFiles + u'/' + guardadas.first()).size(), QSize(20, 10));
    }

private:
    // The trailing slash is part of the value: the dialog gets it this way and the patterns append
    // the GUID to it directly.
    QString carpeta() const { return m_dir->filePath(QStringLiteral("imagenes")) + u'/'; }

    // A shown dialog with the picture chosen from a PNG file.
    std::unique_ptr<TfrmInsertarImagen> conImagen(const QImage &img) const
    {
        const QString origen = m_dir->filePath(QStringLiteral("origen.png"));
        // The QtTest macros return without a value, so they cannot be used in a function that
        // returns one; qFatal ends the run instead.
        if (!img.save(origen))
            qFatal("picture not written");
        auto d = std::make_unique<TfrmInsertarImagen>(nullptr, carpeta());
        d->show();
        elegirArchivo(*d, origen);
        return d;
    }

    std::unique_ptr<HttpPeer> m_peer;
    // Replaced by init() before each test; carpeta() is computed from it, so a path kept from an
    // earlier test is no longer valid.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestInsertarImagen)
#include "tst_insertarimagen.moc"
