// EditarEmpresa through a real dlopen of libVelora01.so: this test program is the host.
#include "ConductorModal.h"
#include "Manejo.h"
#include "Fixtures.h"
#include "TempHome.h"
#include "VeloraFixture.h"
#include "Velora01Biblioteca.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

// Opening text of the error box. fallas expects it at the start of the box text, guardarRechazado
// anywhere in the recorded box.
const QString Falla = QStringLiteral("Ocurrió un problema al editar la empresa");
const QString Dialogo = QStringLiteral("frmEditarRegistro");

// Replaces an editor's content through key events, as a user would: select all, Delete, then the
// new text through teclear. setText would not do, since QLineEdit does not count it as an edit by
// the user.
void escribir(QWidget *dialogo, const QString &nombre, const QString &texto)
{
    QLineEdit *e = control(dialogo, nombre);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    teclear(e, texto);
}

} // namespace

// Each test gets a new base from init, queues the windows it expects on a ConductorModal and then
// calls the library. That call blocks in the dialog's event loop, where the conductor's timer runs
// the steps, so they must be queued before it. Afterwards the tests check the result, the id and
// the rows in the base.
class TstEditarEmpresa : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // Path of the base init creates for the running test. The SQL helpers below work on it, and so
    // does editar when it gets no other.
    QString m_base;
    // The host's window; editar hands its native id to the library as the owner of the dialog.
    QMainWindow m_anfitrion;
    QStringList m_problemas; // of the modal windows, checked after every test

    // Joins the columns of a row with '|' and shows NULL as "<null>", so a RAZON_SOCIAL of Uno
    // beside a NULL RFC compares as "Uno|<null>".
    QStringList fila(qint64 id, const QString &columnas) const
    {
        return Fixture::filas(m_base, QStringLiteral("select %1 from Empresas where rowid = %2").arg(columnas).arg(id));
    }
    // Takes the highest rowid as the new one. This holds because the callers set no rowid, and
    // SQLite then gives the new row one more than the largest in the table.
    qint64 insertar(const QString &valores) const
    {
        Fixture::ejecutar(m_base, QStringLiteral("insert into Empresas %1").arg(valores));
        return Fixture::filas(m_base, QStringLiteral("select max(rowid) from Empresas")).first().toLongLong();
    }
    // Lets a test show that an edit added no row.
    int empresas() const { return Fixture::filas(m_base, QStringLiteral("select count(*) from Empresas")).first().toInt(); }

    // One call with a fresh load of the library, driven by `conductor`.
    bool editar(ConductorModal &conductor, qint32 &id, const QString &base = {}, const QString &clave = {})
    {
        // Unloaded when this function returns. A string that a step keeps for later checks must
        // therefore not rest on the library's literals; propia makes the copy where that matters.
        Velora01Biblioteca biblioteca;
        // id goes by reference: after a new company is saved it holds the rowid of the new row.
        const bool resultado = biblioteca.EditarEmpresa(m_anfitrion.winId(), base.isEmpty() ? m_base : base, clave, id);
        // Only collected here: QVERIFY returns without a value when it fails, so it does not fit a
        // function returning bool. cleanup does the check.
        m_problemas << conductor.Problemas();
        return resultado;
    }

