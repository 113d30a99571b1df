/*
 * Drives the compose window, its address and attachment frames and its small dialogs, and checks
 * what reaches a local SMTP peer. A sending test starts the peer, stores an account for its port
 * with cuentaHacia(), and only then builds the window on the facade which that call left in
 * m_mailing. MessageCapture records the boxes, whose number and text the tests compare. The
 * message the peer received is then parsed and checked part by part. Each test runs with a
 * temporary home and a facade made anew in init().
 */
#include "MessageCapture.h"
#include "ResumenCorreo.h"
#include "SmtpPeer.h"
#include "TempHome.h"

#include "dMailing.h"
#include "fDirecciones.h"
#include "fMensaje.h"
#include "uDravikMailing.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

using namespace ResumenCorreo;

// The compose window and its frames, offscreen, sending to the SMTP peer.
class TstNuevoMensaje : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // Windows take this by reference, so a window must be built after the last reset and be gone
    // before the next one.
    std::unique_ptr<TDravikMailing> m_mailing;
    // Shared by all the tests of a run, unlike the home, so a file made twice under one name is
    // simply written again.
    QTemporaryDir m_dir;

    // The stored account points at `puerto`; the facade reads it when it is made.
    void cuentaHacia(quint16 puerto)
    {
        // The facade from init() goes first, so that no second one is alive while the account is
        // rewritten.
        m_mailing.reset();
        {
            // The block ends the life of this helper facade before the final one is made and reads
            // what it saved.
            TDravikMailing previo;
            previo.dmMailing().Guardar({{"Nombre", QStringLiteral("Ventas Dravik")},
                                        {"Correo", QStringLiteral("ventas@dravik.mx")},
                                        {"Servidor", QStringLiteral("127.0.0.1")},
                                        {"Puerto", puerto},
                                        {"Cifrado", -1}});
        }
        m_mailing = std::make_unique<TDravikMailing>();
    }

    // Makes a small file whose content names it, for example "contenido de lista.txt", and returns
    // its full path. The QFile closes on return, so the content is on disk before anyone attaches
    // it.
    QString adjunto(const QString &nombre)
    {
        const QString ruta = m_dir.filePath(nombre);
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write("contenido de " + nombre.toUtf8());
        return ruta;
    }

