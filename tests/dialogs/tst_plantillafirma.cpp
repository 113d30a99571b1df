// EditarPlantilla and EditarFirma through a real dlopen of libVelora01.so: this test program
// is the host.
#include "ConductorModal.h"
#include "Fixtures.h"
#include "Manejo.h"
#include "TempHome.h"
#include "Velora01Biblioteca.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QFocusEvent>
#include <QMainWindow>
#include <QTest>
#include <QTextEdit>

namespace {

// Only the beginning of the error box's text. What follows it names the cause, such as "no es
// válido" for a refused name.
const QString Falla = QStringLiteral("Ocurrió un problema al editar la empresa");
const QString Plantilla = QStringLiteral("frmEditarPlantilla");
const QString Firma = QStringLiteral("frmEditarFirma");

// The editor is found by its object name, "red", inside either dialog, so the template and
// signature tests share this and teclearDocumento().
QTextEdit *documento(QWidget *dialogo)
{
    return control<QTextEdit>(dialogo, QStringLiteral("red"));
}

// Enters the document area, as a click would, and types.
void teclearDocumento(QWidget *dialogo, const QString &texto)
{
    QTextEdit *red = documento(dialogo);
    red->setFocus();
    // setFocus() brings no focus event while the window is inactive or when the editor already has
    // the focus. Sending one directly makes the dialog's reaction to entering the document run
    // every time.
    QFocusEvent entrada(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(red, &entrada);
    // Typing goes on at the end of the text. Two calls with "Texto" and " más" therefore give
    // "Texto más".
    red->moveCursor(QTextCursor::End);
    teclear(red, texto);
}

// A file that cannot be opened gives an empty string, just like an empty file. Tests that need to
// know whether a file exists ask QFileInfo instead.
QString leer(const QString &archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// As the calls block until their dialog closes, each test lists the expected windows beforehand:
// Dialogo for a dialog and Caja for a message box with its answer, in order of appearance. The
// result does not tell whether anything was saved: closing with "No" or "Cancelar" also returns
// true, and false comes back in the tests where the name is refused or the file cannot be read.
// What was saved is therefore checked on disk, after the call.
class TstPlantillaFirma : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    QMainWindow m_anfitrion;
    QStringList m_problemas; // of the modal windows, checked after every test

    // Joined without a separator, so dataFolder() has to end in a slash; the same goes for
    // firmas().
    QString plantillas() const { return m_home->dataFolder() + QStringLiteral("Plantillas/"); }
    QString firmas() const { return m_home->dataFolder() + QStringLiteral("Firmas/"); }
    // Every file below the home.
    QStringList archivos() const
    {
        QStringList lista;
        // Hidden files are included, so a stray dot file would be noticed too. Folders are not
        // listed.
        QDirIterator it(m_home->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            lista << it.next();
        // QDirIterator promises no order. Sorting makes a list taken before a call comparable with
        // one taken after it.
        lista.sort();
        return lista;
    }

    // Keeps the conductor's problems until cleanup(), where they fail the test even if its own
    // checks passed.
    void revisar(const ConductorModal &conductor)
    {
        m_problemas << conductor.Problemas();
    }

    bool plantilla(ConductorModal &conductor, const QString &nombre)
    {
        Velora01Biblioteca biblioteca;
        // A copy to compare with after the call: the host's string is passed by reference and must
        // come back unchanged. A difference is noted as a problem, so the caller still receives
        // the call's result.
        const QString pasado = nombre;
        const bool resultado = biblioteca.EditarPlantilla(m_anfitrion.winId(), nombre);
        if (nombre != pasado)
            m_problemas << QStringLiteral("el nombre del anfitrión cambió");
        revisar(conductor);
        return resultado;
    }
    bool firma(ConductorModal &conductor, const QString &nombre)
    {
        Velora01Biblioteca biblioteca;
        const bool resultado = biblioteca.EditarFirma(m_anfitrion.winId(), nombre);
        revisar(conductor);
        return resultado;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        // Only the data folder is made here. Tests for new files do not create the Plantillas or
        // Firmas folder themselves.
        QDir().mkpath(m_home->dataFolder());
        m_anfitrion.show();
    }
    void cleanup()
    {
        m_home.reset();
        // Takes the list and leaves the member empty, because the same object runs the next test
        // and QVERIFY2 returns at once on failure.
        const QStringList problemas = std::exchange(m_problemas, {});
        QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(u'\n')));
    }

    // An empty name opens a new template. Typing adds an asterisk to the title, closing then asks,
    // and "Yes" saves it as "Nueva plantilla.html".
    void plantillaNueva()
    {
        ConductorModal conductor;
        QString titulo, tituloEscrito;
        bool vacio = false, imagenVisible = true;
        conductor.Dialogo(Plantilla, [&](QWidget *d) {
            titulo = propia(d->windowTitle());
            vacio = documento(d)->toPlainText().trimmed().isEmpty();
            // findChild() also finds hidden widgets, so the picture button exists in this dialog
            // but is not shown.
            imagenVisible = d->findChild<QWidget *>(QStringLiteral("btnImagen"))->isVisible();
            teclearDocumento(d, QStringLiteral("Hola [NOMBRE]"));
            tituloEscrito = propia(d->windowTitle());
            d->close();
        });
        conductor.Caja(QMessageBox::Yes);
        QVERIFY(plantilla(conductor, QString()));
        QCOMPARE(titulo, QStringLiteral("Editar plantilla: Nueva plantilla"));
        QVERIFY(vacio);
        QVERIFY(!imagenVisible);
        QCOMPARE(tituloEscrito, QStringLiteral("Editar plantilla: Nueva plantilla*"));
        // Compares the whole list, so a second question would fail the test as much as a wrong
        // text.
        QCOMPARE(conductor.Cajas(), QStringList{QStringLiteral("Editar plantilla|¿Guardar los cambios en la plantilla?")});
        QVERIFY(leer(plantillas() + QStringLiteral("Nueva plantilla.html")).contains(QStringLiteral("Hola [NOMBRE]")));
    }

    // The host passes the name without folder or extension: "Ofertas" opens
    // Plantillas/Ofertas.html. Loading it must not count as a change, or closing would ask whether
    // to save.
    void plantillaExistente()
    {
        Fixtures::writeFile(plantillas() + QStringLiteral("Ofertas.html"),
                            "<!DOCTYPE html><html><body><p>Precios de temporada</p></body></html>");
        ConductorModal conductor;
        QString titulo, texto;
        conductor.Dialogo(Plantilla, [&](QWidget *d) {
            titulo = propia(d->windowTitle());
            texto = documento(d)->toPlainText();
            d->close(); // unchanged: no question
        });
        QVERIFY(plantilla(conductor, QStringLiteral("Ofertas")));
        QCOMPARE(titulo, QStringLiteral("Editar plantilla: Ofertas"));
        QVERIFY(texto.contains(QStringLiteral("Precios de temporada")));
        QVERIFY(conductor.Cajas().isEmpty());
    }

    // "Cancelar" at the question keeps the window and its text; "No" then closes unsaved.
    void plantillaCancelarYNo()
    {
        ConductorModal conductor;
        QString texto;
        conductor.Dialogo(Plantilla, [](QWidget *d) {
            teclearDocumento(d, QStringLiteral("Borrador"));
            // Escape leads to the same question as closing the window, and does not discard the
            // text directly.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        conductor.Caja(QMessageBox::Cancel);
        // The same dialog again, not a new one: the text typed in the first step has to be there
        // still.
        conductor.Dialogo(Plantilla, [&](QWidget *d) {
            texto = documento(d)->toPlainText();
            d->close();
        });
        conductor.Caja(QMessageBox::No);
        QVERIFY(plantilla(conductor, QStringLiteral("Sin archivo")));
        QVERIFY(texto.contains(QStringLiteral("Borrador")));
        // One question for each attempt to close: the first answered "Cancel", the second "No".
        QCOMPARE(conductor.Cajas().size(), 2);
        QVERIFY(!QFileInfo::exists(plantillas() + QStringLiteral("Sin archivo.html")));
    }

    // A name without a file is no error: the dialog opens under that name, and the file is created
    // on saving.
    void plantillaSinArchivoSeCrea()
    {
        ConductorModal conductor;
        QString titulo;
        conductor.Dialogo(Plantilla, [&](QWidget *d) {
            titulo = propia(d->windowTitle());
            teclearDocumento(d, QStringLiteral("Texto"));
            teclearDocumento(d, QStringLiteral(" más"));
            // Joins the titles before and after typing into one string, so a single comparison
            // covers both. The asterisk appears once, although text was entered twice.
            titulo += u'|' + propia(d->windowTitle());
            d->close();
        });
        conductor.Caja(QMessageBox::Yes);
        QVERIFY(plantilla(conductor, QStringLiteral("Bienvenida")));
        QCOMPARE(titulo, QStringLiteral("Editar plantilla: Bienvenida|Editar plantilla: Bienvenida*"));
        QVERIFY(leer(plantillas() + QStringLiteral("Bienvenida.html")).contains(QStringLiteral("Texto más")));
    }

    // A file opened through "Abrir plantilla" renames the dialog; saving at closing then goes
    // to the templates folder under that name.
    void plantillaAbrirOtra()
    {
        // Lies outside the templates folder, so the original and the copy saved later are two
        // different files.
        const QString otra = m_home->path() + QStringLiteral("/otra carpeta/Promoción.html");
        Fixtures::writeFile(otra, "<html><body><p>Promoción de verano</p></body></html>");
        ConductorModal conductor;
        QString titulo, texto;
        conductor.Dialogo(Plantilla, [](QWidget *d) { d->findChild<QAbstractButton *>(QStringLiteral("btnAbrirPlantilla"))->click(); });
        conductor.Dialogo(QStringLiteral("fodAbrirPlantilla"), [&otra](QWidget *w) {
            // The cast and the "fileNameEdit" lookup work only with Qt's own file dialog. A native
            // one has no such child widgets.
            auto *archivo = qobject_cast<QFileDialog *>(w);
            // Typed into the name box, as the user would: the folder view loads in the background.
            control(archivo, QStringLiteral("fileNameEdit"))->setText(otra);
            // accept() is protected in QFileDialog but public in QDialog, hence the cast to the
            // base. As it is virtual, QFileDialog's own version still runs and reads the name box.
            static_cast<QDialog *>(archivo)->accept();
        });
        conductor.Dialogo(Plantilla, [&](QWidget *d) {
            titulo = propia(d->windowTitle());
            texto = documento(d)->toPlainText();
            teclearDocumento(d, QStringLiteral(" y otoño"));
            d->close();
        });
        conductor.Caja(QMessageBox::Yes);
        QVERIFY(plantilla(conductor, QString()));
        QCOMPARE(titulo, QStringLiteral("Editar plantilla: Promoción"));
        QVERIFY(texto.contains(QStringLiteral("Promoción de verano")));
        QVERIFY(leer(plantillas() + QStringLiteral("Promoción.html")).contains(QStringLiteral("y otoño")));
        // The opened file keeps its old contents. The changed text is only in the copy below the
        // templates folder.
        QVERIFY(!leer(otra).contains(QStringLiteral("otoño")));
    }

    // The window reopens where and as large as it was closed.
    void plantillaPosicion()
    {
        // Two separate calls, each with its own conductor. The first moves and sizes the window;
        // the second only reads where it opens.
        QRect cerrada, abierta;
        {
            ConductorModal conductor;
            conductor.Dialogo(Plantilla, [&](QWidget *d) {
                d->setGeometry(40, 50, 700, 480);
                cerrada = d->geometry();
                d->close();
            });
            QVERIFY(plantilla(conductor, QString()));
        }
        // The geometry is kept in this file between the two calls. The dialog was closed without
        // changes, so it is stored even when no template is saved.
        QVERIFY(QFileInfo::exists(m_home->dataFolder() + QStringLiteral("Plantilla.dat")));
        ConductorModal conductor;
        conductor.Dialogo(Plantilla, [&](QWidget *d) {
            abierta = d->geometry();
            d->close();
        });
        QVERIFY(plantilla(conductor, QString()));
        // Size and position are compared apart, so a failure tells which of the two was not
        // restored.
        QCOMPARE(abierta.size(), cerrada.size());
        QCOMPARE(abierta.topLeft(), cerrada.topLeft());
    }

    // A name that would leave its folder is refused before anything is shown or written.
    void nombreDelAnfitrion_data()
    {
        QTest::addColumn<bool>("esFirma");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("plantilla con ..") << false << "../fuera";
        QTest::newRow("plantilla con /") << false << "sub/dentro";
        // A hex escape takes in every hex digit that follows it. The z ends it after \x01; a
        // letter such as b would become part of the number.
        QTest::newRow("plantilla con control") << false << QStringLiteral("a\x01z");
        // This row has no slash at all, so looking for separators alone would not catch it.
        QTest::newRow("plantilla ..") << false << "..";
        QTest::newRow("firma con ..") << true << "../../fuera";
        // The C++ literal stands for a\b. A backslash is an ordinary character in Linux file
        // names, but it is refused here as well.
        QTest::newRow("firma con \\") << true << "a\\b";
        QTest::newRow("firma con salto") << true << "uno\ndos";
    }
    void nombreDelAnfitrion()
    {
        QFETCH(bool, esFirma);
        QFETCH(QString, nombre);
        // The list is taken before the call and compared at the end, so any file written below the
        // home would show, under whatever name.
        const QStringList antes = archivos();
        ConductorModal conductor;
        conductor.Caja(QMessageBox::Ok);
        // Only one of the two calls is made, depending on the row. No Dialogo step is given, as
        // the editor should not open.
        QVERIFY(!(esFirma ? firma(conductor, nombre) : plantilla(conductor, nombre)));
        QCOMPARE(conductor.Cajas().size(), 1);
        const QString caja = conductor.Cajas().first();
        QVERIFY2(caja.section(u'|', 1).startsWith(Falla), qPrintable(caja));
        QVERIFY2(caja.contains(QStringLiteral("no es válido")), qPrintable(caja));
        QCOMPARE(archivos(), antes);
    }

    // A file that cannot be read ends the call with the box and false.
    void archivoIlegible_data()
    {
        QTest::addColumn<bool>("esFirma");
        QTest::newRow("plantilla") << false;
        QTest::newRow("firma") << true;
    }
    void archivoIlegible()
    {
        QFETCH(bool, esFirma);
        // The name exists but cannot be read as a file. Unlike removing read permission, this also
        // fails for a user with full rights.
        QDir().mkpath((esFirma ? firmas() : plantillas()) + QStringLiteral("Rota.html")); // a folder, no file
        ConductorModal conductor;
        conductor.Caja(QMessageBox::Ok);
        QVERIFY(!(esFirma ? firma(conductor, QStringLiteral("Rota")) : plantilla(conductor, QStringLiteral("Rota"))));
        QCOMPARE(conductor.Cajas().size(), 1);
        QVERIFY2(conductor.Cajas().first().section(u'|', 1).startsWith(Falla), qPrintable(conductor.Cajas().first()));
        // The editor never opened, so there is no window geometry to store either.
        QVERIFY(!QFileInfo::exists(m_home->dataFolder() + QStringLiteral("Plantilla.dat")));
    }

    // Three attempts in the same dialog. Without name and text it asks for the name, so the name
    // is checked first; with a name only it reports the empty signature; with both it saves and
    // closes.
    void firmaNueva()
    {
        ConductorModal conductor;
        QString sugerencia, texto;
        QStringList ocultos;
        conductor.Dialogo(Firma, [&](QWidget *d) {
            auto *nombre = control(d, QStringLiteral("txtFirma"));
            sugerencia = propia(nombre->placeholderText());
            texto = nombre->text();
            // Controls that belong to templates or to choosing a signature, which should be hidden
            // here. The hidden ones are collected by name.
            for (const char *c : {"btnAbrirPlantilla", "btnGuardarPlantilla", "btnLOG", "btnHTML", "cmbFirmas", "cmbCampos"}) {
                if (!d->findChild<QWidget *>(QLatin1String(c))->isVisible())
                    ocultos << QLatin1String(c);
            }
            if (!documento(d)->isVisible())
                ocultos << QStringLiteral("el documento");
            // Pictures are inserted into signatures only.
            if (!d->findChild<QWidget *>(QStringLiteral("btnImagen"))->isVisible())
                ocultos << QStringLiteral("btnImagen");
            pulsar(d, QStringLiteral("btnAceptar"));
        });
        conductor.Caja(QMessageBox::Ok);
        conductor.Dialogo(Firma, [](QWidget *d) {
            teclear(control(d, QStringLiteral("txtFirma")), QStringLiteral("Ventas"));
            pulsar(d, QStringLiteral("btnAceptar"));
        });
        conductor.Caja(QMessageBox::Ok);
        conductor.Dialogo(Firma, [](QWidget *d) {
            teclearDocumento(d, QStringLiteral("Saludos, Ventas"));
            pulsar(d, QStringLiteral("btnAceptar"));
        });
        QVERIFY(firma(conductor, QString()));
        QCOMPARE(sugerencia, QStringLiteral("Nombhre de la firma"));
        QCOMPARE(texto, QString());
        // The six controls of the loop. The document and the picture button must be visible, or
        // each would add another entry.
        QCOMPARE(ocultos.size(), 6);
        QCOMPARE(conductor.Cajas().size(), 2);
        QCOMPARE(conductor.Cajas().at(0).section(u'|', 1), QStringLiteral("Indique el nombre de la firma"));
        QCOMPARE(conductor.Cajas().at(1).section(u'|', 1), QStringLiteral("La firma no puede estar vacia"));
        // The name typed in the second attempt and the text from the third meet in the saved file,
        // so the refusals lost nothing.
        QVERIFY(leer(firmas() + QStringLiteral("Ventas.html")).contains(QStringLiteral("Saludos, Ventas")));
    }

    // Renaming saves a new file and leaves the old one; "Cancelar" writes nothing.
    void firmaExistente()
    {
        Fixtures::writeFile(firmas() + QStringLiteral("Juan.html"), "<html><body><p>Juan Pérez</p></body></html>");
        {
            // The block ends the first conductor with its steps before a second one is set up for
            // the next call.
            ConductorModal conductor;
            conductor.Dialogo(Firma, [](QWidget *d) {
                teclearDocumento(d, QStringLiteral(" cambio"));
                pulsar(d, QStringLiteral("btnCancelar"));
            });
            QVERIFY(firma(conductor, QStringLiteral("Juan")));
        }
        // Compared whole and not with contains(): even a rewrite of the same text by the editor
        // would alter the HTML.
        QCOMPARE(leer(firmas() + QStringLiteral("Juan.html")), QStringLiteral("<html><body><p>Juan Pérez</p></body></html>"));
        ConductorModal conductor;
        QString nombre, texto;
        conductor.Dialogo(Firma, [&](QWidget *d) {
            auto *caja = control(d, QStringLiteral("txtFirma"));
            nombre = caja->text();
            texto = documento(d)->toPlainText();
            // Selected so that typing replaces the old name. Otherwise the new text would be added
            // to "Juan".
            caja->selectAll();
            teclear(caja, QStringLiteral("Juan 2"));
            pulsar(d, QStringLiteral("btnAceptar"));
        });
        QVERIFY(firma(conductor, QStringLiteral("Juan")));
        QCOMPARE(nombre, QStringLiteral("Juan"));
        QVERIFY(texto.contains(QStringLiteral("Juan Pérez")));
        QVERIFY(QFileInfo::exists(firmas() + QStringLiteral("Juan.html")));
        // The text was not touched in this call, so the new file must have received the contents
        // loaded from the old one.
        QVERIFY(leer(firmas() + QStringLiteral("Juan 2.html")).contains(QStringLiteral("Juan Pérez")));
    }

    // A save that fails shows its error in the editor's status bar and the dialog stays open.
    void firmaNoSeGuarda()
    {
        QDir().mkpath(firmas() + QStringLiteral("Ocupada.html")); // a folder where the file would go
        ConductorModal conductor;
        QString estado;
        conductor.Dialogo(Firma, [&estado](QWidget *d) {
            teclear(control(d, QStringLiteral("txtFirma")), QStringLiteral("Ocupada"));
            teclearDocumento(d, QStringLiteral("Texto"));
            pulsar(d, QStringLiteral("btnAceptar"));
            // Read while the dialog is still open, right after the failed save, and before
            // "Cancelar" ends the call.
            estado = propia(control<QLabel>(d, QStringLiteral("sbHTMLPanel1"))->text());
            pulsar(d, QStringLiteral("btnCancelar"));
        });
        // True although nothing was saved: the error was shown inside the dialog, and the user
        // then cancelled.
        QVERIFY(firma(conductor, QString()));
        // The status text has to name the file concerned; its exact wording is left open.
        QVERIFY2(estado.contains(QStringLiteral("Ocupada.html")), qPrintable(estado));
        QVERIFY(QFileInfo(firmas() + QStringLiteral("Ocupada.html")).isDir());
    }

    // A typed name that would leave the folder is refused and the dialog stays open.
    void firmaNombreEscrito_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::newRow("..") << "../fuera";
        QTest::newRow("/") << "a/b";
        QTest::newRow("solo ..") << "..";
    }
    void firmaNombreEscrito()
    {
        QFETCH(QString, nombre);
        const QStringList antes = archivos();
        ConductorModal conductor;
        bool sigueAbierto = false;
        conductor.Dialogo(Firma, [&nombre](QWidget *d) {
            // The document is filled in first, so the refusal can only be about the name and not
            // about an empty signature.
            teclearDocumento(d, QStringLiteral("Texto"));
            teclear(control(d, QStringLiteral("txtFirma")), nombre);
            pulsar(d, QStringLiteral("btnAceptar"));
        });
        // After the box the same dialog is expected again, which is where sigueAbierto is read.
        conductor.Caja(QMessageBox::Ok);
        conductor.Dialogo(Firma, [&sigueAbierto](QWidget *d) {
            sigueAbierto = d->isVisible();
            pulsar(d, QStringLiteral("btnCancelar"));
        });
        // Unlike a bad name from the host, which gives false, a bad name typed by the user is
        // settled inside the dialog, and the call ends normally.
        QVERIFY(firma(conductor, QString()));
        QVERIFY(sigueAbierto);
        QCOMPARE(conductor.Cajas().size(), 1);
        QVERIFY2(conductor.Cajas().first().contains(QStringLiteral("no es válido")), qPrintable(conductor.Cajas().first()));
        QCOMPARE(archivos(), antes);
    }
};

// The .moc include below has to follow the class, since the generated code defines the members
// that Q_OBJECT declares in it.
QTEST_MAIN(TstPlantillaFirma)
#include "tst_plantillafirma.moc"
