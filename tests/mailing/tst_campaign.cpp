/*
 * Checks TCampaign, TdmCampaigns and ListaTexto against real SQLite campaign files. Each campaign
 * test builds its own Fixture::Entorno, and many seed it with guardarPromo, which saves a small
 * "Promo" campaign and hands back its path. The tests then work on two sides of the same file: the
 * campaign object loads, changes and saves it, while filas and ejecutar read or alter the rows
 * directly with SQL. Comparing both sides shows what was stored, what was kept and what was
 * refused. The failure tests also check that no file or half-made change stays behind.
 */
#include "Fixtures.h"
#include "VeloraFixture.h"

#include "dCampaigns.h"
#include "db/DbError.h"
#include "uCampaigns.h"
#include "uListaTexto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using Fixture::filas;

namespace {

// The 250 ms are deliberate: the stored text must be "2024-03-05 09:30:15.250", so a format that
// stops at seconds would fail the round trip.
const QDateTime Fecha(QDate(2024, 3, 5), QTime(9, 30, 15, 250));
const QDateTime FechaEnviado(QDate(2024, 3, 6), QTime(18, 0));

// Saves campaign "Promo" with `para` To recipients, `cc` CC and `cco` BCC; returns its file.
QString guardarPromo(TdmBase &dm, int para = 2, int cc = 1, int cco = 1)
{
    // Nueva resets the name to "Nueva campaña", whatever the constructor was given, so
    // setNombreCampaign has to come after it; the file name is taken from that name.
    TCampaign campaign(&dm, QStringLiteral("Promo"));
    campaign.Nueva(QStringLiteral("Clientes.sdb"));
    campaign.setNombreCampaign(QStringLiteral("Promo"));
    // With the defaults the file holds four rows: rowids 1 and 2 are para1 and para2, 3 is cc1 and
    // 4 is cco1. Several tests address rows by these numbers.
    Fixture::agregar(campaign.Recipients(), QStringLiteral("para"), para);
    Fixture::agregar(campaign.CCList(), QStringLiteral("cc"), cc);
    Fixture::agregar(campaign.BCCList(), QStringLiteral("cco"), cco);
    campaign.Guardar();
    // Only the path outlives this function. The campaign object is gone when the caller starts to
    // edit the file with SQL.
    return campaign.ArchivoCampaign();
}

} // namespace

