/*
 * Exercises the account list against a real database: order, filter, search, adding, copying,
 * editing, and behaviour when empty or closed. The tests share a four-row table whose rowids,
 * Orden values and active flags disagree on purpose, so a mix-up between position, rowid and order
 * shows. TCuentas works as a cursor over the table while TCuenta is a plain copy of one account's
 * values. Stored results are read back through a second TCuentas or a second connection, so that a
 * value merely held in memory cannot pass.
 */
#include "ModuloPrueba.h"

#include "db/DataSet.h"
#include "db/DbError.h"
#include "db/Statement.h"
#include "uCuentas.h"
#include "uVentanasCuentas.h"

#include <QDialog>
#include <QtTest>

namespace {

// Listed by Orden, ties by rowid: Primera (3), Segunda (1), Empate (4), Inactiva (2).
void crearCuentas(BasePrueba &base)
{
    // Segunda and Empate share Orden 2, which makes the rowid decide between them. Empate has
    // Activa 2, so the active filter must accept a nonzero value other than 1. The password of
    // Inactiva holds both kinds of quote, which a copy has to carry over unchanged.
    base.exec(QStringLiteral(
        "insert into Cuentas (rowid, Activa, Orden, Nombre, Correo_Electronico, Servidor, Puerto, Usuario, Clave,"
        " Autenticacion, UseTLS, Encriptacion) values"
        " (1, 1, 2, 'Segunda', 'segunda@dravik.mx', 'smtp.dravik.mx', 587, 'segunda', 'x1', 1, 2, 5),"
        " (2, 0, 5, 'Inactiva', 'inactiva@dravik.mx', 'mail.dravik.mx', 465, 'inactiva', 'p\"q''r', 1, 1, 1),"
        " (3, 1, 1, 'Primera', 'primera@dravik.mx', 'smtp.dravik.mx', 25, '', '', 0, 0, 0),"
        " (4, 2, 2, 'Empate', 'empate@dravik.mx', 'smtp.dravik.mx', 587, 'empate', 'x4', 1, 3, 1)"));
}

// The values differ from those of the four stored rows in name, server, port and user, so a field
// left behind from another account is noticed.
TCuenta cuentaNueva()
{
    TCuenta cuenta;
    cuenta.setActiva(true);
    cuenta.setOrden(1); // not used by Agregar
    cuenta.setNombre(QStringLiteral("Nueva"));
    cuenta.setCorreoElectronico(QStringLiteral("nueva@dravik.mx"));
    cuenta.setServidor(QStringLiteral("smtp.nueva.mx"));
    cuenta.setPuerto(2525);
    cuenta.setUsuario(QStringLiteral("nueva"));
    cuenta.setClave(QStringLiteral("s3creta"));
    cuenta.setUseTLS(3);
    cuenta.setAutenticacion(true);
    cuenta.setEncriptacion(5);
    return cuenta;
}

// Orden is left out because Agregar and Duplicar choose their own; tests that care compare it
// separately. A failing QCOMPARE returns from this helper only: the test is marked as failed, but
// its caller carries on.
void compararCuentas(const TCuenta &a, const TCuenta &b)
{
    QCOMPARE(a.Activa(), b.Activa());
    QCOMPARE(a.Nombre(), b.Nombre());
    QCOMPARE(a.CorreoElectronico(), b.CorreoElectronico());
    QCOMPARE(a.Servidor(), b.Servidor());
    QCOMPARE(a.Puerto(), b.Puerto());
    QCOMPARE(a.Usuario(), b.Usuario());
    QCOMPARE(a.Clave(), b.Clave());
    QCOMPARE(a.UseTLS(), b.UseTLS());
    QCOMPARE(a.Autenticacion(), b.Autenticacion());
    QCOMPARE(a.Encriptacion(), b.Encriptacion());
}

// An editor that closes positively with a given account, as a user confirming it would.
class EditorConfirmado : public TVentanasCuentas
{
public:
    explicit EditorConfirmado(const TCuenta &cuenta) : m_cuenta(cuenta) {}
    // Only the editor is needed by the test that uses this class, so the list and the assistant
    // are not provided.
    std::unique_ptr<TVentanaListaCuentas> CrearLista(TdmBase *) const override { return nullptr; }
    std::unique_ptr<TVentanaCuenta> CrearAsistente(TdmBase *) const override { return nullptr; }
    // The account and flag passed in are ignored: what comes back from the dialog is the account
    // given to the constructor.
    std::unique_ptr<TVentanaCuenta> CrearEditor(TdmBase *, const TCuenta &, bool) const override
    {
        return std::make_unique<Ventana>(m_cuenta);
    }

private:
    class Ventana : public TVentanaCuenta
    {
    public:
        explicit Ventana(const TCuenta &cuenta) : m_cuenta(cuenta) {}
        // Returns at once without opening a window or waiting for input, so the test runs
        // unattended.
        int ShowModal() override { return QDialog::Accepted; }
        TCuenta Cuenta() const override { return m_cuenta; }