private slots:
    // Qt Test runs this before each test function and each data row, so no test sees rows left by
    // another. The home comes first, because the path of the base is taken from it.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_base = m_home->dataFolder() + QStringLiteral("Clientes.sdb");
        Fixtures::createMainDatabase(m_base);
        Fixture::ejecutar(m_base, QStringLiteral("insert into Ramos values ('Alimentos'), ('Textil')"));
        m_anfitrion.show();
    }
    void cleanup()
    {
        m_home.reset();
        // Emptied before the check, because a failing QVERIFY2 leaves the function at once and the
        // same problems would be reported again after the next test.
        const QStringList problemas = std::exchange(m_problemas, {});
        QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(u'\n')));
    }

    void fallas_data()
    {
        QTest::addColumn<QString>("preparar"); // SQL run on the base first; "falta" for no file
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("sin archivo") << "falta" << "" << "";
        QTest::newRow("clave equivocada") << "cifrada" << "otra" << "";
        // This row and the two after it each drop one lookup table and expect its name in the
        // message.
        QTest::newRow("sin GIROS") << "drop table GIROS" << "" << "GIROS";
        QTest::newRow("sin TIPOS_EMPRESA") << "drop table TIPOS_EMPRESA" << "" << "TIPOS_EMPRESA";
        QTest::newRow("sin Ramos") << "drop table Ramos" << "" << "Ramos";
    }
    // Whatever the cause, a failure must give exactly one box, a false result and an unchanged id.
    // The base is a path without a file, a second one created with a key other than the one
    // passed, or the normal one after the row's SQL has run on it.
    void fallas()
    {
        QFETCH(QString, preparar);
        QFETCH(QString, clave);
        QFETCH(QString, mensaje);
        QString base = m_base;
        if (preparar == QLatin1String("falta")) {
            base = m_home->dataFolder() + QStringLiteral("NoExiste.sdb");
        } else if (preparar == QLatin1String("cifrada")) {
            base = m_home->dataFolder() + QStringLiteral("Cifrada.sdb");
            Fixtures::createMainDatabase(base, "secreto");
        } else {
            Fixture::ejecutar(base, preparar);
        }
        ConductorModal conductor;
        // The box is the only step, so if the dialog opened instead, the conductor would close it
        // and report it.
        conductor.Caja(QMessageBox::Ok);
        // Not 0, so that a call that reset the id on failure would be noticed.
        qint32 id = 7;
        const QString clavePasada = clave;
        QVERIFY(!editar(conductor, id, base, clave));
        QCOMPARE(id, 7);
        QCOMPARE(clave, clavePasada);
        QVERIFY2(conductor.Inesperadas().isEmpty(), qPrintable(conductor.Inesperadas().join(u'\n')));
        QCOMPARE(conductor.Cajas().size(), 1);
        const QString caja = conductor.Cajas().first();
        // Cajas gives "caption|text". section from field 1 drops the caption and keeps the rest
        // whole, even if the message itself has a '|'.
        QVERIFY2(caja.section(u'|', 1).startsWith(Falla + QStringLiteral("\r\n\r\nMensaje de error (sistema): ")), qPrintable(caja));
        QVERIFY2(caja.contains(mensaje), qPrintable(caja));
        // SQLite creates a missing file on opening by default; a failed call must not leave such
        // an empty base behind.
        QVERIFY(!QFileInfo::exists(m_home->dataFolder() + QStringLiteral("NoExiste.sdb")));
    }

    // An id of 0 opens the dialog for a new company, with origin and contact already filled in and
    // no rowid shown.
    void nueva()
    {
        ConductorModal conductor;
        QString origen, rowid, contacto;
        QWidget *padre = nullptr;
        // Runs while editar is still blocked in the dialog, so what the window shows is copied to
        // locals and compared after the call.
        conductor.Dialogo(Dialogo, [&](QWidget *d) {
            padre = d->parentWidget();
            origen = control(d, QStringLiteral("dbtOrigen"))->text();
            rowid = control(d, QStringLiteral("dbtRowid"))->text();
            contacto = control<QPlainTextEdit>(d, QStringLiteral("dmmProporcionoInformacion"))->toPlainText();
            QCOMPARE(control<QTabWidget>(d, QStringLiteral("pclEditar"))->currentIndex(), 0);
            escribir(d, QStringLiteral("dbtRazonSocial"), QStringLiteral("Panadería La Espiga S.A."));
            escribir(d, QStringLiteral("dbtRazonComercial"), QStringLiteral("La Espiga"));
            pulsar(d, QStringLiteral("btnGuardar"));
        });
        qint32 id = 0;
        QVERIFY(editar(conductor, id));
        // The library found the host's own widget from the native id and made it the parent;
        // ventanaAjena covers an id where that is not possible.
        QCOMPARE(padre, &m_anfitrion);
        QCOMPARE(origen, QStringLiteral("Usuario final"));
        QCOMPARE(rowid, QString());
        QCOMPARE(contacto, QStringLiteral("Usuario final"));
        QVERIFY(id > 0);
        // Only the first ten characters of the date are compared, as the time of saving is not
        // known: "2020-05-01 10:00:00.000" would give "2020-05-01". RFC and IMPORTADOR were not
        // touched and must be NULL.
        const QStringList guardada = fila(id, QStringLiteral("RAZON_SOCIAL, RAZON_COMERCIAL, ORIGEN, CONTACTO_INFORMACION, "
                                                             "substr(FECHA_ACTUALIZACION, 1, 10), RFC, IMPORTADOR"));
        QCOMPARE(guardada, QStringList{QStringLiteral("Panadería La Espiga S.A.|La Espiga|Usuario final|Usuario final|%1|<null>|<null>")
                                           .arg(QDate::currentDate().toString(Qt::ISODate))});
    }

    // An id without a row also ends in a new company, but with fewer defaults than id 0: the
    // origin is filled in, while contact and update date stay NULL.
    void idSinFila()
    {
        const qint64 otra = insertar(QStringLiteral("(RAZON_SOCIAL, RAZON_COMERCIAL) values ('Otra', 'Otra')"));
        ConductorModal conductor;
        QString origen, contacto;
        conductor.Dialogo(Dialogo, [&](QWidget *d) {
            origen = control(d, QStringLiteral("dbtOrigen"))->text();
            contacto = control<QPlainTextEdit>(d, QStringLiteral("dmmProporcionoInformacion"))->toPlainText();
            escribir(d, QStringLiteral("dbtRazonSocial"), QStringLiteral("Nueva"));
            escribir(d, QStringLiteral("dbtRazonComercial"), QStringLiteral("Nueva"));
            pulsar(d, QStringLiteral("btnGuardar"));
        });
        // The table starts empty, so the row inserted above has rowid 1 and 999 matches nothing.
        qint32 id = 999;
        QVERIFY(editar(conductor, id));
        QCOMPARE(origen, QStringLiteral("Usuario final"));
        QCOMPARE(contacto, QString());
        // The saved row gets a rowid of its own: it neither takes the id asked for nor overwrites
        // the row already there.
        QVERIFY(id != 999 && id != otra);
        QCOMPARE(fila(id, QStringLiteral("ORIGEN, CONTACTO_INFORMACION, FECHA_ACTUALIZACION")),
                 QStringList{QStringLiteral("Usuario final|<null>|<null>")});
        QCOMPARE(fila(otra, QStringLiteral("RAZON_SOCIAL")), QStringList{QStringLiteral("Otra")});
    }

    // Saving an existing company updates its row in place. Only the edited column changes; the
    // 2020 update date and the origin stay as stored, the id is the same and the count remains 1.
    void existente()
    {
        const qint64 id64 = insertar(QStringLiteral("(RAZON_SOCIAL, RAZON_COMERCIAL, RFC, FECHA_ACTUALIZACION, ORIGEN) "
                                                    "values ('Uno S.A.', 'Uno', 'UNO010101AAA', '2020-05-01 10:00:00.000', 'Importación')"));
        ConductorModal conductor;
        QString rowid, origen, rfc;
        conductor.Dialogo(Dialogo, [&](QWidget *d) {
            rowid = control(d, QStringLiteral("dbtRowid"))->text();
            origen = control(d, QStringLiteral("dbtOrigen"))->text();
            rfc = control(d, QStringLiteral("dbtRFC"))->text();
            escribir(d, QStringLiteral("dbtRazonComercial"), QStringLiteral("Uno Dos"));
            pulsar(d, QStringLiteral("btnGuardar"));
        });
        qint32 id = qint32(id64);
        QVERIFY(editar(conductor, id));
        QCOMPARE(id, qint32(id64));
        QCOMPARE(rowid, QString::number(id64));
        QCOMPARE(origen, QStringLiteral("Importación"));
        QCOMPARE(rfc, QStringLiteral("UNO010101AAA"));
        QCOMPARE(fila(id, QStringLiteral("RAZON_COMERCIAL, FECHA_ACTUALIZACION, ORIGEN")),
                 QStringList{QStringLiteral("Uno Dos|2020-05-01 10:00:00.000|Importación")});
        QCOMPARE(empresas(), 1);
    }

    void cierreNegativo_data()
    {
        QTest::addColumn<int>("como"); // 0 "Cancelar", 1 Escape, 2 the close box
        QTest::newRow("Cancelar") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("cerrar") << 2;
    }
    // None of the three ways out may save, change the id or ask for confirmation, even with an
    // edit pending.
    void cierreNegativo()
    {
        QFETCH(int, como);
        const qint64 id64 = insertar(QStringLiteral("(RAZON_SOCIAL, RAZON_COMERCIAL) values ('Uno', 'Uno')"));
        // Tried on the stored row and on a new company. A wrong save would show in the first case
        // as a changed RAZON_SOCIAL, in the second as a second row.
        for (const qint32 inicial : {qint32(id64), qint32(0)}) {
            ConductorModal conductor;
            conductor.Dialogo(Dialogo, [como](QWidget *d) {
                escribir(d, QStringLiteral("dbtRazonSocial"), QStringLiteral("Cambiada"));
                if (como == 0)
                    pulsar(d, QStringLiteral("btnCancelar"));
                else if (como == 1)
                    QTest::keyClick(d, Qt::Key_Escape);
                else
                    d->close();
            });
            qint32 id = inicial;
            QVERIFY(!editar(conductor, id));
            QCOMPARE(id, inicial);
            QVERIFY(conductor.Cajas().isEmpty());
        }
        QCOMPARE(fila(id64, QStringLiteral("RAZON_SOCIAL")), QStringList{QStringLiteral("Uno")});
        QCOMPARE(empresas(), 1);
    }

    // Saves three times from one dialog: the first two are refused with a box and leave it open,
    // the third goes through. The steps alternate because the conductor passes over the window it
    // handled last; once a box has come between, the same dialog counts as the next window again.
    void validar()
    {
        ConductorModal conductor;
        QString foco;
        conductor.Dialogo(Dialogo, [](QWidget *d) { pulsar(d, QStringLiteral("btnGuardar")); });
        conductor.Caja(QMessageBox::Ok);
        conductor.Dialogo(Dialogo, [](QWidget *d) {
            escribir(d, QStringLiteral("dbtRazonSocial"), QStringLiteral("   ")); // spaces pass
            pulsar(d, QStringLiteral("btnGuardar"));
        });
        conductor.Caja(QMessageBox::Ok);
        conductor.Dialogo(Dialogo, [&foco](QWidget *d) {
            // After the second box the focus must be on the editor it complained about. The name
            // is read after the library is unloaded, hence propia.
            if (QWidget *f = d->focusWidget())
                foco = propia(f->objectName());
            escribir(d, QStringLiteral("dbtRazonComercial"), QStringLiteral("Nombre"));
            pulsar(d, QStringLiteral("btnGuardar"));
        });
        qint32 id = 0;
        QVERIFY(editar(conductor, id));
        QCOMPARE(conductor.Cajas(), (QStringList{QStringLiteral("Editar empresa|Falta al razón social"),
                                                 QStringLiteral("Editar empresa|Falta al razón comercial")}));
        QCOMPARE(foco, QStringLiteral("dbtRazonComercial"));
        // The three spaces are stored as typed, without trimming.
        QCOMPARE(fila(id, QStringLiteral("RAZON_SOCIAL")), QStringList{QStringLiteral("   ")});
    }

    // Reads the limits from the dialog of a new company and then cancels, so nothing is written.
    void limites()
    {
        ConductorModal conductor;
        QMap<QString, int> largos;
        int maximo = 0;
        conductor.Dialogo(Dialogo, [&](QWidget *d) {
            for (const char *nombre : {"dbtRazonSocial", "dbtDireccion", "dbtColonia", "dbtCP", "dbtTelefonos", "dbtPaginaWeb",
                                       "dbtTipoEmpresa", "dbtNombre", "dbtApellidos3", "dbtPuesto6", "dbtEMail2", "dbtTitulo4"})
                largos.insert(QLatin1String(nombre), control(d, QLatin1String(nombre))->maxLength());
            maximo = control<QSpinBox>(d, QStringLiteral("dseNumeroTrabajadores"))->maximum();
            pulsar(d, QStringLiteral("btnCancelar"));
        });
        qint32 id = 0;
        QVERIFY(!editar(conductor, id));
        const QMap<QString, int> esperados = {{"dbtRazonSocial", 255}, {"dbtDireccion", 150}, {"dbtColonia", 80},
                                              {"dbtCP", 6}, {"dbtTelefonos", 200}, {"dbtPaginaWeb", 200},
                                              {"dbtTipoEmpresa", 150}, {"dbtNombre", 100}, {"dbtApellidos3", 100},
                                              {"dbtPuesto6", 255}, {"dbtEMail2", 150}, {"dbtTitulo4", 20}};
        // Comparing whole maps fails on any single limit that differs. QMap sorts its keys, so the
        // order of the two lists does not matter.
        QCOMPARE(largos, esperados);
        QCOMPARE(maximo, 99999);
    }

    // Saving writes only what the user changed: NULL columns left alone stay NULL.
    void nulos_data()
    {
        // control is the object name of the widget to act on. accion can also be "indice:N", which
        // chooses entry N of a combo box, or "clic:N", which clicks N pixels from the widget's
        // left edge.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("accion"); // text typed; "\b" erases it all again; "clic" for a box
        QTest::addColumn<QString>("columna");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("texto sin tocar") << "" << "" << "COLONIA" << "<null>";
        // Erasing the text brings the editor back to what it showed for NULL, and the column must
        // not turn into an empty string.
        QTest::newRow("texto escrito y borrado") << "dbtColonia" << "abc\b" << "COLONIA" << "<null>";
        QTest::newRow("texto escrito") << "dbtColonia" << "Centro" << "COLONIA" << "Centro";
        QTest::newRow("texto con valor borrado") << "dbtRFC" << "\b" << "RFC" << "";
        QTest::newRow("memo escrito y borrado") << "dmmObservaciones" << "nota\b" << "OBSERVACIONES" << "<null>";
        QTest::newRow("casilla sin tocar") << "" << "" << "IMPORTADOR" << "<null>";
        QTest::newRow("casilla marcada") << "dchExportador" << "clic" << "EXPORTADOR" << "1";
        QTest::newRow("casilla de persona sin tocar") << "" << "" << "EJECUTIVO_EMAIL_STATUS_3" << "<null>";
        QTest::newRow("número sin tocar") << "" << "" << "NUMERO_TRABAJADORES" << "<null>";
        QTest::newRow("fecha sin tocar") << "" << "" << "FECHA_ACTUALIZACION" << "<null>";
        QTest::newRow("color sin tocar") << "" << "" << "Color" << "<null>";
        QTest::newRow("calificación sin tocar") << "" << "" << "Calificacion" << "<null>";
        QTest::newRow("valor sin tocar") << "" << "" << "RFC" << "ABC010101XYZ";
        // Colours as the bulk colour change stores them: the Windows colour value in decimal.
        QTest::newRow("color rojo") << "dccColor" << "indice:9" << "Color" << "255";
        // Windows colour values keep red in the lowest byte and blue in the third: full red is
        // 255, full blue 255 * 65536 = 16711680.
        QTest::newRow("color azul") << "dccColor" << "indice:12" << "Color" << "16711680";
        QTest::newRow("tres estrellas") << "drcCalificacion" << "clic:50" << "Calificacion" << "3";
    }
    void nulos()
    {
        QFETCH(QString, control);
        QFETCH(QString, accion);
        QFETCH(QString, columna);
        QFETCH(QString, esperado);
        const qint64 id64 = insertar(QStringLiteral("(RAZON_SOCIAL, RAZON_COMERCIAL, RFC) values ('Uno', 'Uno', 'ABC010101XYZ')"));
        ConductorModal conductor;
        conductor.Dialogo(Dialogo, [&](QWidget *d) {
            // Changed in every data row, so there is always something to save. Reading it back
            // with the tested column proves that the save took place and that a NULL was really
            // left alone.
            escribir(d, QStringLiteral("dbtRazonComercial"), QStringLiteral("Uno y medio"));
            // The leading :: reaches the helper template, which the fetched variable of the same
            // name hides. "clic" is compared whole, so "clic:50" does not match here and goes on
            // to the mouse click below.
            if (accion == QLatin1String("clic")) {
                ::control<QCheckBox>(d, control)->click();
            } else if (accion.startsWith(QLatin1String("indice:"))) {
                auto *lista = ::control<QComboBox>(d, control);
                const int i = accion.section(u':', 1).toInt();
                lista->setCurrentIndex(i);
                // QComboBox sends activated only when the user chooses an entry, not on
                // setCurrentIndex, so the signal is emitted by hand to stand for that choice.
                emit lista->activated(i);
            } else if (accion.startsWith(QLatin1String("clic:"))) {
                // The number after the colon is the x position: "clic:50" clicks at (50, 10),
                // which must give three stars.
                QTest::mouseClick(::control<QWidget>(d, control), Qt::LeftButton, {}, QPoint(accion.section(u':', 1).toInt(), 10));
            } else if (!control.isEmpty()) {
                // Searched as a plain QWidget because the data rows name both line edits and a
                // memo.
                QWidget *w = d->findChild<QWidget *>(control);
                w->setFocus();
                // The final "\b" is a marker and is not typed: "abc\b" types abc and then erases
                // everything, "\b" alone just erases what was there.
                const QString texto = accion.endsWith(u'\b') ? accion.chopped(1) : accion;
                if (auto *e = qobject_cast<QLineEdit *>(w); e && accion.endsWith(u'\b'))
                    e->selectAll();
                teclear(w, texto);
                if (accion.endsWith(u'\b')) {
                    // Sent as keys, so the same two lines clear a line edit and a memo.
                    QTest::keySequence(w, QKeySequence::SelectAll);
                    QTest::keyClick(w, Qt::Key_Backspace);
                }
            }
            pulsar(d, QStringLiteral("btnGuardar"));
        });
        qint32 id = qint32(id64);
        QVERIFY(editar(conductor, id));
        // For "color rojo" the row must read "255|Uno y medio".
        QCOMPARE(fila(id64, columna + QStringLiteral(", RAZON_COMERCIAL")),
                 QStringList{esperado + QStringLiteral("|Uno y medio")});
    }

    // A row the database refuses: the box comes after the dialog closed, AID keeps its value.
    void guardarRechazado()
    {
        // The trigger refuses inserts only, so the id of 0 below matters: it makes the save an
        // insert. Both names are filled in so that the dialog's own checks pass and the error
        // comes from the database.
        Fixture::ejecutar(m_base, QStringLiteral("create trigger rechazo before insert on Empresas "
                                                 "begin select raise(abort, 'empresa rechazada'); end"));
        ConductorModal conductor;
        conductor.Dialogo(Dialogo, [](QWidget *d) {
            escribir(d, QStringLiteral("dbtRazonSocial"), QStringLiteral("Uno"));
            escribir(d, QStringLiteral("dbtRazonComercial"), QStringLiteral("Uno"));
            pulsar(d, QStringLiteral("btnGuardar"));
        });
        conductor.Caja(QMessageBox::Ok);
        qint32 id = 0;
        QVERIFY(!editar(conductor, id));
        QCOMPARE(id, 0);
        QCOMPARE(conductor.Cajas().size(), 1);
        QVERIFY(conductor.Cajas().first().contains(Falla + QStringLiteral("\r\n")));
        QVERIFY(conductor.Cajas().first().contains(QStringLiteral("empresa rechazada")));
        QCOMPARE(empresas(), 0);
    }

    // A window id that is no widget of this process (another program's window): the dialog
    // still shows, modal, and the call ends normally.
    void ventanaAjena()
    {
        // Loaded here and not through editar, which always passes the id of m_anfitrion.
        Velora01Biblioteca biblioteca;
        ConductorModal conductor;
        // Starts as a real widget, so a null at the end proves that the step ran and found a
        // dialog without a parent.
        QWidget *padre = &m_anfitrion;
        conductor.Dialogo(Dialogo, [&padre](QWidget *d) {
            padre = d->parentWidget();
            pulsar(d, QStringLiteral("btnCancelar"));
        });
        qint32 id = 0;
        QVERIFY(!biblioteca.EditarEmpresa(quintptr(0x7fff0001), m_base, QString(), id));
        // editar is not used, so cleanup hears nothing of this conductor; a dialog that never came
        // up has to be caught here.
        QVERIFY(conductor.Terminado());
        QCOMPARE(padre, nullptr);
    }

    // The host may load, call and unload the library again and again.
    void cargasRepetidas()
    {
        for (int vez = 0; vez < 4; ++vez) {
            // A new conductor for each round, so its steps and records start empty; editar loads
            // and unloads the library every time.
            ConductorModal conductor;
            conductor.Dialogo(Dialogo, [](QWidget *d) { pulsar(d, QStringLiteral("btnCancelar")); });
            qint32 id = 0;
            QVERIFY(!editar(conductor, id));
            QVERIFY(conductor.Inesperadas().isEmpty());
        }
    }

    // The demonstration host as a process: a host without a QApplication is refused on
    // standard error, load after load, and exits cleanly.
    void anfitrionDemostracion()
    {
        // Needs a process of its own, because this one already has the QApplication that
        // QTEST_MAIN creates.
        QProcess sinApp;
        sinApp.start(QStringLiteral(VELORA01_DEMO),
                     {QStringLiteral("--sin-aplicacion"), QStringLiteral("--veces"), QStringLiteral("3"),
                      QStringLiteral("EditarEmpresa"), m_base, QStringLiteral("0")});
        QVERIFY(sinApp.waitForFinished(30000));
        QCOMPARE(sinApp.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sinApp.exitCode(), 1);
        const QString errores = QString::fromUtf8(sinApp.readAllStandardError());
        // One message for each of the three rounds asked for with --veces, so the refusal must
        // also work after the library has been loaded before.
        QCOMPARE(errores.count(QStringLiteral("QApplication")), 3);
        QVERIFY(QString::fromUtf8(sinApp.readAllStandardOutput()).contains(QStringLiteral("Resultado: falso")));
    }
};

// Creates the QApplication that makes this program a valid host and then runs the private slots as
// tests. The moc file is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TstEditarEmpresa)
#include "tst_editarempresa.moc"