private slots:
    // Runs once, ahead of the first init(), so every facade is made in a process without a session
    // bus address.
    void initTestCase() { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); }
    void init()
    {
        // The home has to exist before the facade, which reads the stored account as it is made.
        m_home = std::make_unique<TempHome>();
        m_mailing = std::make_unique<TDravikMailing>();
    }
    void cleanup()
    {
        // Reverse order of init(): the facade goes while its home is still there.
        m_mailing.reset();
        m_home.reset();
    }

    // Each row lacks one thing more than the checks before it allow, which fixes their order:
    // subject, then a main recipient, then text. The first row lacks all three and still expects
    // only the complaint about the subject.
    void validaciones_data()
    {
        QTest::addColumn<QString>("asunto");
        QTest::addColumn<bool>("para");
        QTest::addColumn<bool>("copias");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("error");
        QTest::newRow("nada: sólo el asunto")
            << QString() << false << false << QString() << QStringLiteral("Escriba el asunto del mensaje");
        // Copies alone do not count as recipients; the subject and the text are present, so only
        // the missing main address can be the cause.
        QTest::newRow("sólo CC y CCO") << QStringLiteral("Hola") << false << true << QStringLiteral("x")
                                       << QStringLiteral("Agregue por lo menos una dirección de correo electrónico");
        QTest::newRow("sin texto") << QStringLiteral("Hola") << true << false << QString()
                                   << QStringLiteral("El mensaje esta vacio");
    }

    void validaciones()
    {
        QFETCH(QString, asunto);
        QFETCH(bool, para);
        QFETCH(bool, copias);
        QFETCH(QString, texto);
        QFETCH(QString, error);
        SmtpPeer peer;
        QVERIFY(peer.isReady());
        cuentaHacia(peer.port());
        MessageCapture cajas;
        TfrmMensaje ventana(*m_mailing);
        // Starts on the CC page, so finding the main recipients' page in front later proves that
        // the window changed it.
        ventana.pclDirecciones->setCurrentWidget(ventana.fraCC);
        ventana.txtAsunto->setText(asunto);
        if (para)
            ventana.fraPara->Agregar(QString(), QStringLiteral("ana@cliente.mx"));
        if (copias) {
            ventana.fraCC->Agregar(QString(), QStringLiteral("cc@cliente.mx"));
            ventana.fraCCO->Agregar(QString(), QStringLiteral("cco@cliente.mx"));
        }
        ventana.rchMensaje->setPlainText(texto);
        ventana.btnEnviarClick();
        // One press gives one box, even when several fields are missing.
        QCOMPARE(cajas.count(), 1);
        QCOMPARE(cajas.last().text, error);
        QCOMPARE(cajas.last().icon, QMessageBox::Critical);
        // Only the missing address moves the user to another page, the one where it has to be
        // typed.
        if (error.startsWith(QLatin1String("Agregue")))
            QCOMPARE(ventana.pclDirecciones->currentWidget(), ventana.fraPara);
        // The refusal comes before any sending, and the window is left ready for another press:
        // button enabled, panel hidden.
        QVERIFY(peer.messages().isEmpty());
        QVERIFY(ventana.sbtEnviar->isEnabled());
        QVERIFY(ventana.pnlMsg->isHidden());
        // Rejected is also the value a QDialog starts with, so this shows that the window was not
        // accepted.
        QCOMPARE(ventana.result(), int(QDialog::Rejected));
    }

    // One window is sent twice. The first press fails because the peer refuses the only main
    // recipient; the second, with that address replaced, must deliver everything else as it was
    // typed before the failure.
    void enviar_fallaYReintento()
    {
        SmtpPeer::Options opciones;
        opciones.refuseAt = SmtpPeer::Stage::Rcpt;
        opciones.refuseAddress = QStringLiteral("rechazado@cliente.mx");
        SmtpPeer peer(opciones);
        QVERIFY(peer.isReady());
        cuentaHacia(peer.port());
        MessageCapture cajas;
        TfrmMensaje ventana(*m_mailing);
        ventana.txtAsunto->setText(QStringLiteral("Cotización"));
        ventana.fraPara->Agregar(QString(), QStringLiteral("rechazado@cliente.mx"));
        ventana.fraCC->Agregar(QStringLiteral("Copia Núñez"), QStringLiteral("cc@cliente.mx"));
        ventana.fraCCO->Agregar(QString(), QStringLiteral("oculto@dravik.mx"));
        ventana.rchMensaje->setHtml(QStringLiteral("<p>Hola <b>Ana</b>, le envío la cotización.</p>"));
        const QString archivo = adjunto(QStringLiteral("lista.txt"));
        // The same path is added twice on purpose: both copies must arrive as separate parts.
        ventana.fraAdjuntos->Agregar(archivo);
        ventana.fraAdjuntos->Agregar(archivo);

        ventana.btnEnviarClick();
        QCOMPARE(cajas.count(), 1);
        // The message shown must name the refused address, so that the user knows which one to
        // change.
        QVERIFY2(cajas.last().text.contains(QStringLiteral("rechazado@cliente.mx")), qPrintable(cajas.last().text));
        QCOMPARE(ventana.result(), int(QDialog::Rejected));
        QVERIFY(ventana.txtAsunto->isEnabled());

        // Everything typed is still there; with another address the second press sends.
        ventana.fraPara->btnTodosClick();
        // The list was just emptied, so the refused address is not sent again next to this one.
        ventana.fraPara->Agregar(QStringLiteral("Ana Pérez"), QStringLiteral("ana@cliente.mx"));
        ventana.btnEnviarClick();
        // Still the one box of the first press: a successful send shows none.
        QCOMPARE(cajas.count(), 1);
        QCOMPARE(ventana.result(), int(QDialog::Accepted));
        // A successful send leaves the plain text of the message on the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), ventana.rchMensaje->toPlainText());

        // A single message in total, so the refused attempt delivered nothing, not even to the
        // copies.
        QCOMPARE(peer.messages().size(), 1);
        // The envelope lists main recipients, copies and hidden copies, in that order and as bare
        // addresses without names.
        QCOMPARE(peer.messages().first().recipients,
                 QStringList({"ana@cliente.mx", "cc@cliente.mx", "oculto@dravik.mx"}));
        const QJsonObject resumen = peer.parse(0);
        // With files: text, HTML and files side by side in a related multipart, each file
        // with a random number as its Content-ID.
        QCOMPARE(SmtpPeer::structure(resumen),
                 QStringLiteral("multipart/related(text/plain,text/html,text/plain,text/plain)"));
        // Parts 0 and 1 are the text and the HTML, so the two files are parts 2 and 3.
        for (const int parte : {2, 3}) {
            // The identifier must be a plain decimal number from 0 to 2147483646, which is 2^31 -
            // 2.
            const qint64 id = idDecimal(nodo(resumen, {parte}));
            QVERIFY2(id >= 0 && id <= 2147483646, qPrintable(campo(nodo(resumen, {parte}), "content_id")));
        }
        // Two copies of one file still need different identifiers, or a reference to one would be
        // ambiguous.
        QVERIFY(campo(nodo(resumen, {2}), "content_id") != campo(nodo(resumen, {3}), "content_id"));
        QCOMPARE(encabezado(resumen, "from"), QStringLiteral("Ventas Dravik <ventas@dravik.mx>"));
        QCOMPARE(encabezado(resumen, "to"), QStringLiteral("Ana Pérez <ana@cliente.mx>"));
        QCOMPARE(encabezado(resumen, "cc"), QStringLiteral("Copia Núñez <cc@cliente.mx>"));
        // The hidden recipient is in the envelope checked above, but no header may reveal it to
        // the others.
        QVERIFY(!resumen.value(QStringLiteral("header")).toObject().contains(QStringLiteral("bcc")));
        // The plain part carries the words of the HTML with the bold markup dropped.
        QCOMPARE(campo(nodo(resumen, {0}), "text").trimmed(), QStringLiteral("Hola Ana, le envío la cotización."));
        const QString html = campo(nodo(resumen, {1}), "text");
        // Bold survives as a font-weight style, and the accented text arrives unbroken.
        QVERIFY2(html.contains(QStringLiteral("font-weight")) && html.contains(QStringLiteral("cotización")),
                 qPrintable(html));
        // The HTML that QTextEdit exports has "-qt-" style properties and a body element of its
        // own; neither may be left in what is sent.
        QVERIFY(!html.contains(QStringLiteral("-qt-")) && !html.contains(QStringLiteral("<body")));
        QCOMPARE(resumen.value(QStringLiteral("attachments")).toArray().size(), 2);
    }

    // Without files the container changes from related to mixed, and the text and the HTML are its
    // only parts.
    void enviar_sinAdjuntosMixto()
    {
        SmtpPeer peer;
        QVERIFY(peer.isReady());
        cuentaHacia(peer.port());
        MessageCapture cajas;
        TfrmMensaje ventana(*m_mailing);
        ventana.txtAsunto->setText(QStringLiteral("Aviso"));
        ventana.fraPara->Agregar(QString(), QStringLiteral("ana@cliente.mx"));
        ventana.rchMensaje->setPlainText(QStringLiteral("Mañana cerramos."));
        ventana.btnEnviarClick();
        QCOMPARE(cajas.count(), 0);
        QCOMPARE(peer.messages().size(), 1);
        const QJsonObject resumen = peer.parse(0);
        QCOMPARE(SmtpPeer::structure(resumen), QStringLiteral("multipart/mixed(text/plain,text/html)"));
        // Plain text typed into the editor fills both parts, so a reader that shows either one
        // sees the same words.
        QCOMPARE(campo(nodo(resumen, {0}), "text").trimmed(), QStringLiteral("Mañana cerramos."));
        QVERIFY(campo(nodo(resumen, {1}), "text").contains(QStringLiteral("Mañana cerramos.")));
    }

    void direcciones_botonesYDialogo()
    {
        // The frame works alone, without a window or a facade around it.
        TfraDirecciones marco;
        QVERIFY(!marco.sbtQuitar->isEnabled());
        QVERIFY(!marco.sbtTodos->isEnabled());
        marco.Agregar(QStringLiteral("José Pérez"), QStringLiteral("jose@cliente.mx"));
        marco.Agregar(QString(), QStringLiteral("ana@cliente.mx"));
        QVERIFY(marco.sbtTodos->isEnabled());
        // Having entries enables the button that removes all, but removing one needs a selection
        // as well.
        QVERIFY(!marco.sbtQuitar->isEnabled());
        marco.lvDIrecciones->item(0)->setSelected(true);
        QVERIFY(marco.sbtQuitar->isEnabled());
        // A name goes in quotes before the address in angle brackets; an entry without a name is
        // the bare address, with no empty quotes or brackets.
        QCOMPARE(marco.Lista(), QStringList({"\"José Pérez\" <jose@cliente.mx>", "ana@cliente.mx"}));
        QCOMPARE(marco.lvDIrecciones->item(1)->text(), QStringLiteral("ana@cliente.mx"));
        marco.btnQuitarClick();
        // Only the selected entry was removed, so one of the two is left.
        QCOMPARE(marco.Count(), 1);
        marco.btnTodosClick();
        QCOMPARE(marco.Count(), 0);
        QVERIFY(!marco.sbtTodos->isEnabled());

        TfrmEditarDireccion dialogo;
        dialogo.setNombre(QStringLiteral("Ana"));
        // A name alone is not enough to accept.
        QVERIFY(!dialogo.btnAceptar->isEnabled());
        dialogo.setCorreo(QStringLiteral("a"));
        // A single character in the address is enough: the button does not wait for a well-formed
        // address.
        QVERIFY(dialogo.btnAceptar->isEnabled());
        dialogo.setCorreo(QStringLiteral("ana@cliente.mx"));
        // Here the name stands without quotes, unlike in the frame's Lista() above.
        QCOMPARE(dialogo.Completo(), QStringLiteral("Ana <ana@cliente.mx>"));
    }

    void adjuntos_mismoArchivoDosVeces()
    {
        TfraAdjuntos marco;
        const QString ruta = adjunto(QStringLiteral("precios.pdf"));
        marco.Agregar(ruta);
        marco.Agregar(ruta);
        // Adding a path again does not replace or merge the first entry.
        QCOMPARE(marco.Total(), 2);
        // The list shows the bare file name, while Adjunto() returns the full path needed to read
        // the file.
        QCOMPARE(marco.lvAdjuntos->item(0)->text(), QStringLiteral("precios.pdf"));
        QCOMPARE(marco.Adjunto(1), ruta);
        QVERIFY(marco.sbtTodos->isEnabled());
        marco.sbtTodosClick();
        QCOMPARE(marco.Total(), 0);
    }

    void editor_botonesSiguenLaSeleccion()
    {
        TfrmMensaje ventana(*m_mailing);
        ventana.show();
        // Waits until the window is really up before the editor and its toolbar are checked.
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QCOMPARE(ventana.cmbSize->currentText(), QStringLiteral("8")); // until the selection first changes
        ventana.rchMensaje->setHtml(QStringLiteral("<p align=center>centrado</p><p>normal <b>negrita</b></p>"));
        QTextCursor cursor(ventana.rchMensaje->document());
        // Position 3 lies within the eight letters of "centrado", so the cursor is in the centred
        // paragraph.
        cursor.setPosition(3);
        ventana.rchMensaje->setTextCursor(cursor);
        // Moving the cursor makes the box take the size of the text there, 9, in place of its
        // starting 8.
        QCOMPARE(ventana.cmbSize->currentText(), QStringLiteral("9"));
        QVERIFY(ventana.tbCentrado->isChecked());
        QVERIFY(!ventana.tbIzquierda->isChecked());
        QVERIFY(!ventana.tbDerecha->isChecked());
        // The end of the document is inside the bold word, in a paragraph that is not centred.
        cursor.movePosition(QTextCursor::End);
        ventana.rchMensaje->setTextCursor(cursor);
        QVERIFY(ventana.tbNegrita->isChecked());
        QVERIFY(!ventana.tbCentrado->isChecked());
        ventana.tbNegritaClick(0); // decided by the selection: bold goes
        QVERIFY(!ventana.tbNegrita->isChecked());

        // Only digits reach the size box.
        QTest::keyClicks(ventana.cmbSize->lineEdit(), QStringLiteral("a1b2"));
        // The letters typed between the digits must have been dropped by the box.
        QVERIFY(!ventana.cmbSize->currentText().contains(QLatin1Char('a')));
    }

    void enlace_aceptarConAmbosTextos()
    {
        // Both orders of filling are tried, so the button cannot depend on which field changed
        // last: one field leaves it disabled, two enable it.
        for (const bool textoPrimero : {true, false}) {
            TfrmInsertarURL dialogo;
            QVERIFY(!dialogo.btnAceptar->isEnabled());
            if (textoPrimero)
                dialogo.setTexto(QStringLiteral("Sitio"));
            else
                dialogo.setEnlace(QStringLiteral("https://dravik.mx"));
            QVERIFY(!dialogo.btnAceptar->isEnabled());
            if (textoPrimero)
                dialogo.setEnlace(QStringLiteral("https://dravik.mx"));
            else
                dialogo.setTexto(QStringLiteral("Sitio"));
            QVERIFY(dialogo.btnAceptar->isEnabled());
        }
    }
};

QTEST_MAIN(TstNuevoMensaje)
#include "tst_nuevomensaje.moc"
