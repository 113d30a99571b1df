// DataSet and DataSetModel over a real SQLite file.

#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "db/DbError.h"
#include "db/Statement.h"
#include "db/Values.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using Db::Connection;
using Db::DataSet;
using Db::DataSetModel;
using Db::Statement;

namespace {

// rowid is named explicitly because "*" leaves it out, and a DataSet without it refuses to edit.
// It also breaks ties in Orden, so the row order is fully determined.
const QString AccountsSelect = QStringLiteral("select rowid, * from Cuentas order by Orden, rowid");

// rowids 1..4 in insertion order; "order by Orden" shows Compras, Ventas, Soporte, Prensa.
const char *const AccountsSchema = R"(
    create table Cuentas(Nombre text not null, Orden integer, Activa integer default 1,
                         Alta text default '2000-01-02 03:04:05.000', Nota text);
    insert into Cuentas values ('Ventas', 2, 1, '2024-01-10 09:00:00.000', null);
    insert into Cuentas values ('Compras', 1, 0, '2023-05-01 00:00:00.000', 'VIP');
    insert into Cuentas values ('Soporte', 3, 1, '2022-07-15 12:30:00.000', null);
    insert into Cuentas values ('Prensa', 4, 0, '1899-12-30 00:00:00.000', null);
)";

// Collects Nombre by walking the whole set. The loop relies on next() leaving eof() false when it
// arrives on the last row and setting it only on the step after that; otherwise the last name
// would be dropped. The cursor is moved and ends on the last row, so callers must reposition
// before using the current row.
QStringList names(DataSet &ds)
{
    QStringList result;
    for (ds.first(); !ds.eof(); ds.next())
        result << ds.text(QStringLiteral("Nombre"));
    return result;
}

// Runs its own statement on the connection, so the tests compare what is stored in the table and
// not what the DataSet holds in memory. An invalid parameter means "nothing to bind", so null
// cannot be bound through it. The result is an invalid QVariant when the query gives no row.
QVariant scalar(Connection &db, const QString &sql, const QVariant &parameter = {})
{
    Statement query(db, sql);
    if (parameter.isValid())
        query.bind(1, parameter);
    return query.next() ? query.value(0) : QVariant();
}

// Resident memory of this process in KiB, or -1 where /proc cannot be read or has no VmRSS line.
// That makes the measurement Linux only.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of zero, so the text is read in one go instead of looping on
    // atEnd().
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:" is six characters long. From "VmRSS:   5120 kB", mid(6) and trimmed() leave
        // "5120 kB", and the first piece gives 5120.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

// Qt Test calls init() before each test function and again before each data row, so the tests
// start from the same four accounts and may change or delete them freely. Most drive the shared
// DataSet and then check two sides: its current row, and the table itself through scalar(). Tests
// needing another query build a local DataSet on the same connection. Functions ending in _data
// supply the rows for the test of the same name.
class TestDbDataSet : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void navigation();
    void emptyResult();
    void locate_data();
    void locate();
    void locateRowId();
    void filter();

    void postUpdatesOnlyTheColumnsSet();
    void editsKeptAsSetWithoutReadBack();
    void cancelKeepsTheStoredRow();
    void movingAwayPostsTheEdit();
    void appendReadsTheRowBack();
    void remove_data();
    void remove();
    void integerPrimaryKeyIsTheRowId();
    void misuseThrows();
    void refreshStaysOnTheRow();

    void usableFromAWorkerThread();
    void largeTableStaysSmall();

    void modelFollowsTheDataSet();

private:
    // Declaration order matters: members are destroyed in reverse, so the DataSet goes before the
    // connection it refers to, and the connection before the directory holding its file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Connection> m_db;
    std::unique_ptr<DataSet> m_accounts;
};

void TestDbDataSet::init()
{
    // The previous test's objects are released from the top down. Assigning m_dir below deletes
    // the old directory, so the database file in it must be closed by then.
    m_accounts.reset();
    m_db.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init() makes Qt Test skip the test function, so no test runs without its
    // database.
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<Connection>();
    m_db->open(m_dir->filePath(QStringLiteral("main.db")), Connection::OpenMode::Create);
    m_db->exec(QString::fromUtf8(AccountsSchema));
    // The last argument names the table that edits, inserts and removals are written to; the
    // select only supplies the rows.
    m_accounts = std::make_unique<DataSet>(*m_db, AccountsSelect, QStringLiteral("Cuentas"));
    m_accounts->open();
}