// QtTest runs each private slot as a test, except those ending in _data: they fill the table of
// rows with which the slot of the same name is run.
class TestCampaign : public QObject
{
    Q_OBJECT

private slots:
    // Saves a campaign with every kind of field set, checks the raw rows, loads it into a second
    // object and finally saves that one over the same file.
    void roundTripKeepsEveryField()
    {
        Fixture::Entorno e;
        {
            // The inner block destroys the writing object before the file is examined, so what
            // follows can only come from disk.
            TCampaign campaign(&e.dm, QStringLiteral("Nueva campaña"));
            campaign.Nueva(QStringLiteral("Clientes.sdb"));
            campaign.setNombreCampaign(QStringLiteral("Promo"));
            campaign.setAsunto(QStringLiteral("Hola [NOMBRE], ñandú"));
            campaign.setBody({QStringLiteral("<p>Uno</p>"), QStringLiteral("<p>Canción</p>")});
            // Mixed case on purpose: the address is expected back in lower case, both in the
            // ReplyTo column and from the loaded object.
            campaign.setReplyTo(QStringLiteral("Respuestas@Velora.TEST"));
            // Stored as a bit set: ePersona1 gives 1 and ePersona3 gives 4, so the Ejecutivos
            // column and toByte() must both be 5.
            campaign.setPersonas(TPersonas{TPersona::ePersona1, TPersona::ePersona3});
            campaign.setFecha(Fecha);
            campaign.setFechaEnviado(FechaEnviado);
            campaign.setStatus(csEnviadaConError);
            campaign.Attachments() << QStringLiteral("/docs/lista de precios.pdf") << QStringLiteral("/docs/folleto.pdf");
            TDatosCorreo ana = Fixture::destinatario(QStringLiteral("para"), 1);
            ana.setStatus(csEnviados);
            campaign.Recipients().insert(ana.Correo(), ana);
            const TDatosCorreo luis = Fixture::destinatario(QStringLiteral("para"), 2);
            campaign.Recipients().insert(luis.Correo(), luis);
            campaign.CCList().insert(QStringLiteral("cc1@velora.test"), Fixture::destinatario(QStringLiteral("cc"), 1));
            campaign.BCCList().insert(QStringLiteral("cco1@velora.test"), Fixture::destinatario(QStringLiteral("cco"), 1));
            // EsNueva is true until the first successful Guardar, which creates the file under
            // RutaCampaigns, named after the campaign with ".cam" added.
            QVERIFY(campaign.EsNueva());
            QVERIFY(campaign.Guardar());
            QVERIFY(!campaign.EsNueva());
            QCOMPARE(campaign.ArchivoCampaign(), e.dm.RutaCampaigns() + QStringLiteral("Promo.cam"));
        }
        const QString archivo = e.dm.RutaCampaigns() + QStringLiteral("Promo.cam");
        // Tipo_Mail is 0 for To, 1 for CC and 2 for BCC. Rowid order also shows that the lists are
        // written in that sequence.
        QCOMPARE(filas(archivo, QStringLiteral("select Tipo_Mail, Correo from Correos order by rowid")),
                 QStringList({"0|para1@velora.test", "0|para2@velora.test", "1|cc1@velora.test", "2|cco1@velora.test"}));
        const QStringList campaignRow = filas(archivo, QStringLiteral(
            "select Ejecutivos, Adjuntos, ReplyTo, Nombre_Campaign, length(UID), Status, Fecha, Fecha_Enviado from Campaigns"));
        // Adjuntos is comma text, so only the path with blanks is quoted. The 38 is a GUID of 36
        // characters plus its two braces, and the 3 is csEnviadaConError.
        QCOMPARE(campaignRow, QStringList({"5|\"/docs/lista de precios.pdf\",/docs/folleto.pdf|respuestas@velora.test|"
                                           "Promo|38|3|2024-03-05 09:30:15.250|2024-03-06 18:00:00.000"}));
        // A row of a kind this system does not know is skipped on loading and dropped on saving.
        Fixture::ejecutar(archivo, QStringLiteral("insert into Correos (Tipo_Mail, Correo) values (7, 'raro@velora.test')"));

        TCampaign cargada(&e.dm, QStringLiteral("Promo"));
        cargada.Cargar();
        QCOMPARE(cargada.UIDTexto(), filas(archivo, QStringLiteral("select UID from Campaigns")).first());
        // The UID text must already be in capitals, since it is compared as plain text with the
        // stored column.
        QCOMPARE(cargada.UIDTexto(), cargada.UIDTexto().toUpper());
        QCOMPARE(cargada.Asunto(), QStringLiteral("Hola [NOMBRE], ñandú"));
        QCOMPARE(cargada.Body(), QStringList({"<p>Uno</p>", "<p>Canción</p>"}));
        QCOMPARE(cargada.ReplyTo().Correo(), QStringLiteral("respuestas@velora.test"));
        QVERIFY(cargada.Personas().contains(TPersona::ePersona1));
        QVERIFY(cargada.Personas().contains(TPersona::ePersona3));
        QCOMPARE(cargada.Personas().toByte(), quint8(5));
        QCOMPARE(cargada.Fecha(), Fecha);
        QCOMPARE(cargada.FechaEnviado(), FechaEnviado);
        QCOMPARE(cargada.Status(), csEnviadaConError);
        QCOMPARE(cargada.Base(), QStringLiteral("Clientes.sdb"));
        QCOMPARE(cargada.Attachments(), QStringList({"/docs/lista de precios.pdf", "/docs/folleto.pdf"}));
        QCOMPARE(cargada.Recipients().keys(), QStringList({"para1@velora.test", "para2@velora.test"}));
        QCOMPARE(cargada.CCList().keys(), QStringList({"cc1@velora.test"}));
        QCOMPARE(cargada.BCCList().keys(), QStringList({"cco1@velora.test"}));
        const TDatosCorreo ana = cargada.Recipients().value(QStringLiteral("para1@velora.test"));
        const TDatosCorreo esperada = Fixture::destinatario(QStringLiteral("para"), 1);
        QCOMPARE(ana.Titulo(), esperada.Titulo());
        QCOMPARE(ana.Nombre(), esperada.Nombre());
        QCOMPARE(ana.Apellido(), esperada.Apellido());
        QCOMPARE(ana.Puesto(), esperada.Puesto());
        QCOMPARE(ana.Giro(), esperada.Giro());
        QCOMPARE(ana.RazonSocial(), esperada.RazonSocial());
        QCOMPARE(ana.RazonComercial(), esperada.RazonComercial());
        QCOMPARE(ana.Status(), int(csEnviados));
        QCOMPARE(ana.TipoMail(), tdPara);
        // The rowid comes back with the recipient and ties the object to its row; para1 was the
        // first one written.
        QCOMPARE(ana.rowid(), 1);
        QCOMPARE(cargada.CCList().first().TipoMail(), tdCC);
        QCOMPARE(cargada.BCCList().first().TipoMail(), tdCCO);

        // Saving a loaded campaign must update its single Campaigns row, not add a second. Of the
        // five rows in Correos four remain: the one of kind 7 goes, and para1 keeps its status 1.
        QVERIFY(cargada.Guardar());
        QCOMPARE(filas(archivo, QStringLiteral("select count(*) from Campaigns")), QStringList({"1"}));
        QCOMPARE(filas(archivo, QStringLiteral("select Tipo_Mail, Status from Correos order by rowid")),
                 QStringList({"0|1", "0|0", "1|0", "2|0"}));
    }

