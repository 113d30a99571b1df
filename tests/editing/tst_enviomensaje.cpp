// A campaign composed and saved in the message window is listed by the sender and sent
// through the SMTP peer: its pictures inline, its attachments attached, CC on every mail.
#include "MensajePrueba.h"
#include "ResumenCorreo.h"
#include "SmtpPeer.h"
#include "VeloraFixture.h"
#include "VentanaPrueba.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace EditorPrueba;
using namespace MensajePrueba;
using namespace ResumenCorreo;

// Takes a campaign from the message window to the mailbox: composes and saves it, finds it in the
// list of campaigns to send, sends it and inspects each mail the local peer received. The window
// and the sender share one data module, and the fixture seeds only the account and one option, so
// the campaign itself has to come from the window. Saving must have finished, seen by the window
// going away, before the list is refreshed and the campaign is loaded by its name.
class TestEnvioMensaje : public QObject
{
    Q_OBJECT

private slots:
    void compuestaYEnviada()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        TempHome home;
        // Declared ahead of the data module so that boxes raised while it starts are caught as
        // well; the clear() below then leaves the count for the window alone.
        MessageCapture cajas;
        ConAvisos<TdmWexoPrueba> dm;
        QDir().mkpath(dm.RutaCampaigns());
        Fixture::Datos datos;
        datos.cuentas << Fixture::Cuenta{QStringLiteral("Cuenta A"), QStringLiteral("a@velora.test"),
                                         QStringLiteral("127.0.0.1"), peer.port(), 0, {}, {}};
        datos.opciones = {{QStringLiteral("Espera_Correos"), 0}};
        Fixture::crear(dm, datos);
        cajas.clear(); // the module's own notices at start

        QTemporaryDir trabajo;
        auto *v = new TfrmEditarMail(&dm);
        // The window is deleted after a successful save, so the guarded pointer turns null. The
        // deletion may need the event loop, which QTRY_VERIFY keeps running while it polls.
        QPointer<TfrmEditarMail> vigilada(v);
        v->Mostrar();
        QVERIFY(QTest::qWaitForWindowExposed(v));
        componer(*v, trabajo.path(), QStringLiteral("Otoño"));
        v->findChild<QPushButton *>(QStringLiteral("btnEnviar"))->click();
        QTRY_VERIFY(vigilada.isNull());
        QCOMPARE(cajas.count(), 0);

        // Listed among the campaigns to send, with its two To recipients.
        dm.ActualizarCampaigns();
        QCOMPARE(dm.memCampaigns()->Count(), 1);
        QCOMPARE(dm.CorreosTotal(), 2);

        dm.AbrirCuentas(true);
        TCampaign campaign(&dm, QStringLiteral("Otoño"));
        campaign.Cargar();
        VentanaPrueba ventana(dm, &campaign);
        QVERIFY(correrEnvio(dm, ventana, campaign, dm.Cuentas()->ID()));
        QCOMPARE(ventana.errores, 0);
        const QList<SmtpPeer::Message> mensajes = peer.messages();
        QCOMPARE(mensajes.size(), 2);
        QStringList sobres;
        for (const SmtpPeer::Message &m : mensajes)
            sobres << m.recipients.join(u',');
        // Sorted so that the order of delivery does not matter: what counts is one envelope for
        // each To recipient, with the CC address in both.
        sobres.sort();
        // CC rides along with every mail; BCC is not used by the sender.
        QCOMPARE(sobres, (QStringList{QStringLiteral("ana@velora.test,copia@velora.test"),
                                      QStringLiteral("beto@velora.test,copia@velora.test")}));

        for (int i = 0; i < mensajes.size(); ++i) {
            const QJsonObject resumen = peer.parse(i);
            QCOMPARE(resumen.value(QStringLiteral("defects")).toArray().size(), 0);
            QCOMPARE(encabezado(resumen, "subject"), QStringLiteral("Otoño"));
            QCOMPARE(SmtpPeer::structure(resumen),
                     QStringLiteral("multipart/mixed(multipart/related(text/html,image/png,image/jpeg),"
                                    "application/pdf,text/plain)"));
            // {1} and {2} are the attachments, after the related part at {0}.
            const QJsonObject pdf = nodo(resumen, {1});
            const QJsonObject txt = nodo(resumen, {2});
            QCOMPARE(campo(pdf, "disposition"), QStringLiteral("attachment"));
            QCOMPARE(campo(pdf, "filename"), QStringLiteral("Catálogo.pdf"));
            QCOMPARE(pdf.value(QStringLiteral("size")).toInt(), 2000);
            QCOMPARE(campo(txt, "filename"), QStringLiteral("precios.txt"));
            QCOMPARE(txt.value(QStringLiteral("size")).toInt(), 300);
            for (const int imagen : {1, 2})
                QCOMPARE(campo(nodo(resumen, {0, imagen}), "disposition"), QStringLiteral("inline"));
            const QString html = campo(nodo(resumen, {0, 0}), "text");
            QVERIFY2(!html.contains(QStringLiteral("_files/")), qPrintable(html));
            QVERIFY(!html.contains(QStringLiteral("[NOMBRE]")));
            static const QRegularExpression src(QStringLiteral("<img src=\"cid:([^\"]+)\""));
            int referidos = 0;
            // it.next() in the step clause moves past the match just counted; without it hasNext()
            // would stay true for ever.
            for (auto it = src.globalMatch(html); it.hasNext(); it.next())
                ++referidos;
            QCOMPARE(referidos, 2);
        }
    }
};

QTEST_MAIN(TestEnvioMensaje)
#include "tst_enviomensaje.moc"
