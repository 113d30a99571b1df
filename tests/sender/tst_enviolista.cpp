// The sender's list of campaigns with mails to send, and its account store.
#include "Fixtures.h"
#include "VeloraFixture.h"
#include "VentanaPrueba.h"

#include "db/DataSet.h"
#include "db/DbError.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using Fixture::ejecutar;

// Checks how a TdmWexo data module builds its list of campaigns and opens its account store,
// against real database files. Each test creates its own EntornoEnvio, has Fixture::crear write
// the databases, then edits rows with SQL through ejecutar, so the module sees the changes only
// when it reads the files again. That makes the order matter: edit, call ActualizarCampaigns,
// AbrirBase or AbrirCuentas, then compare.
class tst_EnvioLista : public QObject
{
    Q_OBJECT

private slots:
    // Listed: the campaigns with To rows to send, oldest first. Left out: one all sent, one
    // whose only pending rows are copies, and a broken file, which is reported.
    void listaDeCampaigns()
    {
        EntornoEnvio e;
        Fixture::Datos datos;
        // Nueva is created before Vieja and also sorts first by name, so only the dates set below
        // can put Vieja on top.
        datos.campaigns << Fixture::Campaign{QStringLiteral("Nueva"), 3, 0, 0}
                        << Fixture::Campaign{QStringLiteral("Vieja"), 2, 1, 0}
                        << Fixture::Campaign{QStringLiteral("Enviada"), 1, 0, 0}
                        << Fixture::Campaign{QStringLiteral("Copias"), 1, 1, 1};
        const Fixture::Resultado hecho = Fixture::crear(e.dm, datos);
        const QString nueva = hecho.campaigns.at(0).archivo;
        const QString vieja = hecho.campaigns.at(1).archivo;
        // One of the three To rows becomes sent without error, which gives Enviados 1 and
        // PorEnviar 2.
        ejecutar(nueva, QStringLiteral("update Campaigns set Fecha = '2025-03-01 08:00:00.000', Status = 3;"
                                       "update Correos set Status = 1, Error = 0 where Correo = 'para1@velora.test'"));
        ejecutar(vieja, QStringLiteral("update Campaigns set Fecha = '2024-01-05 10:30:00.000'"));
        ejecutar(hecho.campaigns.at(2).archivo, QStringLiteral("update Correos set Status = 2"));
        // Tipo_Mail 0 marks the To rows. The copies keep their pending status, so this campaign
        // still has unsent rows but nothing that lists it.
        ejecutar(hecho.campaigns.at(3).archivo, QStringLiteral("update Correos set Status = 1 where Tipo_Mail = 0"));
        Fixtures::writeFile(e.dm.RutaCampaigns() + QStringLiteral("Rota.cam"), "no es una campaña");

        TListaCampaigns &lista = *e.dm.memCampaigns();
        // The tester and the spy must exist before the rebuild: the tester checks the model's
        // signals while rows change, and the spy records only what is emitted after its creation.
        QAbstractItemModelTester tester(&lista);
        QSignalSpy errores(&e.dm, &TdmWexo::ExcepcionNoControlada);
        e.dm.ActualizarCampaigns();

        QCOMPARE(errores.size(), 1);
        QVERIFY2(errores.first().first().toString().contains(QStringLiteral("Rota.cam")),
                 qPrintable(errores.first().first().toString()));
        QCOMPARE(lista.Count(), 2);
        // Only pending To rows count: 3 - 1 from Nueva and 2 from Vieja, without Vieja's copy.
        QCOMPARE(e.dm.CorreosTotal(), 2 + 2);
        const QString base = e.dm.Base()->NombreBase();
        const QDateTime fechaVieja(QDate(2024, 1, 5), QTime(10, 30));
        const QDateTime fechaNueva(QDate(2025, 3, 1), QTime(8, 0));
        // Values follow the column order checked below. Total includes copies, so Vieja's 2 To
        // rows and 1 copy give 3, while PorEnviar stays at 2.
        const QVariantList primera = {12, "Vieja", vieja, TdmWexo::TextoFecha(fechaVieja) + " - Pendiente",
                                      fechaVieja, 3, 0, 2, base};
        // Stored as sent with errors, but with mails left to send its card reads pending.
        const QVariantList segunda = {12, "Nueva", nueva, TdmWexo::TextoFecha(fechaNueva) + " - Pendiente",
                                      fechaNueva, 3, 1, 2, base};
        // A column added to the model needs a value in both lists, or at() runs past their end. A
        // missing column would pass here and is caught by the header comparison.
        for (int columna = 0; columna < lista.columnCount(); ++columna) {
            QCOMPARE(lista.index(0, columna).data(), primera.at(columna));
            QCOMPARE(lista.index(1, columna).data(), segunda.at(columna));
        }
        QStringList campos;
        for (int columna = 0; columna < lista.columnCount(); ++columna)
            campos << lista.headerData(columna, Qt::Horizontal).toString();
        QCOMPARE(campos, QStringList({"Imagen", "Nombre", "Ruta", "Status", "Fecha", "Total", "Enviados",
                                      "PorEnviar", "Base"}));
        QCOMPARE(lista.Fila(0).PorEnviar, lista.index(0, TdmWexo::colPorEnviar).data().toInt());

        // Sent since: the list follows at the next rebuild.
        ejecutar(vieja, QStringLiteral("update Correos set Status = 1"));
        e.dm.ActualizarCampaigns();
        QCOMPARE(lista.Count(), 1);
        // With Vieja gone, Nueva moves up to row 0 and the total falls from 4 to 2.
        QCOMPARE(lista.Fila(0).Nombre, QStringLiteral("Nueva"));
        QCOMPARE(e.dm.CorreosTotal(), 2);
    }

