/*
 * Tests bulk changes to companies, the text that reports their total, and the set of persons
 * packed in a byte. CalificarEmpresas and CambiarColor receive the target rowids as text, and the
 * tests then read the table directly to see exactly which rows were marked. The same list format
 * rules apply to both methods, and a list that breaks them must throw before any row is touched.
 */
#include "ModuloPrueba.h"

#include "db/DbError.h"
#include "db/Statement.h"
#include "uEmpresas.h"
#include "uPersonas.h"

#include <QLocale>
#include <QtTest>

namespace {

// Companies with rowids 1 to count.
void crearEmpresas(BasePrueba &base, int count)
{
    // The recursion counts from 1 up to count. The first condition matters for 0: it yields no
    // starting row, so no company is inserted.
    base.exec(QStringLiteral("with recursive n(i) as (select 1 where %1 > 0 union all select i + 1 from n where i < %1)"
                             " insert into Empresas (rowid, RAZON_SOCIAL) select i, 'Empresa ' || i from n")
                  .arg(count));
}

// "rowid:value" of every row whose column is set, in rowid order.
QStringList marcadas(BasePrueba &base, const QString &columna)
{
    // The column is placed in the SQL text because a bound parameter can stand for a value but not
    // for a column name.
    Db::Statement query(base.dm.Conexion(),
                        QStringLiteral("select rowid, %1 from Empresas where %1 is not null order by rowid").arg(columna));
    QStringList filas;
    while (query.next())
        filas << query.text(0) + u':' + query.text(1);
    return filas;
}

} // namespace

class TestEmpresas : public QObject
{
    Q_OBJECT

private slots:
    void calificarEmpresas()
    {
        BasePrueba base;
        crearEmpresas(base, 10);
        TEmpresas *empresas = base.dm.Empresas();
        // Every rowid is followed by a comma and a blank, the last one included. The result tells
        // whether any row changed, so the list below with rowids beyond 10 gives false and leaves
        // the three earlier marks alone.
        QVERIFY(empresas->CalificarEmpresas(QStringLiteral("3, 7, 9, "), 5));
        QCOMPARE(marcadas(base, QStringLiteral("Calificacion")), QStringList({"3:5", "7:5", "9:5"}));
        QVERIFY(!empresas->CalificarEmpresas(QStringLiteral("11, 200, "), 4));
        QCOMPARE(marcadas(base, QStringLiteral("Calificacion")).size(), 3);
    }

    void cambiarColorStoresTheTextAsGiven()
    {
        BasePrueba base;
        crearEmpresas(base, 10);
        // Double quotes and an apostrophe in one value would break a statement that merely wrapped
        // the text in either kind of quote.
        const QString color = QStringLiteral("rojo \"vivo\" d'Or");
        QVERIFY(base.dm.Empresas()->CambiarColor(color, QStringLiteral("3, 7, 9, ")));
        QCOMPARE(marcadas(base, QStringLiteral("Color")),
                 QStringList({"3:" + color, "7:" + color, "9:" + color}));
        QVERIFY(marcadas(base, QStringLiteral("Calificacion")).isEmpty());
    }

    // With 2500 rowids in one list, every row must be reached, so no part of a long list may be
    // dropped.
    void longListsReachEveryRow()
    {
        BasePrueba base;
        crearEmpresas(base, 2500);
        QString lista;
        for (int id = 1; id <= 2500; ++id)
            lista += QString::number(id) + QStringLiteral(", ");
        QVERIFY(base.dm.Empresas()->CalificarEmpresas(lista, 2));
        QCOMPARE(marcadas(base, QStringLiteral("Calificacion")).size(), 2500);
    }