void TestDbDataSet::navigation()
{
    DataSet &ds = *m_accounts;
    QVERIFY(ds.isOpen());
    QCOMPARE(ds.recordCount(), 4);
    QCOMPARE(ds.fieldNames(), QStringList({"rowid", "Nombre", "Orden", "Activa", "Alta", "Nota"}));
    QCOMPARE(names(ds), QStringList({"Compras", "Ventas", "Soporte", "Prensa"}));

    // Stepping back from the first row is not an error: the cursor stays on row 0 and bof() stays
    // true.
    ds.first();
    QVERIFY(ds.bof());
    QCOMPARE(ds.recNo(), 0);
    ds.prior();
    QVERIFY(ds.bof());
    QCOMPARE(ds.recNo(), 0);

    // last() sets eof() at once although the cursor is on a real row, whose fields can still be
    // read. A loop testing eof() therefore must not start from last().
    ds.last();
    QVERIFY(ds.eof());
    // Field names are matched without regard to case.
    QCOMPARE(ds.text(QStringLiteral("nombre")), QStringLiteral("Prensa"));
    ds.next();
    QVERIFY(ds.eof());
    QCOMPARE(ds.recNo(), 3);

    // Positions count from 0, so moveTo(1) is the second row in display order, Ventas, which
    // happens to have rowid 1. Landing there clears both end flags.
    QVERIFY(ds.moveTo(1));
    QVERIFY(!ds.bof() && !ds.eof());
    QCOMPARE(ds.rowId(), 1);
    QCOMPARE(ds.integer(QStringLiteral("Orden")), 2);
    QVERIFY(ds.boolean(QStringLiteral("Activa")));
    QCOMPARE(ds.dateTime(QStringLiteral("Alta")), QDateTime(QDate(2024, 1, 10), QTime(9, 0)));
    QVERIFY(ds.isNull(QStringLiteral("Nota")));
    // Four rows occupy positions 0 to 3. Position 4 is refused, and the cursor stays where it was.
    QVERIFY(!ds.moveTo(4));
    QCOMPARE(ds.recNo(), 1);
}

void TestDbDataSet::emptyResult()
{
    // The highest Orden is 4, so binding 100 matches nothing.
    DataSet ds(*m_db, QStringLiteral("select rowid, * from Cuentas where Orden > ?"), QStringLiteral("Cuentas"), {100});
    ds.open();
    QVERIFY(ds.isEmpty());
    QCOMPARE(ds.recNo(), -1);
    // With no rows both flags are true, so loops in either direction end before touching a field.
    // Reading one gives an invalid value and does not throw.
    QVERIFY(ds.bof() && ds.eof());
    QCOMPARE(ds.rowId(), -1);
    QVERIFY(!ds.value(QStringLiteral("Nombre")).isValid());
    QVERIFY(names(ds).isEmpty());

    // New parameters take effect with refresh(). Orden > 3 then leaves just Prensa, whose Orden is
    // 4.
    ds.setParameters({3});
    ds.refresh();
    QCOMPARE(names(ds), QStringList({"Prensa"}));
}

// The search in locate() begins with the cursor on Prensa, the last row, so "Prensa" as the
// expected name means that nothing was found. A case that should really find Prensa cannot be
// written in this table.
void TestDbDataSet::locate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Qt::CaseSensitivity>("cs");
    QTest::addColumn<QString>("expected"); // the current row's name afterwards

    QTest::newRow("text") << "Nombre" << QVariant("Soporte") << Qt::CaseSensitive << "Soporte";
    QTest::newRow("text, any case") << "nombre" << QVariant("SOPORTE") << Qt::CaseInsensitive << "Soporte";
    QTest::newRow("text, case matters") << "Nombre" << QVariant("soporte") << Qt::CaseSensitive << "Prensa";
    QTest::newRow("number") << "Orden" << QVariant(2) << Qt::CaseSensitive << "Ventas";
    // The text "3" has to match the integer 3 stored in Orden.
    QTest::newRow("number as text") << "Orden" << QVariant("3") << Qt::CaseSensitive << "Soporte";
    // Compras and Prensa are both inactive. Ending on Compras shows that the search runs from the
    // top and not from the current row.
    QTest::newRow("boolean") << "Activa" << QVariant(false) << Qt::CaseSensitive << "Compras";
    QTest::newRow("date") << "Alta" << QVariant(QDateTime(QDate(2022, 7, 15), QTime(12, 30))) << Qt::CaseSensitive << "Soporte";
    // An invalid QVariant looks for null. Compras comes first but has the note 'VIP', so Ventas is
    // the first match.
    QTest::newRow("null") << "Nota" << QVariant() << Qt::CaseSensitive << "Ventas";
    QTest::newRow("no match") << "Nombre" << QVariant("Nadie") << Qt::CaseInsensitive << "Prensa";
}

