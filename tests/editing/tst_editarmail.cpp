// The campaign message window, its recipient frames and the address dialog, offscreen.
#include "MensajePrueba.h"
#include "VeloraFixture.h"

#include "uEditarCorreo.h"

#include "mime/MessageBuilder.h"
#include "uFuncionesXE.h"

#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace EditorPrueba;
using namespace MensajePrueba;

namespace {

// Members are built in the order declared: the temporary home and the message capture exist before
// the module starts and outlive it. Moving dm above them would let it start without either.
struct Entorno
{
    explicit Entorno(const Fixture::Datos &datos = {})
    {
        // The campaigns folder has to exist before the fixture puts its .cam files there.
        QDir().mkpath(dm.RutaCampaigns());
        hecho = Fixture::crear(dm, datos);
        InstalarVentanasCampaign(dm);
        cajas.clear(); // the module's own notices at start
    }
    TempHome home;
    MessageCapture cajas;
    ConAvisos<Fixture::Modulo> dm;
    Fixture::Resultado hecho;
};

// The attachment label's text for `n` files of `total` bytes.
QString etiqueta(int n, qint64 total)
{
    // The plural text is filled in two steps. With n = 2, arg(n) replaces %1 and leaves "2
    // adjuntos usando %2 de %3"; the later call then fills the two lowest markers left, which are
    // %2 and %3 here and %1 and %2 in the singular.
    const QString formato = n == 1 ? QStringLiteral("un adjunto usando %1 de %2 en esta camapaña")
                                   : QStringLiteral("%1 adjuntos usando %2 de %3 en esta camapaña").arg(n);
    return formato.arg(FormatoBytes(total), FormatoBytes(3 * 1024 * 1024));
}

// Gives an empty text when no box was shown, so a comparison fails with a readable difference
// instead of calling last() on an empty list.
QString texto(const MessageCapture &cajas)
{
    return cajas.count() ? cajas.last().text : QString();
}

QLabel *lblAdjuntos(const TfrmEditarMail &v)
{
    return v.findChild<QLabel *>(QStringLiteral("lblAdjuntos"));
}

} // namespace

