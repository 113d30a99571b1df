/*
 * Checks that an options object keeps three states apart: the row it loaded, the values set on it,
 * and the row stored in the database. A setter changes what the same object returns at once, but
 * the table changes only at Guardar, so the tests read the result back through a second TOpciones
 * or through plain SQL. Closing the base discards both the loaded row and the pending values, and
 * the next read after reopening loads again. A missing row reads as zero values and is created by
 * the first Guardar that has something to write.
 */
#include "ModuloPrueba.h"

#include "db/DbError.h"
#include "db/Statement.h"
#include "uOpciones.h"

#include <QtTest>

class TestOpciones : public QObject
{
    Q_OBJECT

private slots:
    void writtenValuesAreStoredByGuardar()
    {
        BasePrueba base;
        TOpciones *opciones = base.dm.Opciones();
        QCOMPARE(opciones->Owner(), &base.dm);
        opciones->setRazonSocial(QStringLiteral("Dravik S.A. de C.V."));
        opciones->setCorreosBloque(50);
        opciones->setEsperaBloque(3600);
        opciones->setEsperaCorreos(12);
        opciones->setMinutosPorEnviar(90);
        opciones->setTotalCorreosDia(500);
        opciones->setCambioAutomatico(true);
        opciones->setCorreosCambiar(25);
        opciones->setCuentaPredeterminada(7);
        opciones->setRespuestaLectura(true);
        opciones->setRespuestaMail(QStringLiteral("respuestas@dravik.mx"));
        opciones->setAlTerminarCampaign(TAlTerminarCampaign::tmContinuar);
        // Pending until Guardar: other readers still see the stored row.
        QCOMPARE(opciones->CorreosBloque(), 50);
        QCOMPARE(base.dm.Empresa(), QStringLiteral("Empresa de Prueba"));

        opciones->Guardar();
        QCOMPARE(base.dm.Empresa(), QStringLiteral("Dravik S.A. de C.V."));
        // A second object on the same module holds none of the values set above, so what it
        // returns must have come from the table.
        const TOpciones leidas(&base.dm);
        QCOMPARE(leidas.RazonSocial(), QStringLiteral("Dravik S.A. de C.V."));
        QCOMPARE(leidas.CorreosBloque(), 50);
        QCOMPARE(leidas.EsperaBloque(), 3600);
        QCOMPARE(leidas.EsperaCorreos(), 12);
        QCOMPARE(leidas.MinutosPorEnviar(), 90);
        QCOMPARE(leidas.TotalCorreosDia(), 500);
        QVERIFY(leidas.CambioAutomatico());
        QCOMPARE(leidas.CorreosCambiar(), 25);
        QCOMPARE(leidas.CuentaPredeterminada(), 7);
        QVERIFY(leidas.RespuestaLectura());
        QCOMPARE(leidas.RespuestaMail(), QStringLiteral("respuestas@dravik.mx"));
        QCOMPARE(leidas.AlTerminarCampaign(), TAlTerminarCampaign::tmContinuar);
        // One row after Guardar shows that the existing row was updated and no other was inserted
        // beside it.
        Db::Statement filas(base.dm.Conexion(), QStringLiteral("select count(*) from Opciones"));
        QVERIFY(filas.next());
        QCOMPARE(filas.integer(0), 1);
    }

    void closingTheBaseDropsTheLoadedRow()
    {
        BasePrueba base;
        TOpciones *opciones = base.dm.Opciones();
        // This first read loads the row, so it has to come before the update below. Otherwise
        // Espera_Correos would be loaded as 30 and the check for 0 would fail.
        QCOMPARE(opciones->CorreosBloque(), 0);
        opciones->setCorreosBloque(99); // never stored
        base.exec(QStringLiteral("update Opciones set Espera_Correos = 30"));
        QCOMPARE(opciones->EsperaCorreos(), 0); // the row as loaded

        base.dm.CerrarBase();
        // With the base closed the getter throws; it returns neither the pending 99 nor a default.
        QVERIFY_THROWS_EXCEPTION(Db::Error, opciones->CorreosBloque());
        base.dm.AbrirBase(base.path);
        // The row is read afresh: the 30 written behind the object now shows, and the pending 99
        // has given way to the stored 0.
        QCOMPARE(opciones->EsperaCorreos(), 30);
        QCOMPARE(opciones->CorreosBloque(), 0);
    }

    void respuestaLectura_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("2") << 2 << true;
        // Any stored value other than 0 counts as true. Comparing with 1 would fail this row and
        // the one for 2.
        QTest::newRow("-1") << -1 << true;
    }

    void respuestaLectura()
    {
        QFETCH(int, stored);
        QFETCH(bool, expected);
        BasePrueba base;
        base.exec(QStringLiteral("update Opciones set Respuesta_Lectura = %1").arg(stored));
        QCOMPARE(base.dm.Opciones()->RespuestaLectura(), expected);
    }

    void emptyTableReadsZeroAndGetsItsRowOnWrite()
    {
        BasePrueba base;
        base.exec(QStringLiteral("delete from Opciones"));
        TOpciones *opciones = base.dm.Opciones();
        QCOMPARE(opciones->CuentaPredeterminada(), 0);
        QCOMPARE(opciones->RazonSocial(), QString());
        QVERIFY(!opciones->CambioAutomatico());
        QCOMPARE(opciones->AlTerminarCampaign(), TAlTerminarCampaign::tmDetenerEnvio);

        opciones->setCorreosBloque(40);
        opciones->setRazonSocial(QStringLiteral("Nueva"));
        opciones->Guardar();
        opciones->Guardar(); // nothing pending: no second row

        const TOpciones leidas(&base.dm);
        QCOMPARE(leidas.CorreosBloque(), 40);
        QCOMPARE(leidas.RazonSocial(), QStringLiteral("Nueva"));
        QCOMPARE(leidas.EsperaBloque(), 0);
        // EsperaBloque() gives 0 for a null column as well, so the null is asked for in SQL: a
        // column nobody set stays null in the new row.
        Db::Statement filas(base.dm.Conexion(), QStringLiteral("select count(*), Espera_Bloque is null from Opciones"));
        QVERIFY(filas.next());
        QCOMPARE(filas.integer(0), 1);
        QVERIFY(filas.boolean(1));
    }
};

QTEST_MAIN(TestOpciones)
#include "tst_opciones.moc"
