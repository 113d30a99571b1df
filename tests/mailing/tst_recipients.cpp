/*
 * Checks the recipients of a campaign at three levels: the rule for a single address, the loaded
 * rows that a TCampaign searches and edits, and the Correos table in the campaign file. Most
 * campaign tests start from guardarPromo, load the campaign, act on its current row and then read
 * the file directly through filas. Find and FindPara set the current row that the getCorreoValor,
 * setCorreoValor and Correo... calls work on. Edits stay in memory until CorreoPost, and changes
 * made to the file from outside are seen only after CorreosActualizar.
 */
#include "VeloraFixture.h"

#include "db/DataSet.h"
#include "uCampaigns.h"

#include <QtTest>

using Fixture::filas;

namespace {

// Campaign "Promo" whose file holds, in this order: a CC row and a To row for the same
// address, then a second To row. Returns the file.
QString guardarPromo(TdmBase &dm)
{
    // This object is used only to write the file. The tests load it again with a TCampaign of
    // their own.
    TCampaign campaign(&dm, QStringLiteral("Promo"));
    campaign.Nueva(QString());
    campaign.setNombreCampaign(QStringLiteral("Promo"));
    TDatosCorreo ana = Fixture::destinatario(QStringLiteral("ana"), 1);
    campaign.CCList().insert(ana.Correo(), ana);
    // Saving with only the CC row in place gives it rowid 1. The To rows of the second save follow
    // as 2 (ana) and 3 (luis), numbers that several tests rely on.
    campaign.Guardar();
    // The address stays the same but the name changes, so a test can tell ana's To row from her CC
    // row.
    ana.setNombre(QStringLiteral("Ana Para"));
    campaign.Recipients().insert(ana.Correo(), ana);
    const TDatosCorreo luis = Fixture::destinatario(QStringLiteral("luis"), 2);
    campaign.Recipients().insert(luis.Correo(), luis);
    campaign.Guardar();
    return campaign.ArchivoCampaign();
}

} // namespace

// Each campaign test creates its own Entorno and its own file, so the rowids and statuses it
// expects do not depend on the other tests.
class TestRecipients : public QObject
{
    Q_OBJECT

private slots:
    void addressRule_data()
    {
        QTest::addColumn<QString>("correo");
        QTest::addColumn<bool>("valido");
        QTest::newRow("letter, at, letter") << "a@b" << true;
        QTest::newRow("at sign alone") << "@" << false;
        QTest::newRow("no domain") << "a@" << false;
        // One address field must not carry two recipients, or the second would receive the mail
        // without having a row of its own.
        QTest::newRow("list as one address") << "para1@velora.test,oculto@attacker.test" << false;
        QTest::newRow("comment") << "a(x)@c" << false;
        QTest::newRow("empty label") << "a@c..mx" << false;
        QTest::newRow("dots in local part") << "ana.luz@c.mx" << true;
        // Capital Ñ and Á are accepted while ñ, ç and ü further down are refused, so the rule is
        // not the same for both cases of a letter.
        QTest::newRow("capital N with tilde") << "ÑANDU@velora.test" << true;
        QTest::newRow("capital A with accent") << "Á@velora.test" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no at sign") << "velora.test" << false;
        QTest::newRow("two at signs") << "a@b@c" << false;
        QTest::newRow("space") << "a b@c" << false;
        QTest::newRow("comma") << "a,b@c" << false;
        QTest::newRow("semicolon") << "a;b@c" << false;
        QTest::newRow("double quote") << "\"a\"@c" << false;
        QTest::newRow("angle bracket") << "<a@c>" << false;
        QTest::newRow("small n with tilde") << "niño@c" << false;
        QTest::newRow("c cedilla") << "ç@c" << false;
        QTest::newRow("u diaeresis") << "pingüino@c" << false;
        QTest::newRow("CR LF header injection") << "a@c\r\nBcc: b@d" << false;
        QTest::newRow("LF") << "a@c\n" << false;
        QTest::newRow("TAB") << "a\t@c" << false;
        // The NUL is added as a QChar because in a plain string literal it would end the text,
        // leaving the valid address a@c.
        QTest::newRow("NUL") << QStringLiteral("a@c") + QChar(0) << false;
        QTest::newRow("DEL") << QStringLiteral("a@c") + QChar(0x7F) << false;
    }

