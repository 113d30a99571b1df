// EditarCampaign and SeleccionarPersonas through a real dlopen of libVelora01.so: this test
// program is the host, and its objects must change only on a positive close.
#include "ConductorModal.h"
#include "Fixtures.h"
#include "Manejo.h"
#include "TempHome.h"
#include "Velora01Biblioteca.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QRadioButton>
#include <QTest>

namespace {

// Beginning of the text in the library's error box. The tests compare it with startsWith, because
// the cause of the failure may follow it.
const QString Falla = QStringLiteral("Ocurrió un problema al editar la empresa");
const QString Campaign = QStringLiteral("frmEditarCampaign");
const QString Personas = QStringLiteral("frmSeleccionarPersonas");

// QAbstractButton is the common base of push buttons, radio buttons and other checkable buttons,
// so this one lookup serves them all through text(), isChecked() and click().
QAbstractButton *boton(QWidget *d, const QString &nombre)
{
    return control<QAbstractButton>(d, nombre);
}
// Switches are numbered from 1, while the bits of a TPersonas byte count from 0: switch n stands
// for bit n - 1, so switch 3 is 0x04.
QAbstractButton *persona(QWidget *d, int n)
{
    return boton(d, QStringLiteral("swiPersona%1").arg(n));
}
QListWidget *lista(QWidget *d)
{
    return control<QListWidget>(d, QStringLiteral("lvwCamapigns"));
}
// Reads only whether "Guardar" can be pressed, without pressing it. The tests call it after each
// step to record how the button follows the name and the persons.
bool guardarActivo(QWidget *d)
{
    return boton(d, QStringLiteral("btnGuardar"))->isEnabled();
}
// fila must be an existing row, since item() returns null for others.
void dobleClic(QListWidget *l, int fila)
{
    l->setCurrentRow(fila);
    // visualItemRect() answers in viewport coordinates, so the double click goes to l->viewport()
    // and not to the list itself, whose frame would shift the point.
    const QRect zona = l->visualItemRect(l->item(fila));
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, zona.center());
}

// How a dialog is closed without confirming.
enum class Cierre { Cancelar, Escape, Ventana };

// Takes one of the three ways out that must all count as "no": the button, the key and the
// window's own close request. Each goes through a different event, so a dialog could handle one
// and miss another.
void cerrarSinConfirmar(QWidget *d, Cierre cierre)
{
    switch (cierre) {
    case Cierre::Cancelar: pulsar(d, QStringLiteral("btnCancelar")); break;
    case Cierre::Escape: QTest::keyClick(d, Qt::Key_Escape); break;
    case Cierre::Ventana: d->close(); break;
    }
}

} // namespace

// Lets Cierre travel in a QVariant as a test data column. The macro has to stand at global scope
// and before the first addColumn<Cierre>, which is why the unnamed namespace is closed above and
// opened again below.
Q_DECLARE_METATYPE(Cierre)

namespace {

// Shared by the _data() functions of both dialogs. Qt Test runs the test once for each row, with
// init() and cleanup() around every run.
void tablaDeCierres()
{
    QTest::addColumn<Cierre>("cierre");
    QTest::newRow("Cancelar") << Cierre::Cancelar;
    QTest::newRow("Escape") << Cierre::Escape;
    QTest::newRow("cuadro de cierre") << Cierre::Ventana;
}

} // namespace