// The tests drive the window through its child widgets' object names, so renaming one of those
// widgets makes findChild return null here. Results are checked twice where it matters: in the
// window, and in the .cam file read back by SQL or by a second TCampaign.
class TestEditarMail : public QObject
{
    Q_OBJECT

private slots:
    void nuevaCampaignGuardada()
    {
        Entorno e;
        QTemporaryDir trabajo;
        // Allocated on the heap because this window deletes itself after closing; on the stack it
        // would be destroyed twice. The QPointer turns null when that happens, which is what the
        // test waits for.
        auto *v = new TfrmEditarMail(&e.dm);
        QPointer<TfrmEditarMail> vigilada(v);
        // 0x85 is 1000 0101 in binary: bits 0 and 2 are the two persons, bit 7 is the extra one.
        // The whole value must reach the file, hence the 133 (128 + 4 + 1) expected in Ejecutivos
        // below.
        v->setPersonas(TPersonas(0x85)); // persons 1 and 3, and bit 7 written elsewhere
        v->Mostrar();
        QVERIFY(QTest::qWaitForWindowExposed(v));
        QVERIFY(!v->findChild<QWidget *>(QStringLiteral("fraPersonas"))); // the caller's to choose
        componer(*v, trabajo.path(), QStringLiteral("Promoción de otoño"));
        QCOMPARE(v->windowTitle(), QStringLiteral("Editar mensaje para la campaña <Promoción de otoño>"));
        // Read before the click, since the window and its campaign may be gone once the save
        // succeeds. The uid also names the body file and the picture folder checked further down.
        const QString uid = v->Campaign()->UIDTexto();
        v->findChild<QPushButton *>(QStringLiteral("btnEnviar"))->click();
        QVERIFY2(e.cajas.count() == 0, qPrintable(texto(e.cajas))); // no error, no close question
        QCOMPARE(e.dm.avisos, QStringList{QStringLiteral("Promoción de otoño|La campaña esta lista para ser enviada")});
        // The deletion happens later, from the event loop, so the check is retried while events
        // are processed.
        QTRY_VERIFY(vigilada.isNull()); // closed and freed itself

        const QString cam = e.dm.RutaCampaigns() + QStringLiteral("Promoción de otoño.cam");
        // The name and the subject are equal because a new campaign takes its name from the
        // subject.
        QCOMPARE(Fixture::filas(cam, QStringLiteral("select UID, Nombre_Campaign, Asunto, Ejecutivos, Status from Campaigns")),
                 QStringList{uid + QStringLiteral("|Promoción de otoño|Promoción de otoño|133|0")});
        // Tipo_Mail is 0 for Para, 1 for CC and 2 for CCO. Sorting by kind and then by address
        // makes the expected list independent of the order of insertion.
        QCOMPARE(Fixture::filas(cam, QStringLiteral("select Tipo_Mail, Nombre, Correo, Razon_Social, Status from Correos "
                                                    "order by Tipo_Mail, Correo")),
                 (QStringList{QStringLiteral("0|Ana López|ana@velora.test|Peñasco S.A.|0"),
                              QStringLiteral("0|Beto Ruiz|beto@velora.test||0"),
                              QStringLiteral("1||copia@velora.test||0"),
                              QStringLiteral("2|Oculto|oculto@velora.test||0")}));
        // A second object loads the file, so the attachments and the body come from disk and not
        // from what the editor held in memory. The marker [NOMBRE] has to be stored as it is, not
        // replaced on saving.
        TCampaign leida(&e.dm, QStringLiteral("Promoción de otoño"));
        leida.Cargar();
        QCOMPARE(leida.Attachments(), (QStringList{trabajo.filePath(QStringLiteral("Catálogo.pdf")),
                                                   trabajo.filePath(QStringLiteral("precios.txt"))}));
        QVERIFY(leida.Body().join(u'\n').contains(QStringLiteral("[NOMBRE]")));

        // The body file and its pictures, beside the campaign file.
        const QString cuerpo = e.dm.RutaCampaigns() + uid + QStringLiteral(".html");
        const QString html = QString::fromUtf8(leer(cuerpo));
        QVERIFY2(html.contains(QStringLiteral("promoción de otoño")), qPrintable(html));
        const QStringList imagenes = QDir(e.dm.RutaCampaigns() + uid + QStringLiteral("_files")).entryList(QDir::Files);
        QCOMPARE(imagenes.size(), 2);
        // The HTML must point at each saved picture by a path relative to its own folder,
        // uid_files/name, so the body file and the picture folder only work while they stay side
        // by side.
        for (const QString &imagen : imagenes)
            QVERIFY2(html.contains(uid + QStringLiteral("_files/") + imagen), qPrintable(imagen));
        const QJsonObject revision = revisar(cuerpo);
        QCOMPARE(revision.value(QStringLiteral("errores")).toArray(), QJsonArray());
        QCOMPARE(revision.value(QStringLiteral("imagenes")).toArray().size(), 2);
    }

    // A save that fails shows its reason in the editor's status bar and leaves the window open.
    void guardadoFallido_data()
    {
        QTest::addColumn<QString>("asunto");
        QTest::addColumn<QString>("otroPara");
        QTest::addColumn<QString>("error");
        // The subject becomes the campaign's file name, and the slash in it is a directory
        // separator, so no such file can be created.
        QTest::newRow("asunto que no es nombre de archivo") << QStringLiteral("Ofertas 1/2") << QString() << QStringLiteral("Ofertas 1/2");
        // The two addresses differ only in letter case: the comparison ignores it, and the message
        // shows the address in lower case.
        QTest::newRow("dirección repetida") << QStringLiteral("Aviso") << QStringLiteral("PARA@velora.test")
                                            << QStringLiteral("La dirección para@velora.test está repetida en la lista Para.");
        QTest::newRow("campaña de otro mensaje") << QStringLiteral("Existente") << QString()
                                                 << QStringLiteral("Ya existe una campaña llamada \"Existente\"");
    }