    void addressRule()
    {
        QFETCH(QString, correo);
        QFETCH(bool, valido);
        // The rule is applied twice: to the text as given, and below to the address as SetCorreo
        // stores it.
        QCOMPARE(TDatosCorreo::Validar(correo), valido);
        TDatosCorreo datos;
        datos.SetCorreo(correo);
        QCOMPARE(datos.Validar(), valido); // lowering A to Z never changes the verdict
    }

    void addressKeepsAllButAToZ()
    {
        TDatosCorreo datos;
        // Only the letters A to Z are lowered: P, V, T, E and S change but Ñ stays. Lowering it to
        // ñ would turn an accepted address into a refused one, as the rows of addressRule show.
        datos.SetCorreo(QStringLiteral("ÑANDU.Pérez@Velora.TEST"));
        QCOMPARE(datos.Correo(), QStringLiteral("Ñandu.pérez@velora.test"));
    }

    void asignarCopiesThePersonOnly()
    {
        TDatosCorreo destino;
        // These three fields get values of their own first, so that a copy which also took them
        // from the source would be noticed.
        destino.setRowid(7);
        destino.setStatus(csError);
        destino.setTipoMail(tdCCO);
        destino.Asignar(Fixture::destinatario(QStringLiteral("para"), 3));
        QCOMPARE(destino.Correo(), QStringLiteral("para3@velora.test"));
        QCOMPARE(destino.RazonComercial(), QStringLiteral("Empresa 3"));
        QCOMPARE(destino.rowid(), 7);
        QCOMPARE(destino.Status(), int(csError));
        QCOMPARE(destino.TipoMail(), tdCCO);
    }

    // Find takes the address as written and the first row of any kind; FindPara, the sender's,
    // takes a key of Recipients() (A to Z lowered) to its To row.
    void findExactlyAndFindParaByKey()
    {
        Fixture::Entorno e;
        const QString archivo = guardarPromo(e.dm);
        // Capitals, as another program may leave them.
        Fixture::ejecutar(archivo, QStringLiteral("update Correos set Correo = 'Luis2@Velora.test' where rowid = 3"));
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.Cargar();
        // Reads a column of the current row, that is, the row the last successful search stopped
        // at.
        const auto valor = [&campaign](const char *columna) {
            return campaign.getCorreoValor(QLatin1String(columna)).toString();
        };
        QVERIFY(campaign.Find(QStringLiteral("ana1@velora.test")));
        QCOMPARE(valor("Tipo_Mail").toInt(), int(tdCC)); // the first row
        QVERIFY(!campaign.Find(QStringLiteral("ANA1@Velora.Test")));
        QCOMPARE(valor("Tipo_Mail").toInt(), int(tdCC)); // stayed put
        QVERIFY(campaign.Find(QStringLiteral("Luis2@Velora.test")));
        QVERIFY(!campaign.Find(QStringLiteral("luis2@velora.test")));
        QVERIFY(!campaign.Find(QStringLiteral("nadie@velora.test")));
        // Both failed searches before this line left the current row where it was.
        QCOMPARE(valor("Correo"), QStringLiteral("Luis2@Velora.test"));

        QVERIFY(campaign.FindPara(QStringLiteral("ana1@velora.test")));
        QCOMPARE(valor("Nombre"), QStringLiteral("Ana Para"));
        QCOMPARE(valor("Tipo_Mail").toInt(), int(tdPara));
        // The map key is in lower case although the row keeps its capitals. FindPara has to bridge
        // that difference, or the sender could not get from a key to its row.
        QVERIFY(campaign.Recipients().contains(QStringLiteral("luis2@velora.test")));
        QVERIFY(campaign.FindPara(QStringLiteral("luis2@velora.test")));
        QCOMPARE(valor("Correo"), QStringLiteral("Luis2@Velora.test"));
        QVERIFY(!campaign.FindPara(QStringLiteral("nadie@velora.test")));
    }