// Each test first gives a ConductorModal its steps, then makes the library call, which blocks
// while the dialog is open and the steps run. The steps only copy what they see into locals
// captured by reference. The checks come after the call, because a failing QVERIFY inside a lambda
// would merely return from the lambda and leave the dialog open. Qt Test uses one object for all
// the tests, so init() and cleanup() must renew whatever a test changes in the members.
class TstPersonasCampaign : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    QMainWindow m_anfitrion;
    QStringList m_problemas; // of the modal windows, checked after every test

    // The blank and the accented letters are deliberate test input: the path has to pass through
    // the library call unharmed. The closing slash lets file names be appended directly.
    QString carpeta() const { return m_home->path() + QStringLiteral("/campañas del anfitrión/"); }

    // datos goes in and out: Nombre() holds the folder before the call and the campaign's name
    // after a positive close.
    bool campaign(ConductorModal &conductor, TDatosCampaign &datos)
    {
        Velora01Biblioteca biblioteca;
        const bool resultado = biblioteca.EditarCampaign(m_anfitrion.winId(), datos);
        // Collected before returning, so that a failing QVERIFY around this call, which leaves the
        // test at once, cannot lose the problems. cleanup() reports them.
        m_problemas << conductor.Problemas();
        return resultado;
    }
    // elegidas is both the set the dialog opens with and the place for the result. The return
    // value alone tells whether it was confirmed.
    bool personas(ConductorModal &conductor, qint32 maximos, TPersonaSeleccionados &elegidas)
    {
        Velora01Biblioteca biblioteca;
        const bool resultado = biblioteca.SeleccionarPersonas(m_anfitrion.winId(), maximos, elegidas);
        m_problemas << conductor.Problemas();
        return resultado;
    }
    void tresCampaigns() const
    {
        // Only the three .cam files should be listed; notas.txt has another extension. The names
        // are UTF-8 literals, so they need fromUtf8 for the ñ in "Otoño".
        for (const char *nombre : {"Otoño.cam", "Clientes nuevos.cam", "Aviso 3.cam", "notas.txt"})
            Fixtures::writeFile(carpeta() + QString::fromUtf8(nombre), "x");
        // A folder whose name ends in .cam must not be counted as a campaign. With it the total
        // would read 4 instead of 3.
        QDir().mkpath(carpeta() + QStringLiteral("sub.cam"));
    }