void TestDbDataSet::locate()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(Qt::CaseSensitivity, cs);
    QFETCH(QString, expected);

    DataSet &ds = *m_accounts;
    ds.last(); // where a failed search leaves it
    const bool found = ds.locate(field, value, cs);
    QCOMPARE(found, expected != QLatin1String("Prensa"));
    QCOMPARE(ds.text(QStringLiteral("Nombre")), expected);
}

void TestDbDataSet::locateRowId()
{
    DataSet &ds = *m_accounts;
    QVERIFY(ds.locateRowId(3));
    QCOMPARE(ds.text(QStringLiteral("Nombre")), QStringLiteral("Soporte"));
    // An unknown rowid returns false and leaves the current row alone.
    QVERIFY(!ds.locateRowId(99));
    QCOMPARE(ds.rowId(), 3);

    // The rowid look-up follows every change of the rows.
    ds.setFilter([](const Db::Record &row) { return row.boolean(QStringLiteral("Activa")); });
    // Rowid 2 is Compras, which is inactive. It is still in the table, but the look-up covers
    // visible rows only.
    QVERIFY(!ds.locateRowId(2)); // hidden
    QVERIFY(ds.locateRowId(1));
    // The filter leaves Ventas at 0 and Soporte at 1. Once Ventas is removed, Soporte moves up to
    // 0, and the look-up has to give the new position.
    QCOMPARE(ds.recNo(), 0);
    ds.remove();
    QVERIFY(!ds.locateRowId(1));
    QVERIFY(ds.locateRowId(3));
    QCOMPARE(ds.recNo(), 0);
    // Dropping the filter brings Compras back without a refresh, while the removed Ventas stays
    // gone.
    ds.clearFilter();
    QVERIFY(ds.locateRowId(2));
    QCOMPARE(ds.text(QStringLiteral("Nombre")), QStringLiteral("Compras"));
    ds.append();
    ds.setValue(QStringLiteral("Nombre"), QStringLiteral("Nueva"));
    ds.post();
    // SQLite chooses the new rowid, so it is taken from the DataSet after post() instead of being
    // assumed.
    const qint64 nueva = ds.rowId();
    ds.first();
    QVERIFY(ds.locateRowId(nueva));
    QCOMPARE(ds.text(QStringLiteral("Nombre")), QStringLiteral("Nueva"));
    m_db->exec(QStringLiteral("insert into Cuentas(rowid, Nombre, Orden) values (50, 'Externa', 0)"));
    // This row was inserted directly through the connection, so the DataSet does not know it until
    // refresh() runs the query again.
    QVERIFY(!ds.locateRowId(50));
    ds.refresh();
    QVERIFY(ds.locateRowId(50));
    QCOMPARE(ds.text(QStringLiteral("Nombre")), QStringLiteral("Externa"));
}

void TestDbDataSet::filter()
{
    DataSet &ds = *m_accounts;
    QVERIFY(ds.locate(QStringLiteral("Nombre"), QStringLiteral("Soporte")));

    // Ventas and Soporte pass. Soporte was at position 2 and is now at 1: the cursor follows the
    // row, not the number.
    ds.setFilter([](const Db::Record &row) { return row.boolean(QStringLiteral("Activa")); });
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.text(QStringLiteral("Nombre")), QStringLiteral("Soporte")); // still visible: kept
    QCOMPARE(ds.recNo(), 1);
    QCOMPARE(names(ds), QStringList({"Ventas", "Soporte"}));
    // locate() does not see rows hidden by the filter.
    QVERIFY(!ds.locate(QStringLiteral("Nombre"), QStringLiteral("Compras")));

    ds.clearFilter();
    QCOMPARE(ds.recordCount(), 4);

    // A filter that rejects all rows leaves the set in the same state as an empty query result.
    ds.setFilter([](const Db::Record &) { return false; });
    QVERIFY(ds.isEmpty());
    QCOMPARE(ds.recNo(), -1);
}