    // Opening a main database reopens the account store; AbrirCuentas picks active or all.
    void basesYCuentas()
    {
        EntornoEnvio e;
        Fixture::Datos datos;
        for (const QString &letra : {QStringLiteral("a"), QStringLiteral("b")}) {
            Fixture::Cuenta cuenta;
            cuenta.nombre = QStringLiteral("Cuenta ") + letra;
            cuenta.correo = letra + QStringLiteral("@velora.test");
            cuenta.servidor = QStringLiteral("127.0.0.1");
            datos.cuentas << cuenta;
        }
        const Fixture::Resultado hecho = Fixture::crear(e.dm, datos);
        ejecutar(hecho.base, QStringLiteral("update Cuentas set Activa = 0 where Correo_Electronico = 'a@velora.test'"));
        // This reference is used across every close and reopen below, so the module has to keep
        // the same store object.
        TCuentas &cuentas = *e.dm.Cuentas();
        QCOMPARE(e.dm.dtsCuentas(), cuentas.Dataset());

        e.dm.CerrarBase();
        QVERIFY(!cuentas.Abierta());
        QVERIFY(e.dm.AbrirBase(datos.base));
        // Reopening shows the inactive account too, so the count is 2 until AbrirCuentas(true)
        // leaves only b.
        QCOMPARE(cuentas.Count(), 2);
        e.dm.AbrirCuentas(true);
        QCOMPARE(cuentas.Count(), 1);
        QCOMPARE(cuentas.CorreoElectronico(), QStringLiteral("b@velora.test"));
        QVERIFY(e.dm.AbrirBase()); // the open database again; the filter stays
        QCOMPARE(cuentas.Count(), 1);
        e.dm.AbrirCuentas(false);
        QCOMPARE(cuentas.Count(), 2);
        QCOMPARE(cuentas.CorreoElectronico(), QStringLiteral("a@velora.test"));

        e.dm.CerrarBase();
        QVERIFY_THROWS_EXCEPTION(Db::Error, e.dm.AbrirBase(QStringLiteral("NoExiste.sdb")));
        // A failed open must leave the store closed, not showing accounts of the previous
        // database.
        QVERIFY(!cuentas.Abierta());
    }
};

QTEST_MAIN(tst_EnvioLista)
#include "tst_enviolista.moc"