    // setStatus and setFechaEnviado write straight to the file once Cargar has opened it, with no
    // Guardar; before that they touch only the object.
    void statusIsStoredAtOnceOnlyWhileOpen()
    {
        Fixture::Entorno e;
        const QString archivo = guardarPromo(e.dm);
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.setStatus(csEnviando); // closed: the object only
        // Still the 0 that guardarPromo saved, although the object already holds csEnviando.
        QCOMPARE(filas(archivo, QStringLiteral("select Status from Campaigns")), QStringList({"0"}));
        campaign.Cargar();
        campaign.setStatus(csEnviada);
        campaign.setFechaEnviado(FechaEnviado);
        QCOMPARE(filas(archivo, QStringLiteral("select Status, Fecha_Enviado from Campaigns")),
                 QStringList({"2|2024-03-06 18:00:00.000"}));
    }

    // Text that is not valid UTF-8 must be read as Windows-1252, and the next save must store it
    // as UTF-8.
    void fileWrittenElsewhereReadsAndIsRewrittenInUtf8()
    {
        Fixture::Entorno e;
        const QString archivo = guardarPromo(e.dm);
        // Windows-1252 bytes and capitals, as the campaign-management program may leave them.
        Fixture::ejecutar(archivo, QStringLiteral("update Correos set Nombre = cast(x'5065F161' as text), "
                                                  "Correo = 'PARA1@Velora.Test' where rowid = 1;"
                                                  "update Campaigns set Asunto = cast(x'43616E6369F36E' as text)"));
        // The casts store the bytes unconverted: 50 65 F1 61 is "Peña" in Windows-1252, where F1
        // is ñ, and F3 in the subject is ó. Neither sequence is valid UTF-8.
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.Cargar();
        QCOMPARE(campaign.Asunto(), QStringLiteral("Canción"));
        QVERIFY(campaign.Recipients().contains(QStringLiteral("para1@velora.test")));
        QCOMPARE(campaign.Recipients().value(QStringLiteral("para1@velora.test")).Nombre(), QStringLiteral("Peña"));

        QVERIFY(campaign.Guardar());
        // hex() shows the bytes themselves, which a decoded comparison would hide: F1 has become
        // C3 B1. Row 2 was plain ASCII and stays as it was, and both rows keep their rowids.
        QCOMPARE(filas(archivo, QStringLiteral("select rowid, Correo, hex(Nombre) from Correos where Tipo_Mail = 0 order by rowid")),
                 QStringList({"1|para1@velora.test|5065C3B161", "2|para2@velora.test|4C756973"}));
        QCOMPARE(filas(archivo, QStringLiteral("select hex(Asunto) from Campaigns")), QStringList({"43616E6369C3B36E"}));
    }

