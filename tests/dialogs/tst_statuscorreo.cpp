// CambiarEmailStatus through a real dlopen of libVelora01.so, on a main database where the
// same address sits in several contact slots of several companies.
#include "ConductorModal.h"
#include "Fixtures.h"
#include "Manejo.h"
#include "TempHome.h"
#include "VeloraFixture.h"
#include "Velora01Biblioteca.h"

#include <QClipboard>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>

namespace {

// Drives the mail-status dialog with scripted steps and compares the flags stored in Empresas
// before and after. init() gives each test a new home and a database with the three companies of
// llenar(). A test then registers its steps on a ConductorModal and calls cambiar(), which blocks
// until the dialog closes, so the steps have to be registered first. What the conductor complains
// of is kept in m_problemas and fails the test in cleanup().
const QString Dialogo = QStringLiteral("frmCambiarStatusMail");
const QString Baja = QStringLiteral("baja@example.mx");
// The quote has to be doubled inside an SQL literal, as llenar() and the trigger of
// fallaDeshaceTodo() do, but goes into the dialog as it is.
const QString Comilla = QStringLiteral("o'brien@example.mx");

QPlainTextEdit *memo(QWidget *d)
{
    return control<QPlainTextEdit>(d, QStringLiteral("memCuentas"));
}

// Through the clipboard, as the user pastes a list copied elsewhere.
void pegar(QWidget *d, const QString &lista)
{
    QApplication::clipboard()->setText(lista);
    memo(d)->setFocus();
    memo(d)->paste();
}

// ejecutar() samples this with an untouched memo, with blank lines and with a real list.
bool ejecutarActivo(QWidget *d)
{
    return control<QPushButton>(d, QStringLiteral("btnEjecutar"))->isEnabled();
}

} // namespace