void TestDbDataSet::postUpdatesOnlyTheColumnsSet()
{
    DataSet &ds = *m_accounts;
    QVERIFY(ds.locateRowId(1));
    // Someone else changes another column meanwhile; posting must not undo it.
    m_db->exec(QStringLiteral("update Cuentas set Nota = 'external' where rowid = 1"));

    // The quote and the SQL text after it must be stored as plain characters. The value comes back
    // unchanged only if it is never made part of the statement.
    const QString hostile = QStringLiteral("Ventas'; drop table Cuentas; --");
    ds.edit();
    QCOMPARE(ds.state(), DataSet::State::Edit);
    ds.setValue(QStringLiteral("nombre"), hostile);
    ds.setValue(QStringLiteral("Activa"), false);
    QCOMPARE(ds.text(QStringLiteral("Nombre")), hostile); // the edit shows before posting
    // The update names Nombre and Activa only, so the Nota written above survives. The row is then
    // read again, which is how 'external' reaches the DataSet.
    ds.post();

    QCOMPARE(ds.state(), DataSet::State::Browse);
    QCOMPARE(ds.rowId(), 1);
    QCOMPARE(ds.text(QStringLiteral("Nombre")), hostile);
    QCOMPARE(ds.text(QStringLiteral("Nota")), QStringLiteral("external")); // read back
    QCOMPARE(scalar(*m_db, QStringLiteral("select Nombre from Cuentas where rowid = 1")), QVariant(hostile));
    // Booleans are stored as integers, so false is read back as 0.
    QCOMPARE(scalar(*m_db, QStringLiteral("select Activa from Cuentas where rowid = 1")), QVariant(qint64(0)));
    QCOMPARE(scalar(*m_db, QStringLiteral("select Nota from Cuentas where rowid = 1")), QVariant("external"));
}

void TestDbDataSet::editsKeptAsSetWithoutReadBack()
{
    DataSet &ds = *m_accounts;
    // With read-back off, post() still writes to the table, but the row in memory keeps its old
    // values plus the ones set here.
    ds.setReadBackEdits(false);
    QVERIFY(ds.locateRowId(1));
    m_db->exec(QStringLiteral("update Cuentas set Nota = 'external' where rowid = 1"));
    // The milliseconds are there to show that they survive in the stored text, which has three
    // decimals.
    const QDateTime alta(QDate(2026, 12, 17), QTime(8, 30, 15, 250));
    ds.edit();
    ds.setValue(QStringLiteral("Activa"), false);
    ds.setValue(QStringLiteral("Alta"), alta);
    ds.post();

    QCOMPARE(ds.rowId(), 1);
    QCOMPARE(ds.boolean(QStringLiteral("Activa")), false);
    QCOMPARE(ds.dateTime(QStringLiteral("Alta")), alta);
    QVERIFY(ds.isNull(QStringLiteral("Nota"))); // as set, not read back
    QCOMPARE(scalar(*m_db, QStringLiteral("select Alta from Cuentas where rowid = 1")),
             QVariant(QStringLiteral("2026-12-17 08:30:15.250")));
}

void TestDbDataSet::cancelKeepsTheStoredRow()
{
    DataSet &ds = *m_accounts;
    ds.first();
    ds.edit();
    ds.setValue(QStringLiteral("Nombre"), QStringLiteral("Otra"));
    ds.cancel();
    QCOMPARE(ds.state(), DataSet::State::Browse);
    // The first row is Compras, rowid 2. Neither the row in memory nor the table keeps the
    // abandoned name.
    QCOMPARE(ds.text(QStringLiteral("Nombre")), QStringLiteral("Compras"));
    QCOMPARE(scalar(*m_db, QStringLiteral("select Nombre from Cuentas where rowid = 2")), QVariant("Compras"));
}