    void savingKeepsSentRowsAndTheirResults()
    {
        Fixture::Entorno e;
        const QString archivo = guardarPromo(e.dm, 3, 0, 0);
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        // Loading comes before the update below, so the object is left with outdated statuses. A
        // save that wrote them back would mark sent mail as unsent.
        campaign.Cargar();
        // The sender's outcomes, written while this object holds status 0 for everyone.
        Fixture::ejecutar(archivo, QStringLiteral(
            "update Correos set Status = 1, Error = 0, FechaEnvio = '2024-03-06 10:00:00.000', Mensaje = 'Enviado', "
            "Enviado_Desde = 'yo@velora.test' where rowid = 1;"
            "update Correos set Status = 2, Error = 1, Mensaje = 'Buzón lleno', TipoError = '552' where rowid = 2"));

        // One change of each sort for a single save: para3 is removed, para1 gets a new Puesto and
        // para4 is added; para2 is left alone.
        campaign.Recipients().remove(QStringLiteral("para3@velora.test"));
        TDatosCorreo cambiada = campaign.Recipients().value(QStringLiteral("para1@velora.test"));
        cambiada.setPuesto(QStringLiteral("Director"));
        campaign.Recipients().insert(cambiada.Correo(), cambiada);
        campaign.Recipients().insert(QStringLiteral("para4@velora.test"), Fixture::destinatario(QStringLiteral("para"), 4));
        QVERIFY(campaign.Guardar());

        // Row 1 takes the new Puesto yet keeps its sending result, and row 2 keeps its error. Row
        // 3 is gone and para4 gets rowid 4, with status 0 and no result.
        QCOMPARE(filas(archivo, QStringLiteral("select rowid, Correo, Puesto, Status, Error, FechaEnvio, Mensaje, "
                                               "Enviado_Desde, TipoError from Correos order by rowid")),
                 QStringList({"1|para1@velora.test|Director|1|0|2024-03-06 10:00:00.000|Enviado|yo@velora.test|<null>",
                              "2|para2@velora.test|Gerente de compras|2|1|<null>|Buzón lleno|<null>|552",
                              "4|para4@velora.test|Gerente de compras|0|<null>|<null>|<null>|<null>|<null>"}));
        // The statuses in the file are now 1, 2 and 0, so only para4 is waiting. Counting the
        // object's old zeros would give more.
        QCOMPARE(campaign.TotalCorreosSinEnviar(), 1);
    }

    // A save must be all or nothing. The trigger refuses only para9, while the subject, a removal,
    // a changed name and the emptied CC list would be accepted.
    void saveFailingMidwayLeavesTheOldRows()
    {
        Fixture::Entorno e;
        const QString archivo = guardarPromo(e.dm);
        Fixture::ejecutar(archivo, QStringLiteral("create trigger rechazo before insert on Correos "
                                                  "when new.Correo = 'para9@velora.test' "
                                                  "begin select raise(abort, 'rechazado'); end"));
        // One snapshot of the subject and of each row's rowid, address, name and status, so one
        // comparison finds any partial write.
        const QString sql = QStringLiteral("select Asunto from Campaigns union all "
                                           "select rowid || Correo || Nombre || Status from Correos");
        const QStringList antes = filas(archivo, sql);

        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.Cargar();
        campaign.setAsunto(QStringLiteral("Otro asunto"));
        campaign.Recipients().remove(QStringLiteral("para2@velora.test"));
        campaign.CCList().clear();
        TDatosCorreo ana = campaign.Recipients().value(QStringLiteral("para1@velora.test"));
        ana.setNombre(QStringLiteral("Otra"));
        campaign.Recipients().insert(ana.Correo(), ana);
        campaign.Recipients().insert(QStringLiteral("para9@velora.test"), Fixture::destinatario(QStringLiteral("para"), 9));
        // raise(abort) undoes just the failing insert. The other changes of this save disappear
        // only if Guardar rolls back its whole transaction.
        QVERIFY_THROWS_EXCEPTION(Db::Error, campaign.Guardar());
        QCOMPARE(filas(archivo, sql), antes);
    }

