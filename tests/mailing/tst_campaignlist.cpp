/*
 * Covers the campaign list of the module: which files it picks up, what it holds after a folder is
 * empty or missing, and which paths it agrees to delete. Files are written straight into the
 * campaigns folder, then the list is reloaded and compared through Archivos(), the sorted paths,
 * and Items(), the campaigns keyed by name without extension. The files contain just "x", so
 * listing must not depend on readable campaign content.
 */
#include "Fixtures.h"
#include "VeloraFixture.h"

#include "OsError.h"
#include "uCampaigns.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestCampaignList : public QObject
{
    Q_OBJECT

private slots:
    void listsExactlyTheCampaignFilesSorted()
    {
        Fixture::Entorno e;
        const QString carpeta = e.dm.RutaCampaigns();
        // Only the first two names qualify. The others try an upper case extension, a different
        // extension, and a folder that itself ends in .cam with a file inside, which shows that
        // folders are neither listed nor searched.
        for (const char *nombre : {"Verano.cam", "Abril.cam", "Grande.CAM", "notas.txt", "Sub.cam/dentro.cam"})
            Fixtures::writeFile(carpeta + QString::fromUtf8(nombre), "x");
        TCampaigns *campaigns = e.dm.Campaigns();
        QVERIFY(campaigns);
        // The second pass shows that a refresh replaces the earlier entries: still 2 items, not 4.
        for (int vez = 0; vez < 2; ++vez) {
            campaigns->Actualizar();
            QCOMPARE(campaigns->Archivos(), QStringList({carpeta + "Abril.cam", carpeta + "Verano.cam"}));
            QCOMPARE(campaigns->Items().size(), size_t(2));
            const TCampaign *abril = campaigns->Items().at(QStringLiteral("Abril")).get();
            QCOMPARE(abril->NombreCampaign(), QStringLiteral("Abril"));
            QCOMPARE(abril->ArchivoCampaign(), carpeta + "Abril.cam");
            QVERIFY(campaigns->Items().count(QStringLiteral("Verano")));
        }
        QCOMPARE(QDir::cleanPath(campaigns->Ruta()), QDir::cleanPath(carpeta));
    }

    void emptyAndMissingFolders()
    {
        Fixture::Entorno e;
        TCampaigns *campaigns = e.dm.Campaigns();
        Fixtures::writeFile(e.dm.RutaCampaigns() + "Abril.cam", "x");
        campaigns->CargarCampaigns();
        QCOMPARE(campaigns->Items().size(), size_t(1));

        QTemporaryDir vacia;
        campaigns->CargarCampaigns(vacia.path());
        QVERIFY(campaigns->Archivos().isEmpty());
        QVERIFY(campaigns->Items().empty());

        // The list is filled again first, so the checks after the exception prove that a failed
        // load empties it rather than that it was empty already.
        campaigns->CargarCampaigns();
        QVERIFY_THROWS_EXCEPTION(EOSError, campaigns->CargarCampaigns(vacia.path() + "/no-existe"));
        QVERIFY(campaigns->Archivos().isEmpty());
        QVERIFY(campaigns->Items().empty());
    }

    void deletesOnlyInsideTheCampaignsFolder()
    {
        Fixture::Entorno e;
        TCampaigns *campaigns = e.dm.Campaigns();
        const QString dentro = e.dm.RutaCampaigns() + "Abril.cam";
        const QString fuera = e.dm.RutaDocumentos() + "Clientes.sdb";
        Fixtures::writeFile(dentro, "x");
        Fixtures::writeFile(fuera, "x");

        QVERIFY(!campaigns->Eliminar(fuera));
        // This path begins with the campaigns folder but climbs out of it through "..", so
        // comparing the leading text alone would wrongly accept it.
        QVERIFY(!campaigns->Eliminar(e.dm.RutaCampaigns() + "../Clientes.sdb"));
        QVERIFY(QFileInfo::exists(fuera));
        QVERIFY(campaigns->Eliminar(dentro));
        QVERIFY(!QFileInfo::exists(dentro));
        // Deleting a file that does not exist still reports success, as long as its path lies
        // inside the folder.
        QVERIFY(campaigns->Eliminar(dentro)); // already gone
    }
};

QTEST_MAIN(TestCampaignList)
#include "tst_campaignlist.moc"