void TestDbDataSet::movingAwayPostsTheEdit()
{
    DataSet &ds = *m_accounts;
    ds.first();
    ds.edit();
    ds.setValue(QStringLiteral("Orden"), 10);
    // next() posts the pending edit before it moves. With Orden 10 Compras would sort last, yet it
    // stays at position 0, so the next row is Ventas.
    ds.next();
    QCOMPARE(ds.state(), DataSet::State::Browse);
    QCOMPARE(scalar(*m_db, QStringLiteral("select Orden from Cuentas where rowid = 2")), QVariant(qint64(10)));
    // Rows keep their place until refreshed.
    QCOMPARE(ds.text(QStringLiteral("Nombre")), QStringLiteral("Ventas"));
}

void TestDbDataSet::appendReadsTheRowBack()
{
    DataSet &ds = *m_accounts;
    QSignalSpy inserted(&ds, &DataSet::rowInserted);
    ds.append();
    QCOMPARE(ds.state(), DataSet::State::Insert);
    ds.setValue(QStringLiteral("Nombre"), QStringLiteral("Nueva"));
    ds.setValue(QStringLiteral("Orden"), 0);
    ds.post();

    QCOMPARE(ds.state(), DataSet::State::Browse);
    QCOMPARE(ds.recordCount(), 5);
    // The new row goes to the end, position 4, although Orden 0 would sort it first. rowInserted
    // is emitted once and carries that position.
    QCOMPARE(ds.recNo(), 4);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toInt(), 4);
    // The rowid is fetched by a separate query, so it checks the one the DataSet reports.
    const qint64 id = scalar(*m_db, QStringLiteral("select rowid from Cuentas where Nombre = 'Nueva'")).toLongLong();
    QCOMPARE(ds.rowId(), id);
    QVERIFY(ds.boolean(QStringLiteral("Activa")));                                             // column default
    QCOMPARE(ds.dateTime(QStringLiteral("Alta")), QDateTime(QDate(2000, 1, 2), QTime(3, 4, 5))); // column default
    QVERIFY(ds.locateRowId(id));
}

// After a removal the following row becomes current. When the last row goes, the one before it
// does, and with no rows left there is no current row.
void TestDbDataSet::remove_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("currentAfter"); // empty: no row left

    QTest::newRow("first") << "" << "Compras" << "Ventas";
    QTest::newRow("middle") << "" << "Ventas" << "Soporte";
    QTest::newRow("last") << "" << "Prensa" << "Soporte";
    // The where clause narrows the DataSet to one row, while the table still holds four. The final
    // count in remove() is therefore 3 for this case too.
    QTest::newRow("only row") << "where rowid = 1" << "Ventas" << "";
}

void TestDbDataSet::remove()
{
    QFETCH(QString, where);
    QFETCH(QString, removed);
    QFETCH(QString, currentAfter);

    DataSet ds(*m_db, QStringLiteral("select rowid, * from Cuentas %1 order by Orden").arg(where), QStringLiteral("Cuentas"));
    ds.open();
    const int before = ds.recordCount();
    QVERIFY(ds.locate(QStringLiteral("Nombre"), removed));
    ds.remove();

    QCOMPARE(ds.recordCount(), before - 1);
    QCOMPARE(ds.isEmpty() ? QString() : ds.text(QStringLiteral("Nombre")), currentAfter);
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from Cuentas where Nombre = ?"), removed), QVariant(qint64(0)));
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from Cuentas")), QVariant(qint64(3)));
}

// In SQLite an integer primary key is an alias of the rowid. The select thus returns the same
// number twice, and SQLite may name the first column Id instead of ROWID; the DataSet must still
// find its row identifier there.
void TestDbDataSet::integerPrimaryKeyIsTheRowId()
{
    m_db->exec(QStringLiteral("create table Ramos(Id integer primary key, RAMO text);"
                              "insert into Ramos values (10, 'Textil'), (20, 'Metal');"));
    DataSet ds(*m_db, QStringLiteral("select ROWID, * from Ramos"), QStringLiteral("Ramos"));
    ds.open();
    QVERIFY(ds.locateRowId(20));
    ds.edit();
    ds.setValue(QStringLiteral("ramo"), QStringLiteral("Metalurgia"));
    ds.post();
    QCOMPARE(ds.text(QStringLiteral("RAMO")), QStringLiteral("Metalurgia"));
    QCOMPARE(scalar(*m_db, QStringLiteral("select RAMO from Ramos where Id = 20")), QVariant("Metalurgia"));
    ds.remove();
    // Rowid 20 was the last row, so the cursor falls back to 10.
    QCOMPARE(ds.rowId(), 10);
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from Ramos")), QVariant(qint64(1)));
}