    void loadingTwiceGivesTheSameCampaign()
    {
        Fixture::Entorno e;
        guardarPromo(e.dm);
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.Cargar();
        // The second load has to replace the lists. Adding to them could double the recipients or
        // trip over the check for repeated addresses.
        campaign.Cargar();
        QCOMPARE(campaign.Recipients().size(), 2);
    }

    void newCampaignFailingToSaveLeavesNoFile()
    {
        Fixture::Entorno e;
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.Nueva(QString());
        campaign.setNombreCampaign(QStringLiteral("Promo"));
        // Two keys for one stored address: the file could not be loaded again.
        TDatosCorreo ana = Fixture::destinatario(QStringLiteral("ana"), 1);
        campaign.Recipients().insert(QStringLiteral("ana1@velora.test"), ana);
        campaign.Recipients().insert(QStringLiteral("ANA1@velora.test"), ana);
        QVERIFY_THROWS_EXCEPTION(ECampaignError, campaign.Guardar());
        QVERIFY(!QFileInfo::exists(campaign.ArchivoCampaign()));
    }

    void countsAreReadFromTheFile()
    {
        Fixture::Entorno e;
        guardarPromo(e.dm); // rows 1 to 4
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.Cargar();
        // Row 3 is the CC and row 4 the BCC, so the totals must cover the three kinds: 4 in all,
        // rows 1 and 2 unsent, one sent and one with an error.
        QVERIFY(campaign.CambiarStatus(3, csEnviados));
        QVERIFY(campaign.CambiarStatus(4, csError));
        QCOMPARE(campaign.TotalCorreos(), 4);
        QCOMPARE(campaign.TotalCorreosSinEnviar(), 2);
        QCOMPARE(campaign.TotalCorreosEnviados(), 1);
        QCOMPARE(campaign.TotalCorreosError(), 1);
    }