    void guardadoFallido()
    {
        QFETCH(QString, asunto);
        QFETCH(QString, otroPara);
        QFETCH(QString, error);
        Fixture::Datos datos;
        datos.campaigns << Fixture::Campaign{QStringLiteral("Existente"), 1, 0, 0};
        Entorno e(datos);
        // The bytes of the existing campaign are kept for comparison at the end: a refused save
        // must not touch a file that belongs to another message.
        const QByteArray antes = leer(e.dm.RutaCampaigns() + QStringLiteral("Existente.cam"));
        TfrmEditarMail v(&e.dm);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        // Added through the frame and not through AddPara, which would turn the duplicate away
        // before the save could see it. In the rows where otroPara is empty, the second Agregar is
        // ignored and one recipient remains.
        v.fraPara()->Agregar(QString(), QStringLiteral("para@velora.test"));
        v.fraPara()->Agregar(QString(), otroPara); // the frame itself does not refuse it
        v.findChild<QLineEdit *>(QStringLiteral("txtAsunto"))->setText(asunto);
        red(*v.fraHTMLEditor())->setFocus();
        escribir(*v.fraHTMLEditor(), QStringLiteral("Hola"));
        v.findChild<QPushButton *>(QStringLiteral("btnEnviar"))->click();
        QVERIFY(v.isVisible());
        QVERIFY2(v.fraHTMLEditor()->TextoPanel(1).contains(error), qPrintable(v.fraHTMLEditor()->TextoPanel(1)));
        QVERIFY(e.dm.avisos.isEmpty());
        // No other .cam file may exist after the failure, so a refused save leaves no half-written
        // campaign either.
        QCOMPARE(QDir(e.dm.RutaCampaigns()).entryList({QStringLiteral("*.cam")}, QDir::Files),
                 QStringList{QStringLiteral("Existente.cam")});
        QCOMPARE(leer(e.dm.RutaCampaigns() + QStringLiteral("Existente.cam")), antes);
    }

    void limiteDeAdjuntos()
    {
        Entorno e;
        QTemporaryDir trabajo;
        TfrmEditarMail v(&e.dm);
        QCOMPARE(lblAdjuntos(v)->text(), QStringLiteral("No hay adjuntos en esta campaña"));
        QVERIFY(v.AgregarAdjunto(archivo(trabajo.filePath(QStringLiteral("dos.pdf")), 2 * 1024 * 1024)));
        QCOMPARE(lblAdjuntos(v)->text(), etiqueta(1, 2 * 1024 * 1024));
        // 2 MiB plus 1 MiB is exactly the 3 MiB limit and is accepted, so the bound is inclusive.
        // The single byte tried next is what goes over it.
        QVERIFY(v.AgregarAdjunto(archivo(trabajo.filePath(QStringLiteral("uno.pdf")), 1024 * 1024)));
        QCOMPARE(v.TamanoAdjuntos(), TfrmEditarMail::LimiteAdjuntos);
        QCOMPARE(lblAdjuntos(v)->text(), etiqueta(2, 3 * 1024 * 1024));
        QCOMPARE(e.cajas.count(), 0);

        struct Caso
        {
            QString archivo;
            QString caja;
        };
        // The order of the checks shows in the second case: adding dos.pdf again would also exceed
        // the full quota (3 + 2 MiB), yet the box names the duplicate, so the list is searched
        // before the size is tested.
        const QList<Caso> rechazos = {
            {archivo(trabajo.filePath(QStringLiteral("byte.txt")), 1),
             QStringLiteral("El archivo adjunto excede el tamaño permitido para adjuntos")},
            {trabajo.filePath(QStringLiteral("dos.pdf")), QStringLiteral("El archivo ya esta en la lista de adjuntos")},
            {trabajo.filePath(QStringLiteral("no existe.pdf")),
             QStringLiteral("No se encontro el archivo ") + trabajo.filePath(QStringLiteral("no existe.pdf"))},
        };
        for (const Caso &caso : rechazos) {
            QVERIFY(!v.AgregarAdjunto(caso.archivo));
            QCOMPARE(texto(e.cajas), caso.caja);
            QCOMPARE(e.cajas.last().icon, QMessageBox::Critical);
        }
        // Another letter case is another path.
        QVERIFY(!v.AgregarAdjunto(trabajo.filePath(QStringLiteral("DOS.pdf")))); // no such file here
        QCOMPARE(texto(e.cajas), QStringLiteral("No se encontro el archivo ") + trabajo.filePath(QStringLiteral("DOS.pdf")));

        // A file gone since it was added is reported on a double click.
        auto *lista = v.findChild<QListWidget *>(QStringLiteral("lvwAdjuntos"));
        // uno.pdf was added second, so it is row 1. It stays in the list although the file is
        // gone, because the disk is looked at only when the entry is opened.
        QVERIFY(QFile::remove(trabajo.filePath(QStringLiteral("uno.pdf"))));
        lista->setCurrentRow(1);
        emit lista->itemDoubleClicked(lista->item(1));
        QCOMPARE(texto(e.cajas), QStringLiteral("El archivo %1 ya no se encuentra en %2").arg(lista->item(1)->text(), trabajo.path()));

        // Removing both after the question (answered Yes) brings the first text back.
        e.cajas.setAnswer(MB::IdYes);
        // Row 0 is chosen both times, since the second attachment moves up once the first is
        // removed. The entry whose file no longer exists can be removed like the other.
        for (int i = 0; i < 2; ++i) {
            lista->setCurrentRow(0);
            v.findChild<QAction *>(QStringLiteral("mnAdjuntoQuitar"))->trigger();
            QCOMPARE(texto(e.cajas), QStringLiteral("¿Eliminar el adjuntoseleccionado?"));
            QCOMPARE(e.cajas.last().caption, QStringLiteral("Eliminar dirección"));
        }
        QCOMPARE(lista->count(), 0);
        QCOMPARE(lblAdjuntos(v)->text(), QStringLiteral("No hay adjuntos en esta campaña"));
    }