    // The format is strict: digits, then a comma and one blank, repeated. Lists that merely look
    // tidy, such as "3, 7, 9", are refused just like those carrying SQL.
    void badListsAreRefused_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::newRow("empty") << "";
        QTest::newRow("no final separator") << "3, 7, 9";
        QTest::newRow("no blanks") << "3,7,9,";
        QTest::newRow("leading blank") << " 3, 7, ";
        QTest::newRow("empty item") << "3, , 7, ";
        QTest::newRow("negative") << "-3, ";
        QTest::newRow("too long a number") << "1234567890123456789, ";
        QTest::newRow("SQL") << "3) or (1=1, ";
        QTest::newRow("second statement") << "3, 7; delete from Empresas, ";
    }

    void badListsAreRefused()
    {
        QFETCH(QString, lista);
        BasePrueba base;
        crearEmpresas(base, 10);
        QVERIFY_THROWS_EXCEPTION(Db::Error, base.dm.Empresas()->CalificarEmpresas(lista, 1));
        QVERIFY_THROWS_EXCEPTION(Db::Error, base.dm.Empresas()->CambiarColor(QStringLiteral("azul"), lista));
        QVERIFY(marcadas(base, QStringLiteral("Calificacion")).isEmpty());
        QVERIFY(marcadas(base, QStringLiteral("Color")).isEmpty());
        // All ten names are still there, so the delete in the last data row was not run.
        QCOMPARE(marcadas(base, QStringLiteral("RAZON_SOCIAL")).size(), 10);
    }

    void totalTexto_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma separator") << "es_MX" << 12345 << "12,345 Empresas registradas";
        QTest::newRow("none") << "es_MX" << 0 << "0 Empresas registradas";
        QTest::newRow("dot separator") << "de_DE" << 1234 << "1.234 Empresas registradas";
    }

    void totalTexto()
    {
        QFETCH(QString, locale);
        QFETCH(int, count);
        QFETCH(QString, expected);
        BasePrueba base;
        crearEmpresas(base, count);
        TEmpresas *empresas = base.dm.Empresas();
        QCOMPARE(empresas->Total(), 0); // the company data set is not loaded yet
        base.dm.AbrirEmpresas(false);
        QCOMPARE(empresas->Total(), count);

        // The default locale is shared by the whole process. It is restored before the comparison,
        // because a failing QCOMPARE returns at once and would leave the changed locale to later
        // tests.
        const QLocale anterior;
        QLocale::setDefault(QLocale(locale));
        const QString texto = empresas->TotalTexto();
        QLocale::setDefault(anterior);
        QCOMPARE(texto, expected);
    }

    // Person n is bit n - 1 of the byte. For example 0x20 has only bit 5 set, giving person 6, and
    // 0xC0 has bits 6 and 7, giving persons 7 and 8.
    void personas_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("count");
        QTest::addColumn<TArrayPersona>("seleccionados"); // appended to {6}
        QTest::newRow("empty") << 0 << 0 << TArrayPersona{6};
        QTest::newRow("persons 1 and 3") << int(TPersonas{TPersona::ePersona1, TPersona::ePersona3}.toByte()) << 2
                                         << TArrayPersona{6, 1, 3};
        QTest::newRow("person 6") << 0x20 << 1 << TArrayPersona{6, 6};
        QTest::newRow("bits 6 and 7") << 0xC0 << 2 << TArrayPersona{6, 7, 8};
        QTest::newRow("all bits") << 0xFF << 8 << TArrayPersona{6, 1, 2, 3, 4, 5, 6, 7, 8};
    }

    void personas()
    {
        QFETCH(int, byte);
        QFETCH(int, count);
        QFETCH(TArrayPersona, seleccionados);
        TPersonaSeleccionados personas;
        personas.Assign(TPersonas(quint8(byte)));
        QCOMPARE(personas.Count(), count);
        // The list starts with a 6 to show that Seleccionados appends in ascending order and keeps
        // duplicates: person 6 gives {6, 6}.
        TArrayPersona lista = {6};
        personas.Seleccionados(lista);
        QCOMPARE(lista, seleccionados);

        TPersonaSeleccionados copia;
        copia.Assign(personas);
        QCOMPARE(copia.Personas().toByte(), quint8(byte));
        // Assigning an empty selection replaces the previous persons instead of adding to them.
        copia.Assign(TPersonaSeleccionados());
        QVERIFY(copia.Personas().isEmpty());
        QCOMPARE(copia.Count(), 0);
    }
};

QTEST_MAIN(TestEmpresas)
#include "tst_empresas.moc"