class TstStatusCorreo : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    QString m_base;
    // One window serves all the tests as the owner handed to the library. Being a widget, it needs
    // the QApplication that QTEST_MAIN creates before this object.
    QMainWindow m_anfitrion;
    QStringList m_problemas;

    // Addresses per company, slots 1 to 6 (NULL where the list says so); every flag starts
    // true except slot 3 of the third company.
    void llenar() const
    {
        const QString q = QStringLiteral("'");
        // replace() works in place, hence the copy of the constant: o'brien becomes o''brien,
        // which SQL reads back with a single quote.
        const QString comilla = QString(Comilla).replace(q, q + q);
        // Near misses sit among the matches. The second company has a capital B in slot 1 and a
        // trailing space in slot 3, so just its slots 4 and 6 equal Baja; the third has an empty
        // address in slot 1, which a blank line of the list must not hit.
        const QStringList empresas = {
            QStringLiteral("'%1', '%2', null, 'otro@example.mx', null, null").arg(Baja, comilla),
            QStringLiteral("'Baja@example.mx', null, '%1 ', '%1', null, '%1'").arg(Baja),
            QStringLiteral("'', null, '%1', null, '%2', null").arg(Baja, comilla),
        };
        for (int i = 0; i < empresas.size(); ++i) {
            Fixture::ejecutar(m_base, QStringLiteral(
                "insert into Empresas (RAZON_SOCIAL, EJECUTIVO_EMAIL_1, EJECUTIVO_EMAIL_2, EJECUTIVO_EMAIL_3, "
                "EJECUTIVO_EMAIL_4, EJECUTIVO_EMAIL_5, EJECUTIVO_EMAIL_6, EJECUTIVO_EMAIL_STATUS_1, "
                "EJECUTIVO_EMAIL_STATUS_2, EJECUTIVO_EMAIL_STATUS_3, EJECUTIVO_EMAIL_STATUS_4, "
                "EJECUTIVO_EMAIL_STATUS_5, EJECUTIVO_EMAIL_STATUS_6) values ('Empresa %1', %2, 1, 1, %3, 1, 1, 1)")
                .arg(i + 1).arg(empresas[i]).arg(i == 2 ? 0 : 1));
        }
    }
    // Each company's six flags, as "110111".
    QStringList banderas() const
    {
        // Rows come in the order llenar() inserted them, so index 0 is its first company; without
        // the separators 1|1|0|1|1|1 reads 110111.
        QStringList filas = Fixture::filas(m_base, QStringLiteral(
            "select EJECUTIVO_EMAIL_STATUS_1, EJECUTIVO_EMAIL_STATUS_2, EJECUTIVO_EMAIL_STATUS_3, "
            "EJECUTIVO_EMAIL_STATUS_4, EJECUTIVO_EMAIL_STATUS_5, EJECUTIVO_EMAIL_STATUS_6 from Empresas order by rowid"));
        for (QString &fila : filas)
            fila.remove(u'|');
        return filas;
    }
    const QStringList Iniciales = {QStringLiteral("111111"), QStringLiteral("111111"), QStringLiteral("110111")};

    bool cambiar(ConductorModal &conductor)
    {
        // The library object lives for this one call and is gone when the test compares results.
        // Nothing is asserted here, because QVERIFY returns without a value and does not fit a
        // bool function.
        Velora01Biblioteca biblioteca;
        const bool resultado = biblioteca.CambiarEmailStatus(m_anfitrion.winId(), m_base, QString());
        m_problemas << conductor.Problemas();
        return resultado;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_base = m_home->dataFolder() + QStringLiteral("Clientes.sdb");
        Fixtures::createMainDatabase(m_base);
        llenar();
        // Also proves that the table holds exactly these three rows, which listaLarga() relies on
        // when it tells its own rows apart by rowid.
        QCOMPARE(banderas(), Iniciales);
        m_anfitrion.show();
    }
    void cleanup()
    {
        // The home goes first because a failing QVERIFY2 returns at once. The exchange empties the
        // list for the same reason: otherwise the problems of one test would fail the next one
        // too.
        m_home.reset();
        const QStringList problemas = std::exchange(m_problemas, {});
        QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(u'\n')));
    }

    // Exact matches only, in every slot of every company; the empty line and the trailing
    // line end match nothing (not the empty address); a quote is just a character.
    void ejecutar()
    {
        ConductorModal conductor;
        QString titulo, espera;
        QList<bool> activo;
        QList<int> avance;
        int total = 0;
        // The lambda fills locals by reference; they outlive the dialog, since cambiar() returns
        // only after it has closed. Texts pass through propia() because they are compared when the
        // library object no longer exists.
        conductor.Dialogo(Dialogo, [&](QWidget *d) {
            titulo = propia(d->windowTitle());
            auto *barra = control<QProgressBar>(d, QStringLiteral("pbrCuentas"));
            espera = propia(barra->text());
            QObject::connect(barra, &QProgressBar::valueChanged, [&avance, &total, barra](int v) {
                avance << v;
                total = barra->maximum();
            });
            activo << ejecutarActivo(d);
            pegar(d, QStringLiteral("\n  \n"));
            activo << ejecutarActivo(d);
            memo(d)->clear();
            // Three entries count, hence the maximum and last progress of 3. Were the third one
            // spliced into SQL text, its quote would close the literal and its condition could
            // hold for every row.
            pegar(d, Baja + QStringLiteral("\n\n") + Comilla + QStringLiteral("\nx' or '1'='1\n"));
            activo << ejecutarActivo(d);
            pulsar(d, QStringLiteral("btnEjecutar"));
        });
        QVERIFY(cambiar(conductor));
        QCOMPARE(titulo, QStringLiteral("Cambiar status de correo elctrónico"));
        QCOMPARE(espera, QStringLiteral("Escriba o pegue su lista de correos "));
        QCOMPARE(activo, (QList<bool>{false, false, true}));
        // Comes before avance.last(), which needs a non-empty list: with no progress signal total
        // is still 0 and the test ends here.
        QCOMPARE(total, 3);
        QCOMPARE(avance.last(), 3);
        // The first company loses slots 1 and 2, the second 4 and 6, the third 5; slot 3 of the
        // third also matches but was already 0.
        QCOMPARE(banderas(), (QStringList{QStringLiteral("001111"), QStringLiteral("111010"), QStringLiteral("110101")}));
        QVERIFY(conductor.Cajas().isEmpty());
    }

    // A long list goes to the database in batches: the addresses at the edges of each batch
    // count like the others, and the progress reaches the whole list.
    void listaLarga()
    {
        QStringList lista;
        for (int i = 1; i <= 250; ++i)
            lista << QStringLiteral("cliente%1@example.mx").arg(i);
        // Entries 1 and 250 are the ends of the list, 100 and 101 the two sides of the hundred
        // mark. The list counts from 0, so client 100 is lista[99].
        for (const int i : {1, 100, 101, 250})
            Fixture::ejecutar(m_base, QStringLiteral("insert into Empresas (RAZON_SOCIAL, EJECUTIVO_EMAIL_2, "
                                                     "EJECUTIVO_EMAIL_STATUS_2) values ('Cliente %1', '%2', 1)")
                                          .arg(i)
                                          .arg(lista[i - 1]));
        ConductorModal conductor;
        int ultimo = 0;
        conductor.Dialogo(Dialogo, [&](QWidget *d) {
            auto *barra = control<QProgressBar>(d, QStringLiteral("pbrCuentas"));
            QObject::connect(barra, &QProgressBar::valueChanged, [&ultimo](int v) { ultimo = v; });
            pegar(d, lista.join(u'\n'));
            pulsar(d, QStringLiteral("btnEjecutar"));
        });
        QVERIFY(cambiar(conductor));
        QCOMPARE(ultimo, 250);
        // The rows of llenar() have rowid 1 to 3, so this picks the four clients added above, each
        // with its flag now 0.
        QCOMPARE(Fixture::filas(m_base, QStringLiteral("select EJECUTIVO_EMAIL_STATUS_2 from Empresas where rowid > 3")),
                 QStringList(4, QStringLiteral("0")));
        QCOMPARE(banderas().mid(0, 3), Iniciales);
    }

    // A usable list is pasted before cancelling, so the false result and the unchanged flags come
    // from the button and not from an empty memo.
    void cancelar()
    {
        ConductorModal conductor;
        conductor.Dialogo(Dialogo, [](QWidget *d) {
            pegar(d, Baja);
            pulsar(d, QStringLiteral("btnCancelar"));
        });
        QVERIFY(!cambiar(conductor));
        QCOMPARE(banderas(), Iniciales);
    }

    // A database failure midway: the error is shown, the dialog stays with its list and no
    // flag has changed, also those of the addresses before the failing one.
    void fallaDeshaceTodo()
    {
        // Only slot 5 of the third company meets the condition, and Baja precedes that address in
        // the list. SQLite's abort undoes just the statement that fails, so unchanged flags at the
        // end also require any earlier update of the run to be rolled back.
        Fixture::ejecutar(m_base, QStringLiteral(
            "create trigger rechazo before update of EJECUTIVO_EMAIL_STATUS_5 on Empresas "
            "when old.EJECUTIVO_EMAIL_5 = 'o''brien@example.mx' begin select raise(abort, 'registro bloqueado'); end"));
        ConductorModal conductor;
        QString lista;
        conductor.Dialogo(Dialogo, [](QWidget *d) {
            pegar(d, Baja + u'\n' + Comilla);
            pulsar(d, QStringLiteral("btnEjecutar"));
        });
        conductor.Caja(QMessageBox::Ok);
        // A second step for the same dialog, reached after the message box is answered: it reads
        // the list that is still there and then cancels, which lets cambiar() return.
        conductor.Dialogo(Dialogo, [&lista](QWidget *d) {
            lista = propia(memo(d)->toPlainText());
            pulsar(d, QStringLiteral("btnCancelar"));
        });
        QVERIFY(!cambiar(conductor));
        QCOMPARE(conductor.Cajas().size(), 1);
        QVERIFY2(conductor.Cajas().first().contains(QStringLiteral("registro bloqueado")), qPrintable(conductor.Cajas().first()));
        QCOMPARE(lista, Baja + u'\n' + Comilla);
        QCOMPARE(banderas(), Iniciales);
    }
};

QTEST_MAIN(TstStatusCorreo)
#include "tst_statuscorreo.moc"