    // Validar stops at the first thing missing, in the order recipients, subject, content. Each
    // step here supplies one item and expects the complaint about the next.
    void validacion()
    {
        Entorno e;
        TfrmEditarMail v(&e.dm);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        TfraHTMLEditor &marco = *v.fraHTMLEditor();
        // A CC recipient alone does not satisfy the check; at least one Para is required.
        QVERIFY(v.AddCC(QString(), QStringLiteral("copia@velora.test")));
        QVERIFY(!v.Validar());
        QCOMPARE(texto(e.cajas), QStringLiteral("Agregue destinatarios (Para) al mensaje"));
        QVERIFY(v.AddPara(QString(), QStringLiteral("para@velora.test")));
        QVERIFY(!v.Validar());
        QCOMPARE(texto(e.cajas), QStringLiteral("Indique el asunto del mensaje"));
        v.findChild<QLineEdit *>(QStringLiteral("txtAsunto"))->setText(QStringLiteral("Aviso"));
        // Blanks and empty paragraphs are no message.
        red(marco)->setFocus();
        // After this typing Vacio already answers false, because the document holds blanks and
        // paragraphs. Validar still refuses it, so the two are not interchangeable: Validar asks
        // for visible content.
        escribir(marco, QStringLiteral("   \t "));
        enter(marco);
        enter(marco);
        QVERIFY(!marco.Vacio());
        QVERIFY(!v.Validar());
        QCOMPARE(texto(e.cajas), QStringLiteral("Indique el contenido del mensaje"));
        // A picture alone is.
        QTemporaryDir trabajo;
        // Inserted after the blank paragraphs, so the picture is the only thing that turns the
        // same body into a valid one.
        marco.InsertarImagen(imagen(trabajo.filePath(QStringLiteral("a.png")), Qt::red, QSize(8, 8)));
        e.cajas.clear();
        QVERIFY(v.Validar());
        QCOMPARE(e.cajas.count(), 0);
    }