    private:
        TCuenta m_cuenta;
    };
    TCuenta m_cuenta;
};

} // namespace

class TestCuentas : public QObject
{
    Q_OBJECT

private slots:
    // Follows one cursor through filling, filtering and closing, so each step depends on where the
    // one before it left the current account.
    void listOrderFilterAndFill()
    {
        BasePrueba base;
        crearCuentas(base);
        TCuentas *cuentas = base.dm.Cuentas();
        QVERIFY(!cuentas->Abierta());
        cuentas->Abrir();
        QCOMPARE(cuentas->Nombre(), QStringLiteral("Primera"));
        // Actual() counts from 1; Empate, third in the list, gives 3 below.
        QCOMPARE(cuentas->Actual(), 1);
        QVERIFY(cuentas->Locate(QStringLiteral("Empate")));

        QStringList nombres = {QStringLiteral("ya estaba")};
        // Fill appends to what the list already holds, and walks the accounts without moving the
        // current one.
        cuentas->Fill(nombres);
        QCOMPARE(nombres, QStringList({"ya estaba", "Primera", "Segunda", "Empate", "Inactiva"}));
        QCOMPARE(cuentas->Nombre(), QStringLiteral("Empate"));
        QCOMPARE(cuentas->Actual(), 3);

        // Changing the filter reloads the list but stays on Empate, since that account is still
        // listed. Of the 4 accounts only Inactiva drops out, leaving 3.
        cuentas->setMostrarSoloActivas(true);
        QVERIFY(cuentas->MostrarSoloActivas());
        QCOMPARE(cuentas->Count(), 3);
        QCOMPARE(cuentas->Nombre(), QStringLiteral("Empate"));
        nombres.clear();
        cuentas->Fill(nombres);
        QCOMPARE(nombres, QStringList({"Primera", "Segunda", "Empate"}));
        cuentas->Last();
        // Stepping past the last account sets Eof but leaves that account current, so its fields
        // can still be read.
        cuentas->Next();
        QVERIFY(cuentas->Eof());
        QCOMPARE(cuentas->Nombre(), QStringLiteral("Empate"));

        cuentas->setMostrarSoloActivas(false);
        QCOMPARE(cuentas->Count(), 4);
        cuentas->Cerrar();
        nombres.clear();
        // With the list closed, Fill adds nothing and does not throw.
        cuentas->Fill(nombres);
        QVERIFY(nombres.isEmpty());
    }

    // A failed search must leave the cursor where it was, hence "Segunda" in the rows that find
    // nothing. Names match whole and with their exact case.
    void locate_data()
    {
        QTest::addColumn<QVariant>("clave"); // a rowid or a name
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("current");
        QTest::newRow("name") << QVariant(QStringLiteral("Inactiva")) << true << "Inactiva";
        QTest::newRow("name in other case") << QVariant(QStringLiteral("inactiva")) << false << "Segunda";
        QTest::newRow("part of a name") << QVariant(QStringLiteral("Inactiv")) << false << "Segunda";
        QTest::newRow("rowid") << QVariant(qint64(4)) << true << "Empate";
        QTest::newRow("missing rowid") << QVariant(qint64(99)) << false << "Segunda";
    }

