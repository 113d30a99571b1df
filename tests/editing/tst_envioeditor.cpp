// A campaign body written by the editor, sent by the sending engine: every picture inline.
#include "EditorPrueba.h"
#include "ResumenCorreo.h"
#include "SmtpPeer.h"
#include "VeloraFixture.h"
#include "VentanaPrueba.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace EditorPrueba;
using namespace ResumenCorreo;

// Writes a body in the real editor, saves it as the HTML of a fixture campaign, sends it with
// correrEnvio to a local SmtpPeer and checks the one message that arrives. The peer comes first
// because its port goes into the account, and the fixture comes before the save because the file
// is named after the uid it returns. The body is on disk before the campaign is loaded and sent,
// and the checks read the parsed message, not the editor.
class TestEnvioEditor : public QObject
{
    Q_OBJECT

private slots:
    void cuerpoConImagenes()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        EntornoEnvio e;
        Fixture::Datos datos;
        datos.cuentas << Fixture::Cuenta{QStringLiteral("Cuenta A"), QStringLiteral("a@velora.test"),
                                         QStringLiteral("127.0.0.1"), peer.port(), 0, {}, {}};
        datos.campaigns << Fixture::Campaign{QStringLiteral("Promo"), 1, 0, 0};
        datos.opciones = {{QStringLiteral("Espera_Correos"), 0}};
        const Fixture::Resultado hecho = Fixture::crear(e.dm, datos);
        const QString uid = hecho.campaigns.first().uid;

        // The body as the message window saves it: under the campaign's GUID in the campaigns folder.
        QTemporaryDir trabajo;
        TfraHTMLEditor marco;
        marco.show();
        QVERIFY(QTest::qWaitForWindowExposed(&marco));
        documentoRepresentativo(marco, trabajo.path());
        marco.GuardarHTML(e.dm.RutaCampaigns() + uid + QStringLiteral(".html"));

        e.dm.AbrirCuentas(true);
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.Cargar();
        VentanaPrueba ventana(e.dm, &campaign);
        QVERIFY(correrEnvio(e.dm, ventana, campaign, e.dm.Cuentas()->ID()));
        QCOMPARE(peer.messages().size(), 1);

        const QJsonObject resumen = peer.parse(0);
        QCOMPARE(resumen.value(QStringLiteral("defects")).toArray().size(), 0);
        QCOMPARE(SmtpPeer::structure(resumen), // the fixture's attachment last
                 QStringLiteral("multipart/mixed(multipart/related(text/html,image/png,image/jpeg),text/plain)"));
        // Paths index the parts from the outside in: {0, 0} is the HTML inside multipart/related,
        // {0, 1} the PNG and {0, 2} the JPEG.
        const QString html = campo(nodo(resumen, {0, 0}), "text");
        QVERIFY2(!html.contains(QStringLiteral("_files/")), qPrintable(html));
        QStringList ids;
        for (const int parte : {1, 2}) {
            QString id = campo(nodo(resumen, {0, parte}), "content_id");
            // A Content-ID header wraps the id in angle brackets and a cid: URL does not, so both
            // come off before the comparison.
            ids << id.remove(u'<').remove(u'>');
        }
        static const QRegularExpression src(QStringLiteral("<img src=\"cid:([^\"]+)\""));
        QStringList referidos;
        for (auto it = src.globalMatch(html); it.hasNext();)
            referidos << it.next().captured(1);
        // Compares order and number too: the first picture in the text must name the PNG part and
        // the second the JPEG, with no id left over on either side.
        QCOMPARE(referidos, ids);
        // The merge tag filled in, the accents as entities, the formatting as written.
        QVERIFY(html.contains(QStringLiteral("Estimado ")));
        QVERIFY(!html.contains(QStringLiteral("[NOMBRE]")));
        QVERIFY(html.contains(QStringLiteral("canci&oacute;n")));
        QVERIFY(html.contains(QStringLiteral("font-family:'Georgia';font-size:24pt;font-weight:bold")));
    }
};

QTEST_MAIN(TestEnvioEditor)
#include "tst_envioeditor.moc"
