// The link dialog's composed address and the web-picture preview against a real HTTP(S) server.
#include "HttpPeer.h"

#include "fEnlace.h"
#include "fImagenWeb.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Encodes a small picture in memory. The same bytes are served by the HTTP peer and written to
// disk in otrosEsquemas, so a refusal there can't be blamed on a broken picture.
QByteArray png()
{
    QImage imagen(12, 8, QImage::Format_RGB32);
    imagen.fill(Qt::magenta);
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return datos;
}

// Searches all levels below the widget by object name and gives null if there is no match. The
// tests use the result directly, so a widget renamed in a dialog must be renamed here too.
template <typename T>
T *hijo(const QWidget &w, const char *nombre)
{
    return w.findChild<T *>(QLatin1String(nombre));
}

} // namespace

class TestEnlaces : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other tests, and a failed check here skips them all. m_peer is
    // therefore ready whenever vista or pegar use it.
    void initTestCase()
    {
        m_peer = std::make_unique<HttpPeer>();
        QVERIFY2(m_peer->isReady(), qPrintable(m_peer->errorString()));
        m_peer->addFile(QStringLiteral("logo.png"), png());
        m_peer->addFile(QStringLiteral("texto.txt"), "no soy una imagen");
        // The preview verifies TLS against the system store and this file.
        qputenv("SSL_CERT_FILE", QFile::encodeName(m_peer->caFile()));
    }

    void enlace_data()
    {
        QTest::addColumn<QString>("esquema"); // empty: emptied with the Delete key
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<QString>("enlace");
        QTest::addColumn<bool>("aceptar");
        QTest::newRow("sin esquema") << "http://" << "velora.test" << "http://velora.test" << true;
        QTest::newRow("ya lo trae") << "https://" << "https://velora.test" << "https://velora.test" << true;
        // The scheme is found in the middle of the address, and that is enough for it not to be
        // added again.
        QTest::newRow("lo trae en medio") << "http://" << "ver http://velora.test" << "ver http://velora.test" << true;
        QTest::newRow("otro esquema") << "http://" << "https://velora.test" << "http://https://velora.test" << true;
        QTest::newRow("correo") << "mailto:" << "ventas@velora.test" << "mailto:ventas@velora.test" << true;
        QTest::newRow("esquema borrado") << "" << "velora.test/a" << "velora.test/a" << true;
        // The composed address is the bare scheme, not empty, so the button has to depend on the
        // typed part and not on URL().
        QTest::newRow("dirección vacía") << "https://" << "" << "https://" << false;
    }

    void enlace()
    {
        QFETCH(QString, esquema);
        QFETCH(QString, direccion);
        QFETCH(QString, enlace);
        QFETCH(bool, aceptar);
        TfrmEnlace d;
        QCOMPARE(d.URL(), QString());
        QVERIFY(!hijo<QPushButton>(d, "btnAceptar")->isEnabled());
        auto *tipo = hijo<QComboBox>(d, "cmbTipo");
        QCOMPARE(tipo->currentText(), QStringLiteral("http://"));
        auto *txt = hijo<QLineEdit>(d, "txtURL");
        // Makes the later setText a real change. In the row with an empty address the field would
        // otherwise go from empty to empty, and QLineEdit emits no textChanged for that.
        txt->setText(QStringLiteral("x"));
        if (esquema.isEmpty())
            QTest::keyClick(tipo->lineEdit(), Qt::Key_Delete);
        else
            tipo->setCurrentIndex(tipo->findText(esquema));
        txt->setText(direccion);
        QCOMPARE(d.URL(), enlace);
        QCOMPARE(hijo<QPushButton>(d, "btnAceptar")->isEnabled(), aceptar);
    }

    void vista_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<bool>("segura");
        QTest::addColumn<QString>("mensaje"); // empty: the picture is shown
        QTest::newRow("https") << "/logo.png" << true << "";
        QTest::newRow("http") << "/logo.png" << false << "";
        // A status that reports an error is shown by its number. The text file below arrives
        // without such a status and fails only when it is read as a picture.
        QTest::newRow("no encontrada") << "/falta.png" << true << "Error al cargar la imagen: 404";
        QTest::newRow("error del servidor") << "/status/500" << false << "Error al cargar la imagen: 500";
        QTest::newRow("no es imagen") << "/texto.txt" << true << "Error al cargar la imagen: la respuesta no es una imagen";
    }

    // Typed and Enter pressed; the window answers while the picture comes on its own thread.
    void vista()
    {
        QFETCH(QString, ruta);
        QFETCH(bool, segura);
        QFETCH(QString, mensaje);
        TfrmImagenWeb d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Attached before Enter is pressed, so the end of the load can't be missed. The 20 seconds
        // below are a limit; wait returns as soon as the signal comes.
        QSignalSpy fin(&d, &TfrmImagenWeb::vistaTerminada);
        auto *caja = hijo<QLineEdit>(d, "bedURL");
        caja->setText(segura ? m_peer->httpsUrl(ruta) : m_peer->httpUrl(ruta));
        QTest::keyClick(caja, Qt::Key_Return);
        QVERIFY(hijo<QPushButton>(d, "btnAceptar")->isEnabled()); // while the picture comes
        QVERIFY(fin.wait(20000));
        QCOMPARE(hijo<QLabel>(d, "lblMsg")->text(), mensaje);
        // After a failed download the address can no longer be accepted, though the button was
        // enabled while the load ran. Message and picture exclude each other: one is empty exactly
        // when the other is set.
        QCOMPARE(hijo<QPushButton>(d, "btnAceptar")->isEnabled(), mensaje.isEmpty());
        QCOMPARE(hijo<QLabel>(d, "web")->pixmap().isNull(), !mensaje.isEmpty());
    }

    void pegar()
    {
        TfrmImagenWeb d;
        QSignalSpy fin(&d, &TfrmImagenWeb::vistaTerminada);
        QGuiApplication::clipboard()->setText(m_peer->httpsUrl(QStringLiteral("/logo.png")));
        // No Enter is sent here: the button must both fill in the address and start the preview.
        hijo<QPushButton>(d, "btnPegar")->click();
        QCOMPARE(d.URL(), m_peer->httpsUrl(QStringLiteral("/logo.png")));
        QVERIFY(fin.wait(20000));
        QVERIFY(hijo<QPushButton>(d, "btnAceptar")->isEnabled());
        QVERIFY(!hijo<QLabel>(d, "web")->pixmap().isNull());
    }

    void otrosEsquemas_data()
    {
        QTest::addColumn<QString>("direccion"); // "%1": a picture file of this machine
        QTest::newRow("file") << "file://%1";
        QTest::newRow("ftp") << "ftp://127.0.0.1/logo.png";
        QTest::newRow("sin esquema") << "%1";
    }

    // Only http and https are fetched: a picture of this machine is not read. The address may
    // still be taken; the picture dialog refuses it.
    void otrosEsquemas()
    {
        QFETCH(QString, direccion);
        QTemporaryDir dir;
        const QString archivo = dir.filePath(QStringLiteral("logo.png"));
        QVERIFY(QImage::fromData(png()).save(archivo));
        TfrmImagenWeb d;
        QSignalSpy fin(&d, &TfrmImagenWeb::vistaTerminada);
        // setURL starts the preview by itself. arg is called only where there is a %1 to fill,
        // since Qt prints a warning when the marker is missing.
        d.setURL(direccion.contains(QStringLiteral("%1")) ? direccion.arg(archivo) : direccion);
        // wait counts only signals that arrive while it runs, so even a refused address must be
        // answered from the event loop, after setURL has returned.
        QVERIFY(fin.wait(20000));
        QVERIFY2(hijo<QLabel>(d, "lblMsg")->text().startsWith(QStringLiteral("Ocurrió un problema al cargar la imagen: La dirección")),
                 qPrintable(hijo<QLabel>(d, "lblMsg")->text()));
        QVERIFY(hijo<QLabel>(d, "web")->pixmap().isNull());
        // Unlike a failed download in vista, a refused scheme leaves the button enabled.
        QVERIFY(hijo<QPushButton>(d, "btnAceptar")->isEnabled());
    }

private:
    // Created in initTestCase, where a failed start can be reported, and kept until the test
    // object goes, so one server answers all the rows.
    std::unique_ptr<HttpPeer> m_peer;
};

QTEST_MAIN(TestEnlaces)
#include "tst_enlaces.moc"