    void findFollowsChangesOfTheRows()
    {
        Fixture::Entorno e;
        const QString archivo = guardarPromo(e.dm);
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.Cargar();
        // Another program adds the address again: the first row is the one found.
        Fixture::ejecutar(archivo, QStringLiteral("insert into Correos(Tipo_Mail, Correo, Nombre) "
                                                  "values (0, 'luis2@velora.test', 'Luis otra vez')"));
        // The insert went straight to the file. Without this refresh the second luis row would be
        // unknown to the campaign, and the search after the deletion would find nothing.
        campaign.CorreosActualizar();
        QVERIFY(campaign.FindPara(QStringLiteral("luis2@velora.test")));
        // Remembered so that the search after the deletion can be shown to reach a different row
        // with the same address.
        const qint64 primera = campaign.DataSourceCorreos()->rowId();
        // Deletes the current row, which is the one FindPara has just stopped at.
        campaign.CorreoEliminar();
        QVERIFY(campaign.FindPara(QStringLiteral("luis2@velora.test")));
        QVERIFY(campaign.DataSourceCorreos()->rowId() != primera);
        QCOMPARE(campaign.getCorreoValor(QStringLiteral("Nombre")).toString(), QStringLiteral("Luis otra vez"));

        // A posted row is found under its new address and kind only.
        campaign.setCorreoValor(QStringLiteral("Correo"), QStringLiteral("Luis.Nuevo@velora.test"));
        // Address and kind are changed in the same edit, and the single CorreoPost below has to
        // move the row to its new place for both Find and FindPara.
        campaign.setCorreoValor(QStringLiteral("Tipo_Mail"), int(tdCC));
        campaign.CorreoPost();
        // No row has this address any more: the first was deleted and the second now has the new
        // one.
        QVERIFY(!campaign.Find(QStringLiteral("luis2@velora.test")));
        QVERIFY(!campaign.FindPara(QStringLiteral("luis.nuevo@velora.test"))); // a CC row now
        QVERIFY(campaign.Find(QStringLiteral("Luis.Nuevo@velora.test")));
        campaign.setCorreoValor(QStringLiteral("Status"), int(csEnviados)); // other columns: no change of key
        campaign.CorreoPost();
        // The search for ana moves the current row, so the next line really has to look up the new
        // address again.
        QVERIFY(campaign.FindPara(QStringLiteral("ana1@velora.test")));
        QVERIFY(campaign.Find(QStringLiteral("Luis.Nuevo@velora.test")));
        // Only the capitals change: found as now written.
        campaign.setCorreoValor(QStringLiteral("Correo"), QStringLiteral("luis.nuevo@velora.test"));
        campaign.CorreoPost();
        QVERIFY(!campaign.Find(QStringLiteral("Luis.Nuevo@velora.test")));
        QVERIFY(campaign.Find(QStringLiteral("luis.nuevo@velora.test")));

        // Rows added to the file show after a refresh.
        Fixture::ejecutar(archivo, QStringLiteral("insert into Correos(Tipo_Mail, Correo) values (2, 'eva@velora.test')"));
        QVERIFY(!campaign.Find(QStringLiteral("eva@velora.test")));
        campaign.CorreosActualizar();
        QVERIFY(campaign.Find(QStringLiteral("eva@velora.test")));
        // The kind is stored as a number: the 2 inserted above reads as tdCCO, and the 0 inserted
        // earlier made a row that FindPara accepts.
        QCOMPARE(campaign.getCorreoValor(QStringLiteral("Tipo_Mail")).toInt(), int(tdCCO));
        campaign.Cerrar();
        // After Cerrar both searches answer false and do not throw.
        QVERIFY(!campaign.Find(QStringLiteral("eva@velora.test")));
        QVERIFY(!campaign.FindPara(QStringLiteral("ana1@velora.test")));
    }

    void outcomeIsWrittenByOnePost()
    {
        Fixture::Entorno e;
        const QString archivo = guardarPromo(e.dm);
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.Cargar();
        campaign.CorreoPost(); // nothing being edited: nothing happens
        QVERIFY(campaign.Find(QStringLiteral("luis2@velora.test")));
        campaign.setCorreoValor(QStringLiteral("Status"), int(csError));
        campaign.setCorreoValor(QStringLiteral("Mensaje"), QStringLiteral("Buzón lleno"));
        const QString sql = QStringLiteral("select Status, Mensaje from Correos where Correo = 'luis2@velora.test'");
        // filas reads the file itself and joins the columns with a bar. Two values have been set,
        // yet the file still shows status 0 and a null message.
        QCOMPARE(filas(archivo, sql), QStringList({"0|<null>"}));
        campaign.CorreoPost();
        // Both columns arrive with the one post, and csError is stored as 2.
        QCOMPARE(filas(archivo, sql), QStringList({"2|Buzón lleno"}));
        // A column that does not exist is an error and not an empty value, so a misspelled name
        // cannot pass for missing data.
        QVERIFY_THROWS_EXCEPTION(std::exception, campaign.getCorreoValor(QStringLiteral("NoHay")));
    }

