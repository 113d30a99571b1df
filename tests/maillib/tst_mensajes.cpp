/*
 * Checks the message functions on real boxes. Each test arms a zero-delay timer and then makes the
 * call that blocks on a box; the timer fires inside the box's own event loop, copies what is shown
 * into a Vista and clicks, which lets the call return. So alAparecer() has to come before the call
 * under test, and the comparisons after it.
 */
#include "uCajaMensaje.h"
#include "uMensajesXE.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The real boxes, answered by a click once they are up.
class TstMensajes : public QObject
{
    Q_OBJECT

    struct Vista
    {
        QString titulo, texto;
        QMessageBox::Icon icono = QMessageBox::NoIcon;
        int botones = 0;
    };

    // Reads the box shown next and presses its first button.
    static void alAparecer(Vista &vista)
    {
        QTimer::singleShot(0, [&vista] {
            auto *caja = qobject_cast<CajaMensaje *>(QApplication::activeModalWidget());
            QVERIFY(caja);
            // Copied before the click, because the click ends the box.
            vista = {caja->windowTitle(), caja->text(), caja->icon(), int(caja->buttons().size())};
            caja->buttons().first()->click();
        });
    }

private slots:
    void error_tituloDeLaAplicacionAlMomento()
    {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Anfitrión"));
        Vista vista;
        alAparecer(vista);
        MostrarError(QStringLiteral("No se pudo enviar"));
        QCOMPARE(vista.titulo, QStringLiteral("Anfitrión"));
        QCOMPARE(vista.texto, QStringLiteral("No se pudo enviar"));
        QCOMPARE(vista.icono, QMessageBox::Critical);
        QCOMPARE(vista.botones, 1);
    }

    void mensaje_informacionDevuelveOk()
    {
        Vista vista;
        alAparecer(vista);
        // The flag 64 asks for the information icon and a single button, whose click comes back as
        // 1.
        QCOMPARE(MostrarMensaje(QStringLiteral("Listo"), QStringLiteral("Configuracion de cuenta"), 64), 1);
        QCOMPARE(vista.titulo, QStringLiteral("Configuracion de cuenta"));
        QCOMPARE(vista.icono, QMessageBox::Information);
        QCOMPARE(vista.botones, 1);
    }

    void mensaje_textoVacioSinAgregados()
    {
        Vista vista;
        alAparecer(vista);
        // The click lands on the first entry of buttons(), so the result also fixes that yes comes
        // first of the two.
        QCOMPARE(MostrarMensaje(QString(), QStringLiteral("t"), MB::YesNo), int(MB::IdYes));
        QCOMPARE(vista.texto, QString());
        QCOMPARE(vista.botones, 2);
    }
};

QTEST_MAIN(TstMensajes)
#include "tst_mensajes.moc"
