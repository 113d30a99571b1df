/*
 * Checks a generated mailing data folder from two sides: built in process by Fixture::crear, and
 * built by a command line program run as a child process. Either way the result is read back
 * through the application's own module and TCampaign objects, so the files and database rows must
 * be ones the program itself can load. Each test starts from a fresh Entorno, whose module and
 * home folder are what the generator fills.
 */
#include "VeloraFixture.h"

#include "uCampaigns.h"
#include "uCuentas.h"
#include "uOpciones.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QtTest>

class TestCampaignFixture : public QObject
{
    Q_OBJECT

private slots:
    void buildsASendableDataFolder()
    {
        Fixture::Entorno e;
        Fixture::Datos datos;
        datos.cuentas << Fixture::leerCuenta(QStringLiteral("Pruebas,yo@velora.test,127.0.0.1,2525,0"))
                      << Fixture::leerCuenta(QStringLiteral("Segura,otra@velora.test,localhost,465,1,usuario,clave"));
        // The three numbers are the To, Cc and Bcc counts, checked further down as list sizes 3, 1
        // and 1.
        datos.campaigns << Fixture::Campaign{QStringLiteral("Promo"), 3, 1, 1};
        datos.opciones << qMakePair(QStringLiteral("Correos_Bloque"), QVariant(2));
        const Fixture::Resultado hecho = Fixture::crear(e.dm, datos);

        QCOMPARE(e.dm.Cuentas()->Count(), 2);
        // The cursor has to stand on the first account before ID() is read, because the default
        // account is expected to be the first one given.
        e.dm.Cuentas()->First();
        QCOMPARE(e.dm.Opciones()->CuentaPredeterminada(), e.dm.Cuentas()->ID());
        QCOMPARE(e.dm.Opciones()->CorreosBloque(), 2);
        QVERIFY(e.dm.Opciones()->TotalCorreosDia() > 0);
        e.dm.Cuentas()->Last();
        QVERIFY(e.dm.Cuentas()->Autenticacion());

        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.Cargar();
        QCOMPARE(campaign.Base(), e.dm.Base()->NombreBase());
        QCOMPARE(campaign.Recipients().size(), 3);
        QCOMPARE(campaign.CCList().size(), 1);
        QCOMPARE(campaign.BCCList().size(), 1);
        // 3 To + 1 Cc + 1 Bcc = 5 messages pending, so copies count as sends of their own.
        QCOMPARE(campaign.TotalCorreosSinEnviar(), 5);
        QCOMPARE(campaign.Attachments(), QStringList({hecho.adjunto}));
        QVERIFY(QFileInfo::exists(hecho.adjunto));

        const Fixture::CampaignCreada &creada = hecho.campaigns.first();
        QCOMPARE(creada.uid, campaign.UIDTexto());
        QCOMPARE(creada.cuerpo, e.dm.RutaCampaigns() + campaign.UIDTexto() + ".html");
        QFile cuerpo(creada.cuerpo);
        QVERIFY(cuerpo.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(cuerpo.readAll());
        QCOMPARE(creada.imagenes.size(), 2);
        for (const QString &imagen : creada.imagenes) {
            QVERIFY(html.contains("\"" + campaign.UIDTexto() + "_files/" + QFileInfo(imagen).fileName() + "\""));
            QVERIFY(!QImage(imagen).isNull());
        }
    }

    void theToolDoesTheSame()
    {
        Fixture::Entorno e;
        QProcess herramienta;
        // Options after a --campaign belong to that campaign: --to 2 goes to Promo and --cc 1 to
        // Otra, which therefore keeps its default To count.
        herramienta.start(QStringLiteral(VELORA_FIXTURE_TOOL),
                          {"--home", e.home.path(), "--account", "Pruebas,yo@velora.test,127.0.0.1,2525,0",
                           "--campaign", "Promo", "--to", "2", "--campaign", "Otra", "--cc", "1"});
        QVERIFY(herramienta.waitForFinished());
        QCOMPARE(herramienta.exitCode(), 0);
        // The tools' folder holds the translation file, as a program folder does.
        const QString avisos = QString::fromUtf8(herramienta.readAllStandardError());
        QVERIFY2(!avisos.contains(QStringLiteral("traducción")), qPrintable(avisos));
        // The files were written by another process after this module was created, so the list is
        // refreshed before it is counted.
        e.dm.Campaigns()->Actualizar();
        QCOMPARE(e.dm.Campaigns()->Archivos().size(), 2);
        TCampaign otra(&e.dm, QStringLiteral("Otra"));
        otra.Cargar();
        QCOMPARE(otra.Recipients().size(), 1); // the default of one To recipient
        QCOMPARE(otra.CCList().size(), 1);

        herramienta.start(QStringLiteral(VELORA_FIXTURE_TOOL), {"--campaign", "Promo"});
        QVERIFY(herramienta.waitForFinished());
        QCOMPARE(herramienta.exitCode(), 1); // no --home
    }
};

QTEST_MAIN(TestCampaignFixture)
#include "tst_campaignfixture.moc"