    void cierre()
    {
        Entorno e;
        {
            // The inner block destroys the first window before the second is built, so the
            // untouched case cannot affect the modified one.
            TfrmEditarMail v(&e.dm);
            v.show();
            QVERIFY(QTest::qWaitForWindowExposed(&v));
            QVERIFY(v.close()); // untouched: no question
            QCOMPARE(e.cajas.count(), 0);
        }
        TfrmEditarMail v(&e.dm);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        // This one recipient is enough to mark the message as modified, which is what brings up
        // the question on closing.
        QVERIFY(v.AddPara(QString(), QStringLiteral("para@velora.test")));
        QVERIFY(!v.AddPara(QStringLiteral("Otro"), QStringLiteral("PARA@velora.test"))); // already there
        // No at sign, two of them, and an empty address. AddCC answers false for each and the CC
        // list stays empty, whatever name comes with it.
        for (const QString &mala : {QStringLiteral("sin arroba"), QStringLiteral("Ana <ana@@velora.test>"), QString()})
            QVERIFY2(!v.AddCC(QStringLiteral("Ana"), mala), qPrintable(mala));
        QCOMPARE(v.fraCC()->Count(), 0);
        // With No the close is refused and the window stays usable, so the same window can be
        // closed with Yes afterwards. No is also the default button, so pressing Enter keeps the
        // message.
        e.cajas.setAnswer(MB::IdNo);
        QVERIFY(!v.close());
        QCOMPARE(texto(e.cajas), QStringLiteral("¿El correo ha sido modificado, cerrar de todas maneras?"));
        QCOMPARE(e.cajas.last().defaultButton, int(MB::IdNo));
        e.cajas.setAnswer(MB::IdYes);
        QVERIFY(v.close());
    }

    // A campaign file loaded into the window: rows shown by kind, the header's height, the
    // attachment that is gone reported and dropped.
    void cargada()
    {
        struct Caso
        {
            int cc;
            int cco;
            int alto;
        };
        // The header is 66 high with neither copy row and grows by 42 for each one shown: 66 + 42
        // = 108 with CC or CCO, 66 + 84 = 150 with both. The number of addresses does not matter,
        // as the case with two CCO shows.
        const QList<Caso> casos = {{1, 0, 108}, {0, 2, 108}, {1, 1, 150}, {0, 0, 66}};
        Fixture::Datos datos;
        for (int i = 0; i < casos.size(); ++i)
            datos.campaigns << Fixture::Campaign{QStringLiteral("C%1").arg(i), 2, casos.at(i).cc, casos.at(i).cco};
        Entorno e(datos);
        // Removed once, before the loop; the campaigns all refer to this file, so each window
        // reports it as missing.
        QVERIFY(QFile::remove(e.hecho.adjunto));
        for (int i = 0; i < casos.size(); ++i) {
            const QString nombre = datos.campaigns.at(i).nombre;
            e.cajas.clear();
            TfrmEditarMail v(&e.dm);
            // The order counts: the name tells the campaign which file to read, its own Cargar
            // reads it, and the window's Cargar then copies the result into the frames.
            v.Campaign()->setNombreCampaign(nombre);
            v.Campaign()->Cargar();
            v.Cargar();
            v.show();
            QVERIFY(QTest::qWaitForWindowExposed(&v));
            QCOMPARE(v.fraPara()->Count(), 2);
            QCOMPARE(v.fraCC()->Count(), casos.at(i).cc);
            QCOMPARE(v.fraCCO()->Count(), casos.at(i).cco);
            QCOMPARE(v.findChild<QWidget *>(QStringLiteral("pnlHeader"))->height(), casos.at(i).alto);
            QCOMPARE(v.findChild<QWidget *>(QStringLiteral("pnlCC"))->isVisible(), casos.at(i).cc > 0);
            QCOMPARE(v.findChild<QWidget *>(QStringLiteral("pnlCCO"))->isVisible(), casos.at(i).cco > 0);
            // On a loaded campaign the same button reads "Guardar", so it has to be found by its
            // object name and not by its text.
            QCOMPARE(v.findChild<QPushButton *>(QStringLiteral("btnEnviar"))->text(), QStringLiteral("Guardar"));
            QCOMPARE(texto(e.cajas), QStringLiteral("No se encontro el archivo ") + e.hecho.adjunto);
            QCOMPARE(v.findChild<QListWidget *>(QStringLiteral("lvwAdjuntos"))->count(), 0);
            QVERIFY(!v.fraHTMLEditor()->Vacio());
            // A loaded campaign keeps its name whatever the subject becomes.
            auto *asunto = v.findChild<QLineEdit *>(QStringLiteral("txtAsunto"));
            // Typing does not emit editingFinished; Qt does that on Enter or when the field loses
            // focus. The signal is therefore sent by hand, and the title must still show the
            // stored name.
            teclear(asunto, QStringLiteral(" nuevo"));
            emit asunto->editingFinished();
            QCOMPARE(v.windowTitle(), QStringLiteral("Editar mensaje para la campaña <%1>").arg(nombre));
        }
    }