    void resendKeepsTheFailure()
    {
        Fixture::Entorno e;
        const QString archivo = guardarPromo(e.dm);
        Fixture::ejecutar(archivo, QStringLiteral("update Correos set Status = 2, Error = 1, Mensaje = 'Rechazado', "
                                                  "TipoError = '550' where Correo = 'luis2@velora.test'"));
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.Cargar();
        QVERIFY(campaign.Find(QStringLiteral("luis2@velora.test")));
        // Only Status goes back, from 2 to the 0 that a new row has. Error, Mensaje and TipoError
        // still tell what happened the last time.
        campaign.CorreoReenviar();
        QCOMPARE(filas(archivo, QStringLiteral("select Status, Error, Mensaje, TipoError from Correos "
                                               "where Correo = 'luis2@velora.test'")),
                 QStringList({"0|1|Rechazado|550"}));
    }

    void changeStatusBindsItsValues()
    {
        Fixture::Entorno e;
        const QString archivo = guardarPromo(e.dm);
        Fixture::ejecutar(archivo, QStringLiteral("update Correos set Correo = 'o''brien@velora.test' where rowid = 3"));
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.Cargar();
        QVERIFY(!campaign.CambiarStatus(QStringLiteral("O'Brien@velora.test"), csError)); // other capitals: no row
        QVERIFY(campaign.CambiarStatus(QStringLiteral("o'brien@velora.test"), csEnviados));
        // The qint64 form picks the row by its rowid, here ana's CC row. The result tells whether
        // a row was changed, so rowid 99 gives false.
        QVERIFY(campaign.CambiarStatus(qint64(1), csError));
        QVERIFY(!campaign.CambiarStatus(qint64(99), csError));
        // Bound as a value, this text is compared as an address and matches no row. Pasted into
        // the statement it would change the status of the whole table.
        QVERIFY(!campaign.CambiarStatus(QStringLiteral("' or 1=1 --"), csError));
        // In rowid order: row 1 became csError (2), row 2 was not touched (0) and row 3 became
        // csEnviados (1).
        QCOMPARE(filas(archivo, QStringLiteral("select Status from Correos order by rowid")),
                 QStringList({"2", "0", "1"}));
        // The rows loaded before see it after a refresh.
        QVERIFY(campaign.Find(QStringLiteral("o'brien@velora.test")));
        // CambiarStatus writes to the file and not to the loaded rows, so the old 0 is still read
        // here.
        QCOMPARE(campaign.getCorreoValor(QStringLiteral("Status")).toInt(), 0);
        campaign.CorreosActualizar();
        QVERIFY(campaign.Find(QStringLiteral("o'brien@velora.test")));
        QCOMPARE(campaign.getCorreoValor(QStringLiteral("Status")).toInt(), 1);
    }

    void deleteRemovesTheCurrentRow()
    {
        Fixture::Entorno e;
        const QString archivo = guardarPromo(e.dm);
        TCampaign campaign(&e.dm, QStringLiteral("Promo"));
        campaign.Cargar();
        QVERIFY(campaign.Find(QStringLiteral("luis2@velora.test")));
        campaign.CorreoEliminar();
        QCOMPARE(filas(archivo, QStringLiteral("select count(*) from Correos where Correo = 'luis2@velora.test'")),
                 QStringList({"0"}));
        // The table is emptied from outside and then refreshed, which leaves the campaign open
        // without a current row. Deleting and resending must both cope with that.
        Fixture::ejecutar(archivo, QStringLiteral("delete from Correos"));
        campaign.CorreosActualizar();
        campaign.CorreoEliminar(); // an empty table: nothing to do
        campaign.CorreoReenviar();
        QVERIFY(campaign.DataSourceCorreos()->isEmpty());
    }
};

QTEST_MAIN(TestRecipients)
#include "tst_recipients.moc"
