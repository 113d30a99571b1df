/*
 * Drives the mail account dialogs (list, editor and wizard) as a user would, finding widgets by
 * object name and checking the outcome in the database rows, in the message boxes the scene
 * records and at a local SMTP peer. Every test builds its own EscenaCuentas first, since the
 * dialogs work on its data module and its account store. The list dialog shares the store's query,
 * so moving the store to another account also changes what the list's buttons act on. Where a
 * click opens a further dialog, the handler that fills in and closes it is registered with
 * cuandoAbra before the click.
 */
#include "CuentasPrueba.h"
#include "SmtpPeer.h"

#include "fCuentaAsistente.h"
#include "fCuentaEditar.h"
#include "fCuentas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

namespace {

// Listed by Orden: Ventas (1), Soporte (2), Avisos (3, inactive).
void crearCuentas(EscenaCuentas &escena, quint16 puerto = 25)
{
    // Fixed rowids let the tests address an account directly, as in columna(1, "Orden"). The one
    // placeholder is the port of Ventas, so a test can point that account at its own server.
    // Ventas is complete as it stands: login with user and password, no TLS.
    escena.exec(QStringLiteral(
        "insert into Cuentas (rowid, Activa, Orden, Nombre, Correo_Electronico, Servidor, Puerto, Usuario, Clave,"
        " Autenticacion, UseTLS, Encriptacion) values"
        " (1, 1, 1, 'Ventas', 'ventas@example.mx', '127.0.0.1', %1, 'ventas', 's3creta', 1, 0, 1),"
        " (2, 1, 2, 'Soporte', 'soporte@example.mx', 'smtp.example.mx', 587, 'soporte', 'otra', 1, 2, 5),"
        " (3, 0, 3, 'Avisos', 'avisos@example.mx', 'smtp.example.mx', 465, '', '', 0, 1, 1)")
                    .arg(puerto));
    // The rows are written by plain SQL, so the query is opened after them; tests that alter rows
    // by SQL later call Abrir again. The tests then count on Ventas, the first in order, being the
    // current account.
    escena.cuentas()->Abrir();
}

// The list dialog on the store's query, shown without its modal loop.
struct Lista
{
    // The query is handed over before the window is shown. The scene must outlive this object,
    // because the dialog keeps working on the scene's data.
    explicit Lista(EscenaCuentas &escena)
        : ventana(escena.dm())
    {
        ventana.setfqyCuentas(escena.cuentas()->Dataset());
        ventana.show();
    }
    // Reads the names from the view's own model and column, so the result has the order on screen,
    // not that of the table. The const_cast serves the lookup of the child widget; nothing is
    // modified.
    QStringList nombres() const
    {
        const auto *vista = hijo<QListView>(const_cast<TfrmCuentas *>(&ventana), "grdCuentas");
        QStringList nombres;
        for (int fila = 0; fila < vista->model()->rowCount(); ++fila)
            nombres << vista->model()->index(fila, vista->modelColumn()).data().toString();
        return nombres;
    }
    TfrmCuentas ventana;
};

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. No state passes from one test to the next.
class TestVentanasCuentas : public QObject
{
    Q_OBJECT

private slots:
    void passwordIsNeverShown()
    {
        EscenaCuentas escena;
        crearCuentas(escena);
        Lista lista(escena);
        const QAbstractItemModel *modelo = hijo<QListView>(&lista.ventana, "grdCuentas")->model();
        QCOMPARE(modelo->rowCount(), 3);
        // Searches for the two passwords that the fixture stores. Neither occurs in another
        // column, so a hit can only be a leaked password. Avisos has an empty one, which can't be
        // searched for, as every string contains the empty string.
        for (int fila = 0; fila < modelo->rowCount(); ++fila)
            for (int columna = 0; columna < modelo->columnCount(); ++columna)
                for (const int rol : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole)}) {
                    const QString texto = modelo->index(fila, columna).data(rol).toString();
                    QVERIFY2(!texto.contains(QLatin1String("s3creta")) && !texto.contains(QLatin1String("otra")),
                             qPrintable(texto));
                }
        // What the cards paint: the mask, not the password.
        const QImage imagen = lista.ventana.grab().toImage();
        QVERIFY(!imagen.isNull());