    void operacionesDeCampaign()
    {
        Entorno e;
        TListaCorreos tres;
        Fixture::agregar(tres, QStringLiteral("cliente"), 3);
        TPersonaSeleccionados personas;
        personas.Assign(TPersonas{TPersona::ePersona2});
        // ShowMailEditor returns while the window is still open. The window frees itself after
        // closing, so the caller keeps a QPointer and not a plain pointer.
        QPointer<QWidget> w = TCampaign::ShowMailEditor(&e.dm, &personas, &tres);
        auto *v = qobject_cast<TfrmEditarMail *>(w.data());
        QVERIFY(v && v->isVisible());
        QCOMPARE(v->fraPara()->Count(), 3);
        QCOMPARE(v->fraPara()->DatosCorreo().RazonSocial(), tres.last().RazonSocial());
        QCOMPARE(v->fraCC()->Count() + v->fraCCO()->Count(), 0);
        QCOMPARE(v->Personas(), TPersonas{TPersona::ePersona2});
        // The answer is set before closing: should the window ask about the message it was filled
        // with, it closes instead of staying open and failing the wait below.
        e.cajas.setAnswer(MB::IdYes);
        v->close();
        QTRY_VERIFY(w.isNull());

        // A campaign without a file opens an empty new message.
        TCampaign nueva(&e.dm, QStringLiteral("Sin archivo"));
        QVERIFY(TCampaign::ShowMailEditor(&e.dm) != nullptr); // freed with the module
        // Has to be in place before ShowEditor(true), which blocks until the window closes.
        // Rejecting the window is what makes that call return false.
        responder([](QWidget *ventana) {
            auto *m = qobject_cast<TfrmEditarMail *>(ventana);
            QVERIFY(m);
            QCOMPARE(m->fraPara()->Count(), 0);
            QCOMPARE(m->Campaign()->NombreCampaign(), QStringLiteral("Nueva campaña"));
            m->reject();
        });
        QVERIFY(!nueva.ShowEditor(true));
    }

    // ShowEditor on a campaign with a file: the window shows it; saving it closes positively.
    void editorModalGuardado()
    {
        Fixture::Datos datos;
        datos.campaigns << Fixture::Campaign{QStringLiteral("Promo"), 3, 1, 0};
        Entorno e(datos);
        QVERIFY(QFile::remove(e.hecho.adjunto));
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        int para = 0;
        // The recipients are counted before the click, because saving closes the window and ends
        // the modal call.
        responder([&](QWidget *ventana) {
            auto *m = qobject_cast<TfrmEditarMail *>(ventana);
            QVERIFY(m);
            para = m->fraPara()->Count();
            m->findChild<QPushButton *>(QStringLiteral("btnEnviar"))->click();
        });
        QVERIFY(campaign.ShowEditor(true));
        QCOMPARE(para, 3);
        QCOMPARE(e.dm.avisos.size(), 1);
        // Loaded into a new object so that the values come from the saved file; the campaign used
        // above could still hold what it had before the edit.
        TCampaign leida(&e.dm, QStringLiteral("Promo"));
        leida.Cargar();
        QCOMPARE(leida.Recipients().size(), 3);
        QCOMPARE(leida.CCList().size(), 1);
        QVERIFY(leida.Attachments().isEmpty()); // the missing file was left out
        QCOMPARE(leida.Personas(), TPersonas{TPersona::ePersona1}); // kept through the save
    }