    void locate()
    {
        QFETCH(QVariant, clave);
        QFETCH(bool, found);
        QFETCH(QString, current);
        BasePrueba base;
        crearCuentas(base);
        TCuentas *cuentas = base.dm.Cuentas();
        cuentas->Abrir();
        // Starts on rowid 1, Segunda, which is not the first account listed, so a search that
        // falls back to the first row is told apart from one that stays put.
        QVERIFY(cuentas->Locate(qint64(1)));
        // The type held by the variant chooses the overload: text searches by name, a number by
        // rowid.
        const bool result = clave.typeId() == QMetaType::QString ? cuentas->Locate(clave.toString())
                                                                 : cuentas->Locate(clave.toLongLong());
        QCOMPARE(result, found);
        QCOMPARE(cuentas->Nombre(), current);
    }

    void agregarGoesAfterHiddenAccounts()
    {
        BasePrueba base;
        crearCuentas(base);
        TCuentas *cuentas = base.dm.Cuentas();
        cuentas->Abrir();
        cuentas->setMostrarSoloActivas(true);
        cuentas->Agregar(cuentaNueva());

        // Past Orden 5 of the hidden inactive account, not 3 listed + 1.
        QCOMPARE(cuentas->Orden(), 6);
        // The 3 active accounts plus the new one, which is active and so passes the filter; it is
        // listed last and is current.
        QCOMPARE(cuentas->Count(), 4);
        QCOMPARE(cuentas->Actual(), 4);
        compararCuentas(cuentas->CuentaActual(), cuentaNueva());
        const qint64 id = cuentas->ID();
        QVERIFY(id > 4);

        // A separate list without the filter reads the stored rows, and finds the new account last
        // there too, since Orden 6 follows 5.
        TCuentas otras(&base.dm);
        otras.Abrir();
        otras.Last();
        QCOMPARE(otras.ID(), id);
        compararCuentas(otras.CuentaActual(), cuentaNueva());
    }

    // The copy takes every compared field, including Activa, but gets its own rowid and the next
    // free Orden: 5 + 1 = 6.
    void duplicarKeepsAnInactiveAccountInactive()
    {
        BasePrueba base;
        crearCuentas(base);
        TCuentas *cuentas = base.dm.Cuentas();
        cuentas->Abrir();
        QVERIFY(cuentas->Locate(QStringLiteral("Inactiva")));
        const TCuenta original = cuentas->CuentaActual();
        QVERIFY(cuentas->Duplicar());
        QVERIFY(cuentas->ID() != 2);
        QCOMPARE(cuentas->Orden(), 6);
        QVERIFY(!cuentas->Activa());
        compararCuentas(cuentas->CuentaActual(), original);
        QCOMPARE(cuentas->Count(), 5);

        // The copy was last in the list, so deleting it makes the account before it current, which
        // is the original with Orden 5.
        cuentas->Delete();
        QCOMPARE(cuentas->Count(), 4);
        QCOMPARE(cuentas->Nombre(), QStringLiteral("Inactiva"));
    }

    // Each setter stores its own change, with no separate post by the caller: the data set is back
    // in Browse state afterwards. The account changed is Primera, rowid 3, which is current right
    // after opening.
    void writesAreStoredAtOnce()
    {
        BasePrueba base;
        crearCuentas(base);
        TCuentas *cuentas = base.dm.Cuentas();
        cuentas->Abrir();
        cuentas->setNombre(QStringLiteral("Renombrada"));
        cuentas->setPuerto(465);
        cuentas->setUseTLS(1);
        cuentas->setActiva(false);
        QVERIFY(cuentas->UsaSSL());
        QCOMPARE(cuentas->Dataset()->state(), Db::DataSet::State::Browse);

        // A second connection to the same file sees only committed data, so these values prove
        // that the writes did not stay in an open transaction.
        Db::Connection otra;
        otra.open(base.path);
        Db::Statement fila(otra, QStringLiteral("select Nombre, Puerto, UseTLS, Activa from Cuentas where rowid = 3"));
        QVERIFY(fila.next());
        QCOMPARE(fila.text(0), QStringLiteral("Renombrada"));
        QCOMPARE(fila.integer(1), 465);
        QCOMPARE(fila.integer(2), 1);
        QCOMPARE(fila.integer(3), 0);
    }