void TestDbDataSet::misuseThrows()
{
    DataSet &ds = *m_accounts;
    QVERIFY_THROWS_EXCEPTION(Db::Error, ds.setValue(QStringLiteral("Nombre"), QStringLiteral("x"))); // not editing
    QVERIFY_THROWS_EXCEPTION(Db::Error, ds.value(QStringLiteral("Nonexistent")));
    ds.edit();
    QVERIFY_THROWS_EXCEPTION(Db::Error, ds.setValue(QStringLiteral("Nonexistent"), 1));
    // Ends the edit begun above. The failed setValue() did not end it.
    ds.cancel();

    DataSet readOnly(*m_db, QStringLiteral("select Nombre from Cuentas"), QStringLiteral("Cuentas"));
    readOnly.open();
    QVERIFY_THROWS_EXCEPTION(Db::Error, readOnly.edit()); // no rowid to find the row by

    // A DataSet that was never opened throws on navigation, but asking for its rowid just gives
    // -1.
    DataSet closed(*m_db, AccountsSelect, QStringLiteral("Cuentas"));
    QVERIFY_THROWS_EXCEPTION(Db::Error, closed.next());
    QCOMPARE(closed.rowId(), -1);
}

void TestDbDataSet::refreshStaysOnTheRow()
{
    DataSet &ds = *m_accounts;
    QVERIFY(ds.locate(QStringLiteral("Nombre"), QStringLiteral("Soporte")));
    // One row is added ahead of Soporte and one ahead of it is deleted, so the count stays 4 and
    // Soporte is again at position 2, after Primero and Ventas. The changed note shows that the
    // rows were really read again.
    m_db->exec(QStringLiteral("insert into Cuentas (Nombre, Orden) values ('Primero', 0);"
                              "delete from Cuentas where Nombre = 'Compras';"
                              "update Cuentas set Nota = 'nueva' where Nombre = 'Soporte';"));
    ds.refresh();
    QCOMPARE(ds.recordCount(), 4);
    QCOMPARE(ds.text(QStringLiteral("Nombre")), QStringLiteral("Soporte"));
    QCOMPARE(ds.text(QStringLiteral("Nota")), QStringLiteral("nueva"));
    QCOMPARE(ds.recNo(), 2);

    m_db->exec(QStringLiteral("delete from Cuentas where Nombre = 'Soporte'"));
    ds.refresh();
    // When the current row no longer exists, refresh() goes to the first row.
    QCOMPARE(ds.recNo(), 0);
    QCOMPARE(ds.text(QStringLiteral("Nombre")), QStringLiteral("Primero"));
}

void TestDbDataSet::usableFromAWorkerThread()
{
    DataSet &ds = *m_accounts;
    int moves = 0;
    // The DataSet belongs to the main thread, which is blocked in wait() while the worker emits. A
    // queued call would not run in that time, so the connection is direct and the counter is
    // increased in the worker.
    connect(&ds, &DataSet::currentChanged, &ds, [&moves] { ++moves; }, Qt::DirectConnection);
    QStringList seen;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        ds.refresh();
        seen = names(ds);
        ds.first();
        ds.edit();
        ds.setValue(QStringLiteral("Nota"), QStringLiteral("from the worker"));
        ds.post();
    }));
    worker->start();
    QVERIFY(worker->wait()); // the main thread blocks; no event loop runs
    // moves and seen are plain variables shared with the worker. They are read only after wait()
    // has confirmed that the thread ended.
    QCOMPARE(seen, QStringList({"Compras", "Ventas", "Soporte", "Prensa"}));
    QVERIFY(moves > 0);
    QCOMPARE(scalar(*m_db, QStringLiteral("select Nota from Cuentas where rowid = 2")), QVariant("from the worker"));
}