    void marcoDeDestinatarios()
    {
        MessageCapture cajas;
        TfraDestinatarios fra;
        QList<TDestinatarioAccion> acciones;
        // A QCOMPARE that fails here returns from the lambda only. The action is then not
        // recorded, and the test function itself goes on.
        fra.setOnDestinatariosChangeEvent([&](QObject *sender, TDestinatarioAccion accion) {
            QCOMPARE(sender, &fra);
            acciones << accion;
        });
        auto *lista = fra.findChild<QListView *>(QStringLiteral("grdLista"));
        fra.Agregar(QStringLiteral("Ana"), QStringLiteral("ana@velora.test"));
        fra.Agregar(QString(), QStringLiteral("Beto@Velora.test"));
        fra.Agregar(QStringLiteral("Nadie"), QString()); // ignored
        fra.Agregar(Mime::Mailbox{QStringLiteral("Caro"), QStringLiteral("caro@velora.test")});
        QCOMPARE(fra.Count(), 3);
        QCOMPARE(lista->model()->index(0, 0).data().toString(), QStringLiteral("Ana <ana@velora.test>"));
        QCOMPARE(lista->model()->index(1, 0).data().toString(), QStringLiteral("Beto@Velora.test"));
        // Existe ignores letter case, while Eliminar just below removes nothing unless the text
        // matches exactly. Code that finds an address with the first cannot count on removing it
        // with the second.
        QVERIFY(fra.Existe(QStringLiteral("ANA@VELORA.TEST")));
        QCOMPARE(fra.DatosCorreo().Nombre(), QStringLiteral("Ana"));
        fra.Eliminar(QStringLiteral("beto@velora.test")); // exact case only
        QCOMPARE(fra.Count(), 3);
        QCOMPARE(fra.getItem(1), QStringLiteral("Beto@Velora.test"));
        // The list and getItem keep the address as it was typed; the record that DatosCorreo
        // returns has it in lower case.
        QCOMPARE(fra.DatosCorreo().Correo(), QStringLiteral("beto@velora.test"));
        try {
            // With three addresses the valid positions are 0 to 2, so 3 is the first one out of
            // range and must throw.
            fra.getItem(3);
            QFAIL("no error");
        } catch (const std::out_of_range &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Correo fuera de indice: 3"));
        }
        // Cleared so that only QuitarTodos is counted: emptying a list of three reports one
        // daQuitar, not one for each address.
        acciones.clear();
        fra.QuitarTodos();
        QCOMPARE(acciones, QList<TDestinatarioAccion>{daQuitar});
        QCOMPARE(fra.Count(), 0);

        // Double-click on the empty list adds through the dialog, on a filled one edits.
        fra.show();
        // The frame has to be on screen before the clicks, since the list needs a real layout for
        // visualRect to give the position of a row.
        QVERIFY(QTest::qWaitForWindowExposed(&fra));
        // Prepares the answer for the address dialog that the double click is about to open; the
        // click does not return until that dialog is closed.
        direccion(QStringLiteral("Dora"), QStringLiteral("dora@velora.test"));
        QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(fra.Count(), 1);
        QCOMPARE(acciones.last(), daAgregar);
        // The address is kept and the other fields change, so a count that stays at 1 proves the
        // record was replaced and not added again.
        direccion(QStringLiteral("Dora Díaz"), QStringLiteral("dora@velora.test"), QStringLiteral("Díaz y Cía."));
        QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(0, 0)).center());
        QCOMPARE(fra.Count(), 1);
        QCOMPARE(fra.DatosCorreo().Nombre(), QStringLiteral("Dora Díaz"));
        QCOMPARE(fra.DatosCorreo().RazonSocial(), QStringLiteral("Díaz y Cía."));
    }

    // Only the eight person fields come back, and only on a confirm.
    void editarCorreo()
    {
        MessageCapture cajas;
        TDatosCorreo original;
        original.setNombre(QStringLiteral("Ana"));
        original.SetCorreo(QStringLiteral("ana@velora.test"));
        // The row id, the status and the kind are not editable in the dialog. They get distinct
        // values here so that an edit copying the whole record back, and not just the person
        // fields, would be noticed.
        original.setRowid(7);
        original.setStatus(csError);
        original.setTipoMail(tdCC);
        TEditarCorreo editor;
        QVERIFY(!editor.Validar()); // no dialog yet
        // The edits work on a copy, and the first answer is a rejection: the copy must come out of
        // it unchanged before the same one is used for the confirmed edit.
        TDatosCorreo copia = original;
        responder([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
        QVERIFY(!editor.Mostrar(copia));
        QCOMPARE(copia.Nombre(), QStringLiteral("Ana"));
        responder([](QWidget *w) {
            auto *d = qobject_cast<TfrmDireccion *>(w);
            d->setNombre(QStringLiteral("Ana María"));
            // Typed with capitals on purpose; the record must come back with the address in lower
            // case, while the name keeps its capitals.
            d->setCorreo(QStringLiteral("Ana.Maria@Velora.test"));
            d->setGiro(QStringLiteral("Papelerías"));
            d->findChild<QPushButton *>(QStringLiteral("btnAceptar"))->click();
        });
        QVERIFY(editor.Mostrar(copia));
        // The dialog has closed by now, yet Validar still answers for what was accepted, unlike
        // the call made before the first Mostrar.
        QVERIFY(editor.Validar());
        QCOMPARE(copia.Nombre(), QStringLiteral("Ana María"));
        QCOMPARE(copia.Correo(), QStringLiteral("ana.maria@velora.test"));
        QCOMPARE(copia.Giro(), QStringLiteral("Papelerías"));
        QCOMPARE(copia.rowid(), 7);
        QCOMPARE(copia.Status(), int(csError));
        QCOMPARE(copia.TipoMail(), tdCC);
        editor.Limpiar();
        QVERIFY(editor.Correo.Nombre().isEmpty() && editor.Correo.Correo().isEmpty());
    }

    void dialogoDeDireccion()
    {
        MessageCapture cajas;
        TfrmDireccion d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *correo = d.findChild<QLineEdit *>(QStringLiteral("txtCorreo"));
        auto *aceptar = d.findChild<QPushButton *>(QStringLiteral("btnAceptar"));
        correo->setFocus();
        // The field turns the text to lower case while it is typed, accented letters included, so
        // Ñ becomes ñ before anything is accepted.
        teclear(correo, QStringLiteral("Ana.Ñandú@Velora.TEST"));
        QCOMPARE(correo->text(), QStringLiteral("ana.ñandú@velora.test"));
        // Two at signs, nothing at all, a blank inside, and no at sign. Each one must leave the
        // dialog open so that the address can be corrected.
        for (const QString &malo : {QStringLiteral("a@@b"), QString(), QStringLiteral("a b@c"), QStringLiteral("ab.c")}) {
            d.setCorreo(malo);
            aceptar->click();
            QVERIFY(d.isVisible());
            QCOMPARE(texto(cajas), QStringLiteral("La dirección de correo eletrónico esta vacia o es incorrecta."));
        }
        // The smallest form accepted: one at sign with text on both sides. No dot is required in
        // the domain.
        d.setCorreo(QStringLiteral("a@b"));
        aceptar->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void extraerDirecciones_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("correo");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("nombre y dirección") << QStringLiteral("Ana López <ana@velora.test>")
                                            << QStringLiteral("ana@velora.test") << QStringLiteral("Ana López");
        // A display name written as a MIME encoded word has to come back as readable text, while
        // the address beside it is taken as it stands.
        QTest::newRow("palabra codificada") << QStringLiteral("=?UTF-8?B?UGXDsWE=?= <p@velora.test>")
                                            << QStringLiteral("p@velora.test") << QStringLiteral("Peña");
        QTest::newRow("solo dirección") << QStringLiteral("ana@velora.test") << QStringLiteral("ana@velora.test") << QString();
        QTest::newRow("solo nombre") << QStringLiteral("Ana López") << QString() << QStringLiteral("Ana López");
        QTest::newRow("vacío") << QString() << QString() << QString();
    }

    void extraerDirecciones()
    {
        // This local hides the helper function of the same name for the rest of the test.
        QFETCH(QString, texto);
        QFETCH(QString, correo);
        QFETCH(QString, nombre);
        // The address is not compared for a text that holds only a name: in "solo nombre" correo
        // is empty and texto is not, so the check is skipped. The empty text is still compared and
        // must give an empty address.
        if (!correo.isEmpty() || texto.isEmpty())
            QCOMPARE(TfrmEditarMail::ExtraerCorreo(texto), correo);
        QCOMPARE(TfrmEditarMail::ExtraerNombre(texto), nombre);
    }
};

QTEST_MAIN(TestEditarMail)
#include "tst_editarmail.moc"