    // With only active accounts listed, an account edited into an inactive one is stored whole
    // and the account listed after it keeps its settings.
    void editarInactivaConFiltro()
    {
        // The danger is in the order of writes: if Activa were stored and the list reloaded before
        // the other fields, Primera would leave the filter and the remaining values would land on
        // Segunda.
        BasePrueba base;
        crearCuentas(base);
        TCuentas *cuentas = base.dm.Cuentas();
        cuentas->Abrir();
        cuentas->setMostrarSoloActivas(true);
        QVERIFY(cuentas->Locate(qint64(3))); // Primera, with Segunda listed after it
        TCuenta editada = cuentaNueva();
        editada.setActiva(false);
        // Unlike Agregar, editing keeps the Orden given by the editor, so 7 replaces 1.
        editada.setOrden(7);
        cuentas->setVentanas(std::make_unique<EditorConfirmado>(editada));
        // Segunda is copied before the edit through its own list, which leaves the cursor of the
        // list under test on Primera.
        const TCuenta segunda = [&] {
            TCuentas todas(&base.dm);
            todas.Abrir();
            todas.Locate(qint64(1));
            return todas.CuentaActual();
        }();
        QVERIFY(cuentas->Editar(false));

        TCuentas todas(&base.dm);
        todas.Abrir();
        QVERIFY(todas.Locate(qint64(3)));
        compararCuentas(todas.CuentaActual(), editada);
        QCOMPARE(todas.Orden(), 7);
        QVERIFY(todas.Locate(qint64(1)));
        compararCuentas(todas.CuentaActual(), segunda);
        QCOMPARE(todas.Orden(), 2);
        // Three accounts were active and the edited one no longer is, so the filtered list drops
        // to 2.
        QCOMPARE(cuentas->Count(), 2);
    }

    // Without a current account, position is 0, Duplicar reports false and adds nothing, and a
    // setter throws instead of writing. The first account added to an empty table gets Orden 1.
    void emptyTable()
    {
        BasePrueba base;
        TCuentas *cuentas = base.dm.Cuentas();
        cuentas->Abrir();
        QCOMPARE(cuentas->Count(), 0);
        QVERIFY(cuentas->Eof());
        QCOMPARE(cuentas->Actual(), 0);
        QVERIFY(!cuentas->Duplicar());
        QCOMPARE(cuentas->Count(), 0);
        QVERIFY_THROWS_EXCEPTION(Db::Error, cuentas->setNombre(QStringLiteral("Nadie")));

        cuentas->Agregar(cuentaNueva());
        QCOMPARE(cuentas->Orden(), 1);
        QCOMPARE(cuentas->Count(), 1);
    }

    // Closing the base closes the list with it. Count() then answers 0, while reading a field
    // throws.
    void closesWithTheBase()
    {
        BasePrueba base;
        crearCuentas(base);
        TCuentas *cuentas = base.dm.Cuentas();
        cuentas->Abrir();
        base.dm.CerrarBase();
        QVERIFY(!cuentas->Abierta());
        QCOMPARE(cuentas->Count(), 0);
        QVERIFY_THROWS_EXCEPTION(Db::Error, cuentas->Nombre());
    }

    // Assign copies every compared field and Orden, but leaves the target's own Activa, which is
    // false in a new TCuenta. The source is made inactive afterwards so that the comparison covers
    // the remaining fields.
    void assignKeepsActiva()
    {
        TCuenta inactiva;
        TCuenta activa = cuentaNueva();
        inactiva.Assign(activa);
        QVERIFY(!inactiva.Activa());
        QCOMPARE(inactiva.Orden(), 1);
        activa.setActiva(false);
        compararCuentas(inactiva, activa);
    }
};

QTEST_MAIN(TestCuentas)
#include "tst_cuentas.moc"