void TestDbDataSet::largeTableStaysSmall()
{
    constexpr int Rows = 100000;
    QStringList columns;
    QStringList values;
    // Ten rounds add a text and an integer column each, 20 in all. Names and value expressions are
    // appended in the same order, because the insert matches them by position. With rowid the
    // DataSet has 21 fields.
    for (int i = 0; i < 10; ++i) {
        columns << QStringLiteral("Texto%1 text").arg(i) << QStringLiteral("Numero%1 integer").arg(i);
        values << QStringLiteral("'Valor de texto ' || i") << QStringLiteral("i * %1").arg(i);
    }
    // The recursive query counts i from 1 to 100000, so a single statement fills the table without
    // a round trip per row.
    m_db->exec(QStringLiteral("create table Grande(%1);"
                              "with recursive n(i) as (select 1 union all select i + 1 from n where i < %2)"
                              " insert into Grande select %3 from n;")
                   .arg(columns.join(u','), QString::number(Rows), values.join(u',')));

    DataSet ds(*m_db, QStringLiteral("select rowid, * from Grande"), QStringLiteral("Grande"));
    // Measured after the table is filled, so that the growth covers opening the DataSet and not
    // creating the data.
    const qint64 before = residentKiB();
    ds.open();
    const qint64 grown = residentKiB() - before;
    QCOMPARE(ds.recordCount(), Rows);
    QCOMPARE(ds.fieldNames().size(), 21);
    ds.last();
    QCOMPARE(ds.text(QStringLiteral("Texto9")), QStringLiteral("Valor de texto %1").arg(Rows));
    // The limit is 150 MiB for 100000 rows of 21 fields, about 75 bytes per value. A failed
    // reading gives -1 and fails the check on before.
    QVERIFY2(before > 0 && grown < 150 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));
}

void TestDbDataSet::modelFollowsTheDataSet()
{
    using Kind = DataSetModel::Column::Kind;
    DataSet &ds = *m_accounts;
    DataSetModel model(&ds);
    model.addColumn(QStringLiteral("Nombre"), QStringLiteral("Cuenta"));
    // The fourth argument makes the column editable; the other two columns are left read-only.
    model.addColumn(QStringLiteral("Activa"), QStringLiteral("Activa"), Kind::Boolean, true);
    model.addColumn(QStringLiteral("Alta"), QStringLiteral("Alta"), Kind::Date);
    // The tester stays connected to the model until the end of the test, so the inserts, removals
    // and filter changes below are also checked for consistent signals.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cuenta"));
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Compras"));
    QCOMPARE(model.index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(model.index(1, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A Date column drops the time. It displays the locale's short form but hands editors a real
    // QDate.
    QCOMPARE(model.index(0, 2).data().toString(), QLocale().toString(QDate(2023, 5, 1), QLocale::ShortFormat));
    QCOMPARE(model.index(0, 2).data(Qt::EditRole), QVariant(QDate(2023, 5, 1)));
    QCOMPARE(model.index(3, 2).data().toString(), QString()); // the zero date shows blank
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Ticking the box goes through the DataSet to the table at once, with no separate post. Row 0
    // is Compras, rowid 2.
    QVERIFY(model.setData(model.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(scalar(*m_db, QStringLiteral("select Activa from Cuentas where rowid = 2")), QVariant(qint64(1)));
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("x"))); // not editable

    ds.append();
    ds.setValue(QStringLiteral("Nombre"), QStringLiteral("Nueva"));
    ds.post();
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.index(4, 0).data().toString(), QStringLiteral("Nueva"));
    // The appended row is still current after post(), so this removes Nueva and the model returns
    // to four rows.
    ds.remove();
    QCOMPARE(model.rowCount(), 4);
    // The filter keeps inactive accounts. Compras was ticked above, so Prensa alone is left.
    ds.setFilter([](const Db::Record &row) { return !row.boolean(QStringLiteral("Activa")); });
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Prensa"));
    // Closing the DataSet empties the model, which remains usable.
    ds.close();
    QCOMPARE(model.rowCount(), 0);
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(TestDbDataSet)
#include "tst_dbdataset.moc"