    // Each row damages a good "Promo" file with `sql`; `mensaje` is a piece of text that the
    // resulting error must contain.
    void loadRejects_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("address repeated within a kind")
            << "insert into Correos (Tipo_Mail, Correo) values (0, 'para1@velora.test')" << "para1@velora.test";
        // Differs from the stored cc1 only in capitals. Addresses are compared in lower case, so
        // it counts as a repeat within kind 1, and the message shows the lower-case form.
        QTest::newRow("same address in other capitals")
            << "insert into Correos (Tipo_Mail, Correo) values (1, 'CC1@velora.test')" << "cc1@velora.test";
        QTest::newRow("UID that is no GUID") << "update Campaigns set UID = 'Promo'" << "UID";
        // With no row there is no UID to read, so this case ends in the same kind of message as a
        // malformed one.
        QTest::newRow("no campaign row") << "delete from Campaigns" << "UID";
        QTest::newRow("missing table") << "drop table Correos" << "Correos";
    }

    void loadRejects()
    {
        QFETCH(QString, sql);
        QFETCH(QString, mensaje);
        Fixture::Entorno e;
        Fixture::ejecutar(guardarPromo(e.dm), sql);
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        // A plain try block instead of QVERIFY_THROWS_EXCEPTION, because the text of the error is
        // checked too: it has to tell the user what is wrong with the file.
        try {
            campaign.Cargar();
            QFAIL("loaded");
        } catch (const std::exception &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(mensaje), error.what());
        }
    }

    void missingCampaignFailsAndCreatesNothing()
    {
        Fixture::Entorno e;
        TCampaign campaign(&e.dm, QStringLiteral("NoExiste"));
        QVERIFY_THROWS_EXCEPTION(Db::Error, campaign.Cargar());
        // SQLite by default creates an empty database when it opens a name that does not exist; a
        // failed load must not leave one behind.
        QVERIFY(!QFileInfo::exists(campaign.ArchivoCampaign()));
        // After the failed load, lookups on the object answer "not found" and null instead of
        // throwing.
        QVERIFY(!campaign.Find(QStringLiteral("para1@velora.test")));
        QVERIFY(campaign.getCorreoValor(QStringLiteral("Status")).isNull());
    }

    void failedCreationLeavesNoFile_data()
    {
        QTest::addColumn<QByteArray>("script"); // empty: no script file at all
        QTest::addColumn<bool>("archivoPrevio");
        QTest::newRow("missing script") << QByteArray() << false;
        // The misspelled "tabel" fails after the first table has been created, so there is already
        // a partly built file to remove.
        QTest::newRow("failing command") << QByteArray("create table Campaigns (UID text); create tabel Correos (x);")
                                         << false;
        // The script itself is valid here, so the existing file is the only reason to refuse.
        QTest::newRow("file already there") << QByteArray("create table Campaigns (UID text);") << true;
    }

    void failedCreationLeavesNoFile()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, archivoPrevio);
        Fixture::Entorno e;
        QTemporaryDir carpeta;
        const QString rutaScript = carpeta.filePath(QStringLiteral("campaigns.sql"));
        if (!script.isEmpty())
            Fixtures::writeFile(rutaScript, script);
        const QString base = carpeta.filePath(QStringLiteral("Promo.cam"));
        if (archivoPrevio)
            Fixtures::writeFile(base, "otro contenido");

        TdmCampaigns dm(&e.dm);
        // Any std::exception will do, as the three cases fail for different reasons; what matters
        // is the state left afterwards.
        QVERIFY_THROWS_EXCEPTION(std::exception, dm.CrearDesdeScript(base, rutaScript));
        QVERIFY(!dm.EstaAbierta());
        // Covers both outcomes: a file made by the failed attempt is gone, and one that was there
        // before remains.
        QCOMPARE(QFileInfo::exists(base), archivoPrevio);
        if (archivoPrevio) {
            QFile previo(base);
            QVERIFY(previo.open(QIODevice::ReadOnly));
            // Existence alone would not notice that the earlier file had been emptied or
            // overwritten.
            QCOMPARE(previo.readAll(), QByteArray("otro contenido"));
        }
    }

    void createdFileHasBothTablesAndNoKey()
    {
        Fixture::Entorno e;
        const QString base = e.dm.RutaCampaigns() + QStringLiteral("Vacia.cam");
        TdmCampaigns dm(&e.dm);
        QVERIFY(dm.CrearCampaign(QStringLiteral("Vacia"), base));
        // Closed and opened again so that the tables are read from the finished file and not from
        // the connection that created it.
        dm.CerrarCampaign();
        QVERIFY(dm.AbrirCampaign(base));
        dm.AbrirTablas();
        // Readable by any SQLite tool: no page encryption.
        QCOMPARE(filas(base, QStringLiteral("select name from sqlite_master where type = 'table' order by name")),
                 QStringList({"Campaigns", "Correos"}));
    }

    void namesThatAreNoPlainFileNameAreRefused_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::newRow("parent folder") << "../Fuera";
        QTest::newRow("slash") << "Promo/Fuera";
        // Refused on every platform, even where a backslash is legal in a file name.
        QTest::newRow("backslash") << "Promo\\Fuera";
        QTest::newRow("line break") << "Promo\nFuera";
        QTest::newRow("empty") << "";
    }

    void namesThatAreNoPlainFileNameAreRefused()
    {
        QFETCH(QString, nombre);
        Fixture::Entorno e;
        TCampaign campaign(&e.dm, QStringLiteral("Nueva campaña"));
        campaign.Nueva(QString());
        // The setter accepts any text. The name is checked when the path is built, so
        // ArchivoCampaign, Guardar and Cargar must each throw.
        campaign.setNombreCampaign(nombre);
        QVERIFY_THROWS_EXCEPTION(ECampaignError, campaign.ArchivoCampaign());
        QVERIFY_THROWS_EXCEPTION(ECampaignError, campaign.Guardar());
        QVERIFY_THROWS_EXCEPTION(ECampaignError, campaign.Cargar());
        // A name such as ../Fuera would put its file outside RutaCampaigns, so the documents
        // folder is checked as well. The campaigns folder is also searched for subfolders, which
        // Promo/Fuera could have made.
        QCOMPARE(QDir(e.dm.RutaDocumentos()).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(e.dm.RutaCampaigns()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    void newCampaignStartsEmpty()
    {
        Fixture::Entorno e;
        // The object is filled first, so the checks after Nueva prove that old values are cleared
        // and not merely that a fresh object is empty.
        TCampaign campaign(&e.dm, QStringLiteral("Vieja"));
        campaign.setReplyTo(QStringLiteral("viejo@velora.test"));
        campaign.Recipients().insert(QStringLiteral("a@b"), TDatosCorreo());
        campaign.Attachments() << QStringLiteral("/a");
        QVERIFY(campaign.Nueva(QStringLiteral("Clientes.sdb")));
        QCOMPARE(campaign.NombreCampaign(), QStringLiteral("Nueva campaña"));
        QVERIFY(campaign.Asunto().isEmpty());
        QVERIFY(campaign.ReplyTo().Correo().isEmpty());
        QVERIFY(campaign.Recipients().isEmpty());
        QVERIFY(campaign.Attachments().isEmpty());
        QVERIFY(!campaign.UID().isNull());
        QCOMPARE(campaign.Base(), QStringLiteral("Clientes.sdb"));
        campaign.setNombreCampaign(QStringLiteral("Promo"));
        // The subject was empty until now; naming the campaign gives it the same text. Code that
        // wants another subject sets it after the name, as the round trip does.
        QCOMPARE(campaign.Asunto(), QStringLiteral("Promo"));
    }

    void plainTextOfTheBody()
    {
        Fixture::Entorno e;
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        // The body is a list of lines that form one HTML document. The end of the first paragraph
        // becomes a line break, the image leaves nothing behind, and the last paragraph adds no
        // trailing break.
        campaign.setBody({QStringLiteral("<html><body><p>Hola <b>Ana</b>,</p>"),
                          QStringLiteral("<p>la canción <img src=\"x.png\">del niño</p></body></html>")});
        const QString esperado = QStringLiteral("Hola Ana,\nla canción del niño");
        QCOMPARE(campaign.Texto(), esperado);
        QString enHilo; // the sending thread reads it too
        std::thread hilo([&] { enHilo = campaign.Texto(); });
        // The lambda writes enHilo by reference, so the thread must finish before the result is
        // compared and the local variables go.
        hilo.join();
        QCOMPARE(enHilo, esperado);
    }

    void commaText_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("texto");
        QTest::newRow("empty") << QStringList() << "";
        QTest::newRow("plain") << QStringList({"/a.pdf", "/b.pdf"}) << "/a.pdf,/b.pdf";
        // A blank is enough to need quotes, and a quote inside an item is doubled: /x"y.txt
        // becomes "/x""y.txt", while /c stays bare.
        QTest::newRow("space and quote") << QStringList({"/mis docs/a.pdf", "/x\"y.txt", "/c"})
                                         << "\"/mis docs/a.pdf\",\"/x\"\"y.txt\",/c";
        QTest::newRow("comma") << QStringList({"a,b"}) << "\"a,b\"";
    }

    // Each row is checked both ways, since the attachment list is saved with CommaText's format
    // and has to come back unchanged.
    void commaText()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, texto);
        QCOMPARE(ListaTexto::CommaText(items), texto);
        QCOMPARE(ListaTexto::DeCommaText(texto), items);
    }

    void commaTextWrittenElsewhere()
    {
        // Unquoted items also end at a blank; blanks between items are skipped.
        QCOMPARE(ListaTexto::DeCommaText(QStringLiteral(" a b , \"c d\" ,e")), QStringList({"a", "b", "c d", "e"}));
    }
};

// The class is declared in a .cpp file, so the moc output included below must be part of this same
// unit; without it the Q_OBJECT members would have no definition.
QTEST_MAIN(TestCampaign)
#include "tst_campaign.moc"