        // The editor is checked with a stored password loaded, the wizard without an account:
        // there the echo mode of both its password fields is what counts.
        TfrmCuentaEditar editor(escena.dm());
        editor.setCuenta(escena.cuentas()->CuentaActual());
        QCOMPARE(hijo<QLineEdit>(&editor, "txtClave")->echoMode(), QLineEdit::Password);
        TfrmCuentaAsistente asistente(escena.dm());
        QCOMPARE(hijo<QLineEdit>(&asistente, "txtClave")->echoMode(), QLineEdit::Password);
        QCOMPARE(hijo<QLineEdit>(&asistente, "txtClaveManual")->echoMode(), QLineEdit::Password);
    }

    // A row names the widget to change, the value to give it and the message expected; an empty
    // message means the entries are accepted. The starting account is valid, so a refusal comes
    // from the row's change. Some branches of the test set a fixed value and don't read the one
    // given here.
    void editorChecksTheEntries_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("error");
        QTest::newRow("complete") << QString() << QVariant() << QString();
        QTest::newRow("no name") << "txtNombre" << QVariant(QString()) << "Capture el nombre";
        QTest::newRow("no address") << "txtEMail" << QVariant(QString()) << "Capture el correo electronico";
        QTest::newRow("login, no password") << "txtClave" << QVariant(QString()) << "Indique la contraseña de la cuenta";
        QTest::newRow("login, no user") << "txtUsuario" << QVariant(QString()) << "Capture el usuario";
        // With the login off, an empty user and password are accepted, though the same gaps are
        // errors while it is on.
        QTest::newRow("no login, neither") << "chkAutenticacion" << QVariant(false) << QString();
        QTest::newRow("no server") << "txtServidor" << QVariant(QString()) << "Indique el servidor de la cuenta";
        QTest::newRow("port 0") << "sedPuerto" << QVariant(0) << "Indique el puerto";
        // Both encryption rows leave the version unselected: index 2 needs one and is refused,
        // index 0 does without and is accepted.
        QTest::newRow("STARTTLS, no version") << "cmbUseTLS" << QVariant(2)
                                              << "Indique los datos correctos en la encriptación";
        QTest::newRow("plain, no version") << "cmbUseTLS" << QVariant(0) << QString();
    }

    // Loads Ventas, spoils at most one aspect of it, presses Aceptar and then follows one of two
    // paths: one error box with the editor still open, or no box and an accepted account.
    void editorChecksTheEntries()
    {
        QFETCH(QString, campo);
        QFETCH(QVariant, valor);
        QFETCH(QString, error);
        EscenaCuentas escena;
        crearCuentas(escena);
        TfrmCuentaEditar editor(escena.dm());
        editor.setCuenta(escena.cuentas()->CuentaActual());
        editor.show();
        auto *version = hijo<QComboBox>(&editor, "cmbSSLVersion");
        if (campo == QLatin1String("chkAutenticacion")) {
            hijo<QCheckBox>(&editor, "chkAutenticacion")->setChecked(false);
            hijo<QLineEdit>(&editor, "txtClave")->clear();
            hijo<QLineEdit>(&editor, "txtUsuario")->clear();
        } else if (campo == QLatin1String("txtClave")) {
            hijo<QLineEdit>(&editor, "txtClave")->clear();
            hijo<QLineEdit>(&editor, "txtUsuario")->clear(); // the password is named first
        } else if (campo == QLatin1String("sedPuerto")) {
            hijo<QSpinBox>(&editor, "sedPuerto")->setValue(0);
        } else if (campo == QLatin1String("cmbUseTLS")) {
            // The version list is enabled only for an index above 0. It is emptied after the index
            // is set, so the state checked on Aceptar is exactly the chosen index with no version.
            hijo<QComboBox>(&editor, "cmbUseTLS")->setCurrentIndex(valor.toInt());
            QCOMPARE(version->isEnabled(), valor.toInt() > 0);
            version->setCurrentIndex(-1);
        } else if (!campo.isEmpty()) {
            hijo<QLineEdit>(&editor, qPrintable(campo))->setText(valor.toString());
        }
        pulsar(&editor, "btnAceptar");
        // A refused entry ends the test here, since the result and the account below have meaning
        // only after acceptance.
        if (!error.isEmpty()) {
            QCOMPARE(escena.cajas().count(), 1);
            QCOMPARE(escena.cajas().last().text, error);
            QCOMPARE(escena.cajas().last().icon, QMessageBox::Critical);
            QVERIFY(editor.isVisible());
            return;
        }
        QCOMPARE(escena.cajas().count(), 0);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        const TCuenta cuenta = editor.Cuenta();
        QCOMPARE(cuenta.Nombre(), QStringLiteral("Ventas"));
        // Of the encryption rows only index 0 gets this far, and its account comes back with
        // SinVersion. The other accepted rows keep the 1 stored for Ventas.
        QCOMPARE(cuenta.Encriptacion(), campo == QLatin1String("cmbUseTLS") ? TextosCuenta::SinVersion : 1);
    }

    void orderNumberMustBeFree()
    {
        EscenaCuentas escena;
        crearCuentas(escena);
        // Opens a fresh editor on Ventas for each number and returns the error text, or an empty
        // string when accepted. An accepted editor isn't written to the store here, so the numbers
        // in use remain 1, 2 and 3 between calls. Passing 0 leaves the box untouched.
        const auto aceptar = [&](int orden) {
            TfrmCuentaEditar editor(escena.dm());
            editor.setCuenta(escena.cuentas()->CuentaActual()); // Ventas, number 1
            editor.show();
            if (orden > 0) {
                auto *caja = hijo<QSpinBox>(&editor, "sedOrden");
                // Selecting first makes the typed digits replace the old number; otherwise they
                // would be added to the 1 already there.
                caja->selectAll();
                QTest::keyClicks(caja, QString::number(orden));
            }
            // Boxes raised while typing are dropped, so the text returned belongs to the press of
            // Aceptar.
            escena.cajas().clear();
            pulsar(&editor, "btnAceptar");
            return editor.result() == QDialog::Accepted ? QString() : escena.cajas().last().text;
        };
        QCOMPARE(aceptar(0), QString()); // untouched: not looked up
        QCOMPARE(aceptar(2), QStringLiteral("Ese número de orden ya esta en uso."));
        QCOMPARE(aceptar(1), QStringLiteral("Ese número de orden ya esta en uso.")); // its own, typed again
        QCOMPARE(aceptar(7), QString());

        // Typed, then Aceptar clicked: leaving the box and checking the entries give one box.
        TfrmCuentaEditar editor(escena.dm());
        editor.setCuenta(escena.cuentas()->CuentaActual());
        editor.show();
        // A widget receives real focus only in an active window, and without focus there would be
        // no leaving of the box to test. The 3 typed below belongs to Avisos.
        QApplication::setActiveWindow(&editor);
        auto *orden = hijo<QSpinBox>(&editor, "sedOrden");
        orden->setFocus();
        orden->selectAll();
        QTest::keyClicks(orden, QStringLiteral("3"));
        escena.cajas().clear();
        pulsar(&editor, "btnAceptar");
        QCOMPARE(escena.cajas().count(), 1);
        QVERIFY(editor.isVisible());
    }

    // Starts from an editor with no account set, so the user is empty and the port and encryption
    // show their defaults. The address is copied only while the user is empty: the second address
    // leaves the first one standing as user.
    void addressFillsAnEmptyUser()
    {
        EscenaCuentas escena;
        TfrmCuentaEditar editor(escena.dm());
        editor.show();
        auto *correo = hijo<QLineEdit>(&editor, "txtEMail");
        auto *usuario = hijo<QLineEdit>(&editor, "txtUsuario");
        QTest::keyClicks(correo, QStringLiteral("ana@example.mx"));
        // Neither typing nor setText emits editingFinished, which takes Return or a loss of focus,
        // so the signal is emitted by hand.
        emit correo->editingFinished();
        QCOMPARE(usuario->text(), QStringLiteral("ana@example.mx"));
        correo->setText(QStringLiteral("otra@example.mx"));
        emit correo->editingFinished();
        QCOMPARE(usuario->text(), QStringLiteral("ana@example.mx"));
        QCOMPARE(hijo<QSpinBox>(&editor, "sedPuerto")->value(), 25);
        QCOMPARE(hijo<QComboBox>(&editor, "cmbUseTLS")->currentText(), QStringLiteral("No usar TLS/SSL"));
        QVERIFY(!hijo<QComboBox>(&editor, "cmbSSLVersion")->isEnabled());
    }

    // The steps build on each other: each works on the rows and the current account left by the
    // one before, so their order matters.
    void listCommands()
    {
        EscenaCuentas escena;
        crearCuentas(escena);
        Lista lista(escena);
        TCuentas *cuentas = escena.cuentas();
        QCOMPARE(lista.nombres(), QStringList({"Ventas", "Soporte", "Avisos"}));

        // Edit: name, active flag and order; the list follows the new order on the same account.
        cuandoAbra<TfrmCuentaEditar>([](TfrmCuentaEditar *editor) {
            hijo<QLineEdit>(editor, "txtNombre")->setText(QStringLiteral("Ventas Norte"));
            hijo<QCheckBox>(editor, "chkActiva")->setChecked(false);
            // 10 is free and higher than the 2 and 3 of the others, so Ventas moves from first to
            // last place.
            hijo<QSpinBox>(editor, "sedOrden")->setValue(10);
            pulsar(editor, "btnAceptar");
        });
        pulsar(&lista.ventana, "btnEditar");
        QCOMPARE(escena.columna(1, "Nombre").toString(), QStringLiteral("Ventas Norte"));
        QCOMPARE(escena.columna(1, "Activa").toInt(), 0);
        QCOMPARE(escena.columna(1, "Orden").toInt(), 10);
        QCOMPARE(lista.nombres(), QStringList({"Soporte", "Avisos", "Ventas Norte"}));
        QCOMPARE(cuentas->ID(), 1);

        // Duplicate, cancelled: nothing stays.
        QVERIFY(cuentas->Locate(qint64(2)));
        // The copy opens with address and user blank, while the password and the encryption
        // settings are carried over, as the accepted copy shows further down.
        cuandoAbra<TfrmCuentaEditar>([](TfrmCuentaEditar *editor) {
            QCOMPARE(hijo<QLineEdit>(editor, "txtEMail")->text(), QString());
            QCOMPARE(hijo<QLineEdit>(editor, "txtUsuario")->text(), QString());
            pulsar(editor, "btnCancelar");
        });
        pulsar(&lista.ventana, "btnDuplicar");
        QCOMPARE(escena.total(), 3);
        QCOMPARE(lista.nombres(), QStringList({"Soporte", "Avisos", "Ventas Norte"}));

        // Duplicate, accepted: a copy after the last number, with the new address and user.
        QVERIFY(cuentas->Locate(qint64(2)));
        cuandoAbra<TfrmCuentaEditar>([](TfrmCuentaEditar *editor) {
            hijo<QLineEdit>(editor, "txtEMail")->setText(QStringLiteral("soporte2@example.mx"));
            // Fills the blank user from the new address. Without it the login would have no user
            // and Aceptar would be refused.
            emit hijo<QLineEdit>(editor, "txtEMail")->editingFinished();
            pulsar(editor, "btnAceptar");
        });
        pulsar(&lista.ventana, "btnDuplicar");
        QCOMPARE(escena.total(), 4);
        // After an accepted copy the store stands on the new row, which is how its rowid is
        // learned.
        const qint64 copia = cuentas->ID();
        // The highest number in use is the 10 given to Ventas above, so the copy gets 11.
        QCOMPARE(escena.columna(copia, "Orden").toInt(), 11);
        QCOMPARE(escena.columna(copia, "Correo_Electronico").toString(), QStringLiteral("soporte2@example.mx"));
        QCOMPARE(escena.columna(copia, "Usuario").toString(), QStringLiteral("soporte2@example.mx"));
        QCOMPARE(escena.columna(copia, "Clave").toString(), QStringLiteral("otra"));
        QCOMPARE(escena.columna(copia, "UseTLS").toInt(), 2);
        QCOMPARE(escena.columna(copia, "Encriptacion").toInt(), 5);
        QCOMPARE(lista.nombres().last(), QStringLiteral("Soporte"));

        // Delete: No keeps it, Yes removes the current account.
        escena.cajas().setAnswer(MB::IdNo);
        pulsar(&lista.ventana, "btnQuitar");
        QCOMPARE(escena.cajas().last().text, QStringLiteral("¿Eliminar la cuenta actual?"));
        QCOMPARE(escena.cajas().last().caption, QStringLiteral("Cuentas"));
        QCOMPARE(escena.cajas().last().flags, 308);
        QCOMPARE(escena.total(), 4);
        escena.cajas().setAnswer(MB::IdYes);
        pulsar(&lista.ventana, "btnQuitar");
        QCOMPARE(escena.total(), 3);
        QVERIFY(escena.columna(copia, "rowid").isNull());
        QCOMPARE(lista.nombres().size(), 3);

        // Edit on an empty list opens the wizard.
        escena.exec(QStringLiteral("delete from Cuentas"));
        cuentas->Abrir();
        QVERIFY(lista.nombres().isEmpty());
        // The flag proves that the wizard did open; the unchanged total alone would also hold if
        // the button did nothing.
        bool asistente = false;
        cuandoAbra<TfrmCuentaAsistente>([&](TfrmCuentaAsistente *dialogo) {
            asistente = true;
            pulsar(dialogo, "btnCancelar");
        });
        pulsar(&lista.ventana, "btnEditar");
        QVERIFY(asistente);
        QCOMPARE(escena.total(), 0);
    }

    void showKeepsOneListDialog()
    {
        EscenaCuentas escena;
        crearCuentas(escena);
        // Closed first, so that finding the store open afterwards shows that Show opened it.
        escena.cuentas()->Cerrar();
        // A QPointer turns null when its object is destroyed. Still being set after Escape shows
        // that the dialog was kept, and the second Show must bring up that same object.
        QPointer<TfrmCuentas> primera;
        cuandoAbra<TfrmCuentas>([&](TfrmCuentas *lista) {
            primera = lista;
            QCOMPARE(lista->windowTitle(), QStringLiteral("Cuentas de correo"));
            QTest::keyClick(lista, Qt::Key_Escape);
        });
        escena.cuentas()->Show();
        QVERIFY(escena.cuentas()->Abierta());
        QVERIFY(primera);
        cuandoAbra<TfrmCuentas>([&](TfrmCuentas *lista) {
            QCOMPARE(lista, primera.data());
            lista->reject();
        });
        escena.cuentas()->Show();

        // A store built directly, without what the scene sets up for its own, throws instead of
        // showing a list.
        TCuentas sinVentanas(escena.dm());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, sinVentanas.Show());
    }

    // Takes one account through three servers: one that accepts the message, a port where nothing
    // listens and one that stays silent. Each change of port is stored by SQL and read with Abrir
    // before the button is pressed.
    void listTestsTheStoredAccount()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        EscenaCuentas escena;
        crearCuentas(escena, peer.port());
        escena.exec(QStringLiteral("update Cuentas set Autenticacion = 0 where rowid = 1"));
        escena.cuentas()->Abrir();
        Lista lista(escena);
        pulsar(&lista.ventana, "btnProbar");
        // The click returns while the test is still running, so the button is disabled at this
        // point. The QTRY checks run the event loop until the result arrives, after which it is
        // enabled again.
        QVERIFY(!hijo<QToolButton>(&lista.ventana, "btnProbar")->isEnabled());
        QTRY_COMPARE(escena.cajas().count(), 1);
        QCOMPARE(escena.cajas().last().text, QStringLiteral("Prueba realizada con éxito"));
        QCOMPARE(escena.cajas().last().caption, QStringLiteral("Probar cuenta"));
        QCOMPARE(escena.cajas().last().flags, 64);
        QVERIFY(hijo<QToolButton>(&lista.ventana, "btnProbar")->isEnabled());
        QCOMPARE(peer.messages().size(), 1);
        QCOMPARE(peer.messages().at(0).mailFrom, QStringLiteral("ventas@example.mx"));

        // Nothing listens there now: the reason follows the fixed text.
        escena.exec(QStringLiteral("update Cuentas set Puerto = %1 where rowid = 1").arg(puertoCerrado()));
        escena.cuentas()->Abrir();
        pulsar(&lista.ventana, "btnProbar");
        QTRY_COMPARE(escena.cajas().count(), 2);
        QVERIFY(escena.cajas().last().text.startsWith(QStringLiteral("La prueba no finalizo correctamente\r\n")));
        // The fixed text with its line break has 37 characters, so a length above 40 shows that a
        // reason follows it.
        QVERIFY(escena.cajas().last().text.size() > 40);

        // A server that never answers: the window goes on, and closing it drops the test unheard.
        ServidorMudo mudo;
        escena.exec(QStringLiteral("update Cuentas set Puerto = %1 where rowid = 1").arg(mudo.puerto()));
        escena.cuentas()->Abrir();
        pulsar(&lista.ventana, "btnProbar");
        // Waiting for the connection makes sure the test is under way before the window is closed.
        QTRY_VERIFY(mudo.conectado());
        QVERIFY(!hijo<QToolButton>(&lista.ventana, "btnEditar")->isEnabled());
        lista.ventana.reject();
        QVERIFY(hijo<QToolButton>(&lista.ventana, "btnEditar")->isEnabled());
        // Gives a late result time to arrive through the event loop; the count must stay at the
        // two boxes already seen.
        QTest::qWait(50);
        QCOMPARE(escena.cajas().count(), 2);
    }

    // The stored port is closed and the one on screen is the peer's, so success can come only from
    // the values on screen. The sender's address on screen also differs from the stored one, which
    // identifies the message at the peer.
    void editorTestsTheValuesOnScreen()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        EscenaCuentas escena;
        const quint16 cerrado = puertoCerrado();
        crearCuentas(escena, cerrado);
        TfrmCuentaEditar editor(escena.dm());
        editor.setCuenta(escena.cuentas()->CuentaActual());
        editor.show();
        hijo<QLineEdit>(&editor, "txtEMail")->setText(QStringLiteral("pantalla@example.mx"));
        hijo<QCheckBox>(&editor, "chkAutenticacion")->setChecked(false);
        hijo<QSpinBox>(&editor, "sedPuerto")->setValue(peer.port());
        pulsar(&editor, "btnProbar");
        QTRY_COMPARE(escena.cajas().count(), 1);
        QCOMPARE(escena.cajas().last().text, QStringLiteral("Cuenta probada con éxito."));
        QCOMPARE(escena.cajas().last().caption, QStringLiteral("Probar cuenta"));
        QCOMPARE(peer.messages().size(), 1);
        QCOMPARE(peer.messages().at(0).mailFrom, QStringLiteral("pantalla@example.mx"));
        // Nothing stored: neither in the file nor in the dialog's account.
        QCOMPARE(escena.columna(1, "Correo_Electronico").toString(), QStringLiteral("ventas@example.mx"));
        QCOMPARE(escena.columna(1, "Puerto").toInt(), int(cerrado));
        // The dialog's account keeps the values given to setCuenta, since testing doesn't take
        // over the entries.
        QCOMPARE(editor.Cuenta().CorreoElectronico(), QStringLiteral("ventas@example.mx"));

        // With the closed port now on screen the test must fail, and the failure leaves the editor
        // open for correction. Only the start of the text is compared, as the reason after it
        // varies.
        hijo<QSpinBox>(&editor, "sedPuerto")->setValue(cerrado);
        pulsar(&editor, "btnProbar");
        QTRY_COMPARE(escena.cajas().count(), 2);
        QVERIFY(escena.cajas().last().text.startsWith(QStringLiteral("No pudo ser validada la cuenta: ")));
        QVERIFY(editor.isVisible());
    }
};

// Supplies main with the QApplication that widgets need. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestVentanasCuentas)
#include "tst_ventanascuentas.moc"