private slots:
    void init()
    {
        // A new home for each test and each data row, so files left by one cannot show up in the
        // next. It must exist before carpeta() is used.
        m_home = std::make_unique<TempHome>();
        QDir().mkpath(carpeta());
        m_anfitrion.show();
    }
    void cleanup()
    {
        // Done before the check, since QVERIFY2 returns on failure and would skip whatever
        // follows.
        m_home.reset();
        // exchange() empties the member while handing over its contents. Without it, a failure
        // here would leave the old problems in the list and the next test would fail for them as
        // well.
        const QStringList problemas = std::exchange(m_problemas, {});
        QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(u'\n')));
    }

    // No campaign files: only a new name can be given; "Guardar" waits for a name and a person.
    void campaignNueva()
    {
        ConductorModal conductor;
        QString titulo, actuales;
        // Each flag starts at the opposite of the value expected below, so the test also fails if
        // the dialog step never runs.
        bool actualesActivo = true, nuevaElegida = false, enfocado = false;
        QList<bool> guardar;
        conductor.Dialogo(Campaign, [&](QWidget *d) {
            titulo = propia(d->windowTitle());
            actuales = propia(boton(d, QStringLiteral("rbtActuales"))->text());
            actualesActivo = boton(d, QStringLiteral("rbtActuales"))->isEnabled();
            nuevaElegida = boton(d, QStringLiteral("rbtNueva"))->isChecked();
            // Read before anything is typed or clicked, so it shows where the dialog itself put
            // the focus on opening.
            enfocado = QApplication::focusWidget() == control(d, QStringLiteral("txtCampaign"));
            guardar << guardarActivo(d);
            teclear(control(d, QStringLiteral("txtCampaign")), QStringLiteral("Promoción de otoño 2026"));
            guardar << guardarActivo(d);
            persona(d, 3)->click();
            guardar << guardarActivo(d);
            persona(d, 3)->click(); // the last person off disables it again
            guardar << guardarActivo(d);
            persona(d, 1)->click();
            persona(d, 3)->click();
            persona(d, 5)->click(); // beyond the limit of 2: refused
            guardar << guardarActivo(d);
            pulsar(d, QStringLiteral("btnGuardar"));
        });
        TDatosCampaign datos;
        // With the folder empty, the dialog has no campaign to offer and should start on the new
        // name.
        datos.setNombre(carpeta());
        // Set to true so that a library writing false would be noticed. campaignNegativa() covers
        // the other value.
        datos.setEsNueva(true);
        QVERIFY(campaign(conductor, datos));
        QCOMPARE(titulo, QStringLiteral("Editar Campaña"));
        QCOMPARE(actuales, QStringLiteral("Campañas actuales: ninguna"));
        QVERIFY(!actualesActivo);
        QVERIFY(nuevaElegida);
        QVERIFY(enfocado);
        // In order: on opening; name without person; person 3 on; person 3 off; persons 1 and 3 on
        // with 5 refused.
        QCOMPARE(guardar, (QList<bool>{false, false, true, false, true}));
        QCOMPARE(datos.Nombre(), QStringLiteral("Promoción de otoño 2026"));
        // Person 5 is absent: the refused click neither joined the set nor pushed out an earlier
        // choice.
        QCOMPARE(datos.Personas().Personas(), TPersonas({TPersona::ePersona1, TPersona::ePersona3}));
        QVERIFY(datos.EsNueva()); // never touched
    }

    // Three campaign files: their names without ".cam"; a double click confirms only under
    // the rules of "Guardar".
    void campaignExistente()
    {
        tresCampaigns();
        ConductorModal conductor;
        QString actuales;
        QStringList nombres;
        bool ningunaElegida = false, listaInactiva = false, abiertaTrasDobleClic = false;
        conductor.Dialogo(Campaign, [&](QWidget *d) {
            actuales = propia(boton(d, QStringLiteral("rbtActuales"))->text());
            // With files present the user has to choose between list and new name. Until then
            // neither radio button is checked, and both the list and the name box are disabled.
            ningunaElegida = !boton(d, QStringLiteral("rbtActuales"))->isChecked()
                             && !boton(d, QStringLiteral("rbtNueva"))->isChecked();
            listaInactiva = !lista(d)->isEnabled() && !control(d, QStringLiteral("txtCampaign"))->isEnabled();
            for (int i = 0; i < lista(d)->count(); ++i)
                nombres << propia(lista(d)->item(i)->text());
            boton(d, QStringLiteral("rbtActuales"))->click();
            // The row is looked up by name, since the test assumes no order in the list. A missing
            // "Otoño" would give -1.
            const int otono = int(nombres.indexOf(QStringLiteral("Otoño")));
            dobleClic(lista(d), otono); // no person yet: stays open
            abiertaTrasDobleClic = d->isVisible();
            // Only the person was missing: the same double click on the same row now confirms and
            // closes the dialog.
            persona(d, 2)->click();
            dobleClic(lista(d), otono);
        });
        TDatosCampaign datos;
        datos.setNombre(carpeta());
        QVERIFY(campaign(conductor, datos));
        QCOMPARE(actuales, QStringLiteral("Campañas actuales: 3"));
        QVERIFY(ningunaElegida);
        QVERIFY(listaInactiva);
        // Sorted to compare the contents without depending on the order in which the list shows
        // them.
        nombres.sort();
        QCOMPARE(nombres, (QStringList{QStringLiteral("Aviso 3"), QStringLiteral("Clientes nuevos"), QStringLiteral("Otoño")}));
        QVERIFY(abiertaTrasDobleClic);
        QCOMPARE(datos.Nombre(), QStringLiteral("Otoño"));
        QCOMPARE(datos.Personas().Personas(), TPersonas({TPersona::ePersona2}));
    }

    // The name that would be returned must exist: a selection in the list does not count
    // once "Nueva camapaña" is chosen, nor typed text once the list is.
    void campaignGuardarSigueLaEleccion()
    {
        tresCampaigns();
        ConductorModal conductor;
        QList<bool> guardar;
        conductor.Dialogo(Campaign, [&](QWidget *d) {
            // The person stays on for the whole test, so the changes of "Guardar" come from the
            // name side alone.
            persona(d, 1)->click();
            boton(d, QStringLiteral("rbtActuales"))->click();
            lista(d)->setCurrentRow(0);
            guardar << guardarActivo(d);
            boton(d, QStringLiteral("rbtNueva"))->click();
            guardar << guardarActivo(d);
            teclear(control(d, QStringLiteral("txtCampaign")), QStringLiteral("Nueva"));
            // clearSelection() removes the selection but keeps the current row. The last step
            // therefore also shows that "Guardar" needs a selected row and is not content with a
            // current one.
            lista(d)->clearSelection();
            guardar << guardarActivo(d);
            boton(d, QStringLiteral("rbtActuales"))->click();
            guardar << guardarActivo(d);
            pulsar(d, QStringLiteral("btnCancelar"));
        });
        TDatosCampaign datos;
        datos.setNombre(carpeta());
        QVERIFY(!campaign(conductor, datos));
        // In order: list with a row selected; new name still empty; new name typed; list again
        // with nothing selected.
        QCOMPARE(guardar, (QList<bool>{true, false, true, false}));
    }

    // Choosing "Nueva camapaña", by mouse or by arrow key, puts the caret in the name box.
    void campaignNuevaEnfocaElNombre()
    {
        tresCampaigns();
        ConductorModal conductor;
        QList<bool> enNombre;
        conductor.Dialogo(Campaign, [&](QWidget *d) {
            QWidget *nombre = control(d, QStringLiteral("txtCampaign"));
            QAbstractButton *actuales = boton(d, QStringLiteral("rbtActuales"));
            QTest::mouseClick(boton(d, QStringLiteral("rbtNueva")), Qt::LeftButton, {}, QPoint(8, 8)); // on its circle
            // Lets a focus change that was posted rather than made at once arrive before the focus
            // is read. The same holds after the next two inputs.
            QApplication::processEvents();
            enNombre << (QApplication::focusWidget() == nombre);
            // Takes the focus away from the name box again, so that the true after the arrow key
            // cannot be left over from the first click.
            QTest::mouseClick(actuales, Qt::LeftButton, {}, QPoint(8, 8));
            QApplication::processEvents();
            enNombre << (QApplication::focusWidget() == nombre);
            QTest::keyClick(actuales, Qt::Key_Down);
            QApplication::processEvents();
            // The arrow key has to do both things: move the choice to the other radio button and
            // pass the focus on to the name box.
            enNombre << (QApplication::focusWidget() == nombre && boton(d, QStringLiteral("rbtNueva"))->isChecked());
            pulsar(d, QStringLiteral("btnCancelar"));
        });
        TDatosCampaign datos;
        datos.setNombre(carpeta());
        QVERIFY(!campaign(conductor, datos));
        QCOMPARE(enNombre, (QList<bool>{true, false, true}));
    }

    // A name that is no file name is refused with the box and the dialog stays; accented
    // letters, digits and blanks pass.
    void campaignNombreIncorrecto()
    {
        ConductorModal conductor;
        conductor.Dialogo(Campaign, [](QWidget *d) {
            // Switched on once: the second step meets the same dialog, still open, with person 6
            // unchanged.
            persona(d, 6)->click();
            teclear(control(d, QStringLiteral("txtCampaign")), QStringLiteral("Ventas/Norte"));
            pulsar(d, QStringLiteral("btnGuardar"));
        });
        // The steps are given in the order in which the windows appear: the dialog, the box that
        // refuses the name, then the dialog again.
        conductor.Caja(QMessageBox::Ok);
        conductor.Dialogo(Campaign, [](QWidget *d) {
            QLineEdit *nombre = control(d, QStringLiteral("txtCampaign"));
            // The refused text is still in the box, so it is emptied before the new name is typed.
            nombre->clear();
            teclear(nombre, QStringLiteral("Ventas Norte Año 2"));
            pulsar(d, QStringLiteral("btnGuardar"));
        });
        TDatosCampaign datos;
        datos.setNombre(carpeta());
        QVERIFY(campaign(conductor, datos));
        QCOMPARE(conductor.Cajas().size(), 1);
        // A box is recorded as "title|text". section(u'|', 1) drops the title and keeps everything
        // after the first bar.
        QCOMPARE(conductor.Cajas().first().section(u'|', 1),
                 QStringLiteral("Nombre incorrecto para la campaña, no use caracteres especiales (ej: *?/\\)"));
        QCOMPARE(datos.Nombre(), QStringLiteral("Ventas Norte Año 2"));
    }

    void campaignNegativa_data()
    {
        tablaDeCierres();
    }
    // Every negative close leaves the host's object exactly as it was.
    void campaignNegativa()
    {
        QFETCH(Cierre, cierre);
        tresCampaigns();
        ConductorModal conductor;
        conductor.Dialogo(Campaign, [cierre](QWidget *d) {
            // Fills in a valid name and a person first, so the dialog holds data that it could
            // write if it took the close for a confirmation.
            boton(d, QStringLiteral("rbtNueva"))->click();
            teclear(control(d, QStringLiteral("txtCampaign")), QStringLiteral("Descartada"));
            persona(d, 4)->click();
            cerrarSinConfirmar(d, cierre);
        });
        TDatosCampaign datos;
        datos.setNombre(carpeta());
        // 0x21 is bits 0 and 5, persons 1 and 6, and so differs from the person 4 clicked in the
        // dialog.
        datos.Personas().Assign(TPersonas(0x21));
        // The address is kept to show that the host's object is still the same one after the call,
        // not a replacement with equal contents.
        TPersonaSeleccionados *const objeto = &datos.Personas();
        QVERIFY(!campaign(conductor, datos));
        QCOMPARE(datos.Nombre(), carpeta());
        QCOMPARE(datos.Personas().Personas().toByte(), quint8(0x21));
        QCOMPARE(&datos.Personas(), objeto);
        QVERIFY(!datos.EsNueva());
    }

    // A folder that does not exist ends the call with the library's box; nothing changes.
    void campaignSinCarpeta()
    {
        ConductorModal conductor;
        // No Dialogo step is given: the box is the only window this call should show.
        conductor.Caja(QMessageBox::Ok);
        TDatosCampaign datos;
        const QString ausente = m_home->path() + QStringLiteral("/no existe/");
        datos.setNombre(ausente);
        datos.Personas().Assign(TPersonas(0x03));
        QVERIFY(!campaign(conductor, datos));
        QCOMPARE(conductor.Cajas().size(), 1);
        QVERIFY2(conductor.Cajas().first().section(u'|', 1).startsWith(Falla), qPrintable(conductor.Cajas().first()));
        QCOMPARE(datos.Nombre(), ausente);
        QCOMPARE(datos.Personas().Personas().toByte(), quint8(0x03));
    }

    // Maximos 6: "Todos" turns all on and becomes "Ninguno", and back.
    void personasTodosNinguno()
    {
        ConductorModal conductor;
        QStringList textos;
        bool etiquetaVisible = true;
        conductor.Dialogo(Personas, [&](QWidget *d) {
            QAbstractButton *seleccionar = boton(d, QStringLiteral("btnSeleccionar"));
            etiquetaVisible = control<QLabel>(d, QStringLiteral("lblPersonas"))->isVisible();
            textos << propia(d->windowTitle()) << propia(seleccionar->text());
            seleccionar->click();
            textos << propia(seleccionar->text());
            seleccionar->click();
            textos << propia(seleccionar->text());
            // The second click on the button left all six off, so each click here turns one on.
            for (int n = 1; n <= 6; ++n)
                persona(d, n)->click(); // one by one to six also reads "Ninguno"
            textos << propia(seleccionar->text());
            pulsar(d, QStringLiteral("btnAceptar"));
        });
        TPersonaSeleccionados elegidas;
        QVERIFY(personas(conductor, 6, elegidas));
        QVERIFY(!etiquetaVisible);
        QCOMPARE(textos, (QStringList{QStringLiteral("Seleccionar personas"), QStringLiteral("Todos"), QStringLiteral("Ninguno"),
                                      QStringLiteral("Todos"), QStringLiteral("Ninguno")}));
        // 0x3F is the six lowest bits, one for each switch.
        QCOMPARE(elegidas.Personas().toByte(), quint8(0x3F));
    }

    // The limit holds up to the confirm: the refused switch is off and not returned.
    void personasLimite_data()
    {
        QTest::addColumn<int>("maximos");
        QTest::addColumn<int>("esperado");
        QTest::addColumn<bool>("botonVisible");
        // With a limit of 0 every click is refused, yet "Aceptar" still returns true with an empty
        // set.
        QTest::newRow("0") << 0 << 0x00 << false;
        // Clicks 1 and 2 are taken and 3 to 6 refused, which leaves bits 0 and 1, or 0x03.
        QTest::newRow("2") << 2 << 0x03 << false;
        // A limit above the number of switches refuses nothing: all six come back, 0x3F. The
        // select button is hidden here too.
        QTest::newRow("7") << 7 << 0x3F << false;
    }
    void personasLimite()
    {
        QFETCH(int, maximos);
        QFETCH(int, esperado);
        QFETCH(bool, botonVisible);
        ConductorModal conductor;
        bool visible = true;
        conductor.Dialogo(Personas, [&](QWidget *d) {
            visible = boton(d, QStringLiteral("btnSeleccionar"))->isVisible();
            for (int n = 1; n <= 6; ++n)
                persona(d, n)->click();
            pulsar(d, QStringLiteral("btnAceptar"));
        });
        TPersonaSeleccionados elegidas;
        QVERIFY(personas(conductor, maximos, elegidas));
        QCOMPARE(visible, botonVisible);
        QCOMPARE(elegidas.Personas().toByte(), quint8(esperado));
    }

    // The switches open on the host's set (within the limit, in order), so "Aceptar" without
    // a change gives it back; bits 6 and 7 have no switch and go back as they came.
    void personasAbrenConLasDelAnfitrion_data()
    {
        QTest::addColumn<int>("maximos");
        QTest::addColumn<int>("delAnfitrion");
        QTest::addColumn<int>("encendidas");
        QTest::addColumn<QString>("seleccionar");
        QTest::addColumn<int>("devueltas");
        QTest::newRow("tres de seis") << 6 << 0x15 << 0x15 << "Todos" << 0x15;
        QTest::newRow("todas") << 6 << 0x3F << 0x3F << "Ninguno" << 0x3F;
        // 0x2A is persons 2, 4 and 6. Only the first two fit the limit, so 2 and 4 open switched
        // on, and "Aceptar" returns 0x0A without person 6.
        QTest::newRow("más que el límite") << 2 << 0x2A << 0x0A << "Todos" << 0x0A;
        // 0xC4 is bits 2, 6 and 7. Only bit 2 has a switch, so 0x04 is seen on opening, and the
        // other two are added back on return.
        QTest::newRow("bits sin interruptor") << 6 << 0xC4 << 0x04 << "Todos" << 0xC4;
        QTest::newRow("ninguna") << 2 << 0x00 << 0x00 << "Todos" << 0x00;
    }
    void personasAbrenConLasDelAnfitrion()
    {
        QFETCH(int, maximos);
        QFETCH(int, delAnfitrion);
        QFETCH(int, encendidas);
        QFETCH(QString, seleccionar);
        QFETCH(int, devueltas);
        ConductorModal conductor;
        // -1 is no possible mask, so a dialog step that never ran cannot pass for "none switched
        // on".
        int abiertas = -1;
        QString texto;
        conductor.Dialogo(Personas, [&](QWidget *d) {
            abiertas = 0;
            // Rebuilds the mask from the switches: with 1, 3 and 5 on it gives 1 + 4 + 16 = 0x15.
            for (int n = 1; n <= 6; ++n)
                abiertas |= persona(d, n)->isChecked() ? 1 << (n - 1) : 0;
            texto = propia(boton(d, QStringLiteral("btnSeleccionar"))->text());
            pulsar(d, QStringLiteral("btnAceptar"));
        });
        TPersonaSeleccionados elegidas;
        elegidas.Assign(TPersonas(quint8(delAnfitrion)));
        QVERIFY(personas(conductor, maximos, elegidas));
        QCOMPARE(abiertas, encendidas);
        QCOMPARE(texto, seleccionar);
        QCOMPARE(elegidas.Personas().toByte(), quint8(devueltas));
    }

    void personasNegativa_data()
    {
        tablaDeCierres();
    }
    void personasNegativa()
    {
        QFETCH(Cierre, cierre);
        ConductorModal conductor;
        conductor.Dialogo(Personas, [cierre](QWidget *d) {
            // Changes the set, so a dialog that wrote it back despite the negative close would
            // return 0xC5 instead of 0xC4.
            persona(d, 1)->click();
            cerrarSinConfirmar(d, cierre);
        });
        TPersonaSeleccionados elegidas;
        elegidas.Assign(TPersonas(0xC4)); // bits 6 and 7 too: carried unchanged
        QVERIFY(!personas(conductor, 6, elegidas));
        QCOMPARE(elegidas.Personas().toByte(), quint8(0xC4));
    }
};

// Creates the QApplication before the test object. That order matters, because m_anfitrion is a
// widget and a member. The .moc include after it is needed because the Q_OBJECT class is declared
// in a .cpp file.
QTEST_MAIN(TstPersonasCampaign)
#include "tst_personascampaign.moc"
