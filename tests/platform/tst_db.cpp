// Connection, Statement, Transaction and the stored forms of values, on real SQLite files.

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/Values.h"
#include "db/WriteAheadLog.h"

#include "SmallDisk.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <unistd.h>

using Db::Connection;
using Db::Statement;
using OpenMode = Db::Connection::OpenMode;

namespace {

// SQLite's primary result codes the tests expect.
constexpr int CantOpen = 14;
constexpr int NotADatabase = 26;
// Expected when one SQL text holds a second statement.
constexpr int Misuse = 21;
constexpr int Constraint = 19;
constexpr int GenericError = 1;
constexpr int Full = 13;

// Runs this program as a writer that commits KilledCommits rows one by one and waits to be killed.
constexpr char CommitterArgument[] = "--commit-and-wait";
// The writer and the test that kills it both use this number, the test to work out the count and
// the sum it expects.
constexpr int KilledCommits = 200;

// Why this system cannot give the test a file system of its own; empty when it can.
QString noMounts;

// Pasted into SQL between single quotes, so it must not contain one. Being plain ASCII, it also
// appears byte for byte in an unencrypted file.
const QString Marker = QStringLiteral("VISIBLE-MARKER-1234567");

// Makes a file with the marker in its one table; an empty key gives an unencrypted file. The
// connection is local, so it is gone by the time the caller opens or reads the file.
void createDatabase(const QString &path, const QByteArray &key = {})
{
    Connection db;
    db.open(path, OpenMode::Create, key);
    db.exec(QStringLiteral("create table t(v); insert into t values ('%1');").arg(Marker));
}

// The first column of the first row, as text.
QString first(Connection &db, const QString &sql)
{
    // No row gives a null string. The statement ends with the function, so it leaves no read open
    // on the connection.
    Statement query(db, sql);
    return query.next() ? query.text(0) : QString();
}

// Works as the proof that a file was opened properly: the marker comes back only if the pages
// could be read.
QString readMarker(Connection &db)
{
    return first(db, QStringLiteral("select v from t"));
}

// Each commit writes a row and its index entry, as a run of the sender does.
int commitAndWait(const QString &path)
{
    try {
        Connection db;
        db.open(path);
        const Db::WriteAheadLog log(db);
        for (int k = 1; k <= KilledCommits; ++k) {
            // No transaction is open around the insert, so each exec() commits by itself.
            Statement insert(db, QStringLiteral("insert into t values (?)"));
            insert.bind(1, k);
            insert.exec();
        }
        std::puts("committed");
        // Standard output is a pipe here and therefore buffered; without the flush the line would
        // stay in this process and the parent would go on waiting.
        std::fflush(stdout);
    } catch (const Db::Error &error) {
        // The parent forwards this channel, so the reason shows up in the test output.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    // A handled signal makes pause() return, hence the loop; the process stays until it is killed.
    for (;;)
        ::pause();
}

} // namespace

// Every test gets an empty directory from init(). Most then call scratch() for a table to work on,
// while those about opening, encryption or a full disk build their own files. Functions ending in
// _data supply the rows for the test of the same name.
class TestDb : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void open_data();
    void open();
    void encryptedFileHidesItsText();

    void errorsCarryTheCode_data();
    void errorsCarryTheCode();

    void boundValuesRoundTrip_data();
    void boundValuesRoundTrip();
    void namedParameters();

    void transactions_data();
    void transactions();

    void textReading_data();
    void textReading();
    void textIsWrittenAsUtf8();

    void datesRead_data();
    void datesRead();
    void datesWritten_data();
    void datesWritten();

    void booleans_data();
    void booleans();

    void reusedStatementsStartClean();
    void writeAheadLogLastsWhileHeld();
    void killedWriterKeepsEveryCommit();
    void largeTransactionReadsBack();
    void fullDiskFailsTheCommitAndKeepsTheFile();

private:
    // A plain database with one table "t" of one untyped column "v".
    Connection &scratch();

    // Declared before the connection, so it is destroyed after it: the database closes before its
    // directory is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Connection> m_db;
};

void TestDb::init()
{
    // Closes the previous test's database before the next line removes the directory it lies in.
    m_db.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    // If this fails, Qt Test does not run the test function that follows.
    QVERIFY(m_dir->isValid());
}

// Call it once per test: a second call would find table "t" already in the file, and would also
// replace the connection that the earlier reference points to.
Connection &TestDb::scratch()
{
    m_db = std::make_unique<Connection>();
    m_db->open(m_dir->filePath(QStringLiteral("scratch.db")), OpenMode::Create);
    m_db->exec(QStringLiteral("create table t(v)"));
    return *m_db;
}

void TestDb::open_data()
{
    QTest::addColumn<QString>("existing"); // what lies at the path beforehand
    QTest::addColumn<OpenMode>("mode");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("errorCode"); // 0: opens

    // Column order is what lies at the path, mode, key and expected code; an empty key means none
    // is given.
    QTest::newRow("plain file") << "plain" << OpenMode::ExistingOnly << QByteArray() << 0;
    // Without Create, a missing file is an error and must not be made on the way.
    QTest::newRow("missing, existing only") << "" << OpenMode::ExistingOnly << QByteArray() << CantOpen;
    QTest::newRow("missing, create") << "" << OpenMode::Create << QByteArray() << 0;
    QTest::newRow("text file") << "text" << OpenMode::ExistingOnly << QByteArray() << NotADatabase;
    QTest::newRow("encrypted, right key") << "encrypted" << OpenMode::ExistingOnly << QByteArray("s3cret") << 0;
    QTest::newRow("encrypted, wrong key") << "encrypted" << OpenMode::ExistingOnly << QByteArray("wrong") << NotADatabase;
    // Without its key an encrypted file cannot be told from one that is no database, so the code
    // is the same as for a wrong key.
    QTest::newRow("encrypted, no key") << "encrypted" << OpenMode::ExistingOnly << QByteArray() << NotADatabase;
    // A key is not ignored for a plain file; opening fails just as it does with a wrong key.
    QTest::newRow("plain file, with a key") << "plain" << OpenMode::ExistingOnly << QByteArray("s3cret") << NotADatabase;
}

void TestDb::open()
{
    QFETCH(QString, existing);
    QFETCH(OpenMode, mode);
    QFETCH(QByteArray, key);
    QFETCH(int, errorCode);

    const QString path = m_dir->filePath(QStringLiteral("data.db"));
    if (existing == QLatin1String("plain"))
        createDatabase(path);
    else if (existing == QLatin1String("encrypted"))
        createDatabase(path, "s3cret");
    else if (existing == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 64 lines of 32 bytes make 2048 bytes, well over SQLite's 100-byte header, so the content
        // is what gets refused. An empty file would not do: SQLite takes it for a new database.
        file.write(QByteArray("This is a note, not a database.\n").repeated(64));
    }

    Connection db;
    if (errorCode != 0) {
        try {
            db.open(path, mode, key);
            // Reached only when open() did not throw.
            QFAIL("open should have failed");
        } catch (const Db::Error &error) {
            QCOMPARE(error.code(), errorCode);
            QVERIFY(!error.message().isEmpty());
        }
        QVERIFY(!db.isOpen());
        // A failed open leaves the path as it was: it creates no file where there was none and
        // removes none that was there.
        QCOMPARE(QFile::exists(path), !existing.isEmpty());
        return;
    }

    db.open(path, mode, key);
    QVERIFY(db.isOpen());
    QCOMPARE(db.fileName(), path);
    // For the row that creates the file, this holds before any table exists.
    QVERIFY(QFile::exists(path));
    // Only the new file still lacks the marker; the others got it from createDatabase().
    if (existing.isEmpty())
        db.exec(QStringLiteral("create table t(v); insert into t values ('%1');").arg(Marker));
    QCOMPARE(readMarker(db), Marker);
}

// A plain file made by the same function serves as the control, so the search for the marker is
// known to work before its absence from the encrypted file is taken as proof.
void TestDb::encryptedFileHidesItsText()
{
    const QString plainPath = m_dir->filePath(QStringLiteral("plain.db"));
    const QString encryptedPath = m_dir->filePath(QStringLiteral("encrypted.db"));
    createDatabase(plainPath);
    createDatabase(encryptedPath, "s3cret");

    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        // A file that cannot be read gives no bytes, which would pass the two negative checks
        // below; the check that the result is not empty prevents that.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY(bytesOf(plainPath).contains(Marker.toUtf8())); // the probe would see it
    const QByteArray encrypted = bytesOf(encryptedPath);
    QVERIFY(!encrypted.isEmpty());
    QVERIFY(!encrypted.contains(Marker.toUtf8()));
    // This is the text an ordinary SQLite file begins with, so the first page has to be encrypted
    // too.
    QVERIFY(!encrypted.startsWith("SQLite format 3"));
}

void TestDb::errorsCarryTheCode_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("code");

    QTest::newRow("syntax") << "selec v from t" << GenericError;
    QTest::newRow("missing table") << "select * from nowhere" << GenericError;
    // The rest of the text is reported as an error instead of being dropped unnoticed; otherwise
    // the delete would seem to have run.
    QTest::newRow("second statement") << "select v from t; delete from t" << Misuse;
    // The value 1 is already in the unique column, put there by the test.
    QTest::newRow("constraint") << "insert into u values (1)" << Constraint;
}

void TestDb::errorsCarryTheCode()
{
    QFETCH(QString, sql);
    QFETCH(int, code);

    Connection &db = scratch();
    // Needed by the constraint row; the other rows do not touch it.
    db.exec(QStringLiteral("create table u(k unique); insert into u values (1);"));
    try {
        // Both lines are inside the try, because some of these errors concern the text itself and
        // others, like the constraint, arise only when it runs.
        Statement statement(db, sql);
        statement.exec();
        QFAIL("the statement should have failed");
    } catch (const Db::Error &error) {
        QCOMPARE(error.code(), code);
        QVERIFY(!error.message().isEmpty());
        // what() holds the same message as UTF-8, so accents survive the conversion back.
        QCOMPARE(QString::fromStdString(error.what()), error.message());
    }
}

// Each row gives the value bound, the value read back and the storage class SQLite must report.
void TestDb::boundValuesRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("storedType");

    const QString quoted = QStringLiteral("O'Brien said \"hi\"");
    const QString injection = QStringLiteral("'; drop table t; --");
    const QString unicode = QStringLiteral("Campaña ✓ 😀");
    // The length is given because the first byte is zero, which would otherwise end the literal at
    // once.
    const QByteArray blob("\x00\x01\xff'", 4);

    QTest::newRow("quotes") << QVariant(quoted) << QVariant(quoted) << "text";
    QTest::newRow("injection") << QVariant(injection) << QVariant(injection) << "text";
    QTest::newRow("unicode") << QVariant(unicode) << QVariant(unicode) << "text";
    // A null QString is stored as empty text and not as NULL; an invalid QVariant, further down,
    // is what gives NULL.
    QTest::newRow("null string is empty text") << QVariant(QString()) << QVariant(QString(QLatin1String(""))) << "text";
    // This is 2^53 + 1, which a double cannot hold: a detour through one would return
    // 9007199254740992.
    QTest::newRow("integer") << QVariant(Q_INT64_C(9007199254740993)) << QVariant(Q_INT64_C(9007199254740993)) << "integer";
    // Integers come back as 64-bit whatever their width when bound.
    QTest::newRow("int") << QVariant(-7) << QVariant(qint64(-7)) << "integer";
    QTest::newRow("double") << QVariant(3.25) << QVariant(3.25) << "real";
    // SQLite has no boolean class, so true and false are stored as 1 and 0 and come back as
    // integers.
    QTest::newRow("true") << QVariant(true) << QVariant(qint64(1)) << "integer";
    QTest::newRow("false") << QVariant(false) << QVariant(qint64(0)) << "integer";
    QTest::newRow("null") << QVariant() << QVariant() << "null";
    QTest::newRow("blob") << QVariant(blob) << QVariant(blob) << "blob";
}

void TestDb::boundValuesRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QFETCH(QString, storedType);

    Connection &db = scratch();
    Statement insert(db, QStringLiteral("insert into t values (?)"));
    insert.bind(1, value);
    // exec() returns the number of rows changed.
    QCOMPARE(insert.exec(), 1);
    QCOMPARE(insert.lastInsertRowId(), db.lastInsertRowId());

    // The column has no declared type, so SQLite converts nothing and typeof() shows the class the
    // value was bound with.
    Statement select(db, QStringLiteral("select v, typeof(v) from t"));
    QVERIFY(select.next());
    QCOMPARE(select.value(0), expected);
    QCOMPARE(select.text(1), storedType);
    QCOMPARE(select.isNull(0), storedType == QLatin1String("null"));
    // Exactly one row, and the table is still there after the row whose text tries to drop it.
    QVERIFY(!select.next());
}

void TestDb::namedParameters()
{
    Connection &db = scratch();
    Statement insert(db, QStringLiteral("insert into t values (:first || '-' || @second)"));
    // A name works with or without its prefix: "first" finds :first, and "@second" is taken as
    // written. bind() returns the statement, so calls can be chained.
    insert.bind(QStringLiteral("first"), QStringLiteral("a")).bind(QStringLiteral("@second"), QStringLiteral("b"));
    insert.exec();
    // The statement is ready again after exec(), its bindings kept.
    insert.bind(QStringLiteral(":first"), QStringLiteral("c"));
    insert.exec();
    // Counts the last run alone, not both inserts together.
    QCOMPARE(db.changes(), 1);
    // A name that the SQL does not contain is an error, not silently ignored.
    QVERIFY_THROWS_EXCEPTION(Db::Error, insert.bind(QStringLiteral("third"), 1));

    Statement select(db, QStringLiteral("select group_concat(v, ',') from t"));
    QVERIFY(select.next());
    // The second run changed only the first parameter; the "b" came from the earlier binding.
    QCOMPARE(select.text(0), QStringLiteral("a-b,c-b"));
    // An unnamed column is called after its expression, and the lookup ignores case.
    QCOMPARE(select.columnIndex(QStringLiteral("GROUP_CONCAT(V, ',')")), 0);
}

// The last column lists the rows that must survive. Without nesting the inner flag has no effect.
void TestDb::transactions_data()
{
    QTest::addColumn<bool>("nested");
    QTest::addColumn<bool>("commitOuter");
    QTest::addColumn<bool>("commitInner");
    QTest::addColumn<QString>("kept");

    QTest::newRow("committed") << false << true << false << "outer";
    QTest::newRow("left without commit") << false << false << false << "";
    QTest::newRow("inner dropped, outer committed") << true << true << false << "outer";
    QTest::newRow("both committed") << true << true << true << "outer,inner";
    // An inner commit is only provisional: when the outer transaction is dropped, its rows go too.
    QTest::newRow("inner committed, outer dropped") << true << false << true << "";
}

void TestDb::transactions()
{
    QFETCH(bool, nested);
    QFETCH(bool, commitOuter);
    QFETCH(bool, commitInner);
    QFETCH(QString, kept);

    Connection &db = scratch();
    {
        Db::Transaction outer(db);
        db.exec(QStringLiteral("insert into t values ('outer')"));
        if (nested) {
            // Ends at the closing brace, before the outer one is settled. Left without commit() it
            // undoes its own insert only, so with the outer committed the result is "outer" and
            // not "outer,inner".
            Db::Transaction inner(db);
            db.exec(QStringLiteral("insert into t values ('inner')"));
            if (commitInner)
                inner.commit();
        }
        if (commitOuter)
            outer.commit();
    }
    // The subquery hands the rows over in the order of insertion, and ifnull() turns the NULL of
    // an empty table into the empty text the rows expect.
    Statement select(db, QStringLiteral("select ifnull(group_concat(v, ','), '') from (select v from t order by rowid)"));
    QVERIFY(select.next());
    QCOMPARE(select.text(0), kept);
    // Nothing is left open: a new transaction can start.
    Db::Transaction again(db);
    again.commit();
}

// Stored text that is valid UTF-8 is read as such; other bytes are read as Windows-1252. The same
// word is stored in both encodings and must read alike.
void TestDb::textReading_data()
{
    QTest::addColumn<QByteArray>("hex"); // the bytes stored as text
    QTest::addColumn<QString>("expected");

    QTest::newRow("windows-1252 ñ") << QByteArray("43616d7061f161") << QStringLiteral("Campaña");
    QTest::newRow("windows-1252 euro and quotes") << QByteArray("802093419420") << QStringLiteral("€ “A” ");
    QTest::newRow("utf-8 ñ") << QByteArray("43616d7061c3b161") << QStringLiteral("Campaña");
    QTest::newRow("ascii") << QByteArray("706c61696e") << QStringLiteral("plain");
    // The byte c3 opens a two-byte UTF-8 sequence, but 28 cannot continue it, so the whole text is
    // read as Windows-1252, one character per byte.
    QTest::newRow("cut utf-8 sequence") << QByteArray("c328") << QStringLiteral("Ã(");
    QTest::newRow("empty") << QByteArray("") << QStringLiteral("");
}

void TestDb::textReading()
{
    QFETCH(QByteArray, hex);
    QFETCH(QString, expected);

    Connection &db = scratch();
    // The cast labels the bytes as text without checking or converting them, which lets the test
    // store text that is not UTF-8.
    db.exec(QStringLiteral("insert into t values (cast(x'%1' as text))").arg(QString::fromLatin1(hex)));
    Statement select(db, QStringLiteral("select v from t"));
    QVERIFY(select.next());
    QCOMPARE(select.text(0), expected);
    // value() must decode in the same way as text().
    QCOMPARE(select.value(0), QVariant(expected));
}

void TestDb::textIsWrittenAsUtf8()
{
    Connection &db = scratch();
    Statement insert(db, QStringLiteral("insert into t values (?)"));
    insert.bind(1, QStringLiteral("Campaña €"));
    insert.exec();
    Statement select(db, QStringLiteral("select hex(v) from t"));
    QVERIFY(select.next());
    // Two bytes for the ñ (C3B1) and three for the euro sign (E282AC): writing uses UTF-8,
    // whatever the reading side accepts.
    QCOMPARE(select.text(0), QStringLiteral("43616D7061C3B16120E282AC"));
}

// The storage class decides the reading: text is parsed as a date, a real number is a Julian day
// and an integer is seconds since 1970.
void TestDb::datesRead_data()
{
    QTest::addColumn<QString>("stored"); // an SQL expression
    QTest::addColumn<QDateTime>("expected");

    const QDateTime moment(QDate(2024, 3, 5), QTime(7, 8, 9, 123));
    const QDateTime whole(QDate(2024, 3, 5), QTime(7, 8, 9));
    QTest::newRow("stored text") << "'2024-03-05 07:08:09.123'" << moment;
    QTest::newRow("iso text") << "'2024-03-05T07:08:09'" << whole;
    QTest::newRow("date only") << "'2024-03-05'" << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    // The fraction of a day is a floating-point value, so reading it has to round to the
    // millisecond to meet the same moment.
    QTest::newRow("julian day") << "julianday('2024-03-05 07:08:09.123')" << moment;
    // This is 07:08:09 UTC on the same day. The expected value is built from the seconds, so the
    // row holds in whatever time zone the test runs.
    QTest::newRow("unix seconds") << "1709622489" << QDateTime::fromSecsSinceEpoch(1709622489);
    // The zero date is a valid date and must not be mistaken for a missing one.
    QTest::newRow("zero date") << "'1899-12-30 00:00:00.000'" << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("null") << "null" << QDateTime();
    QTest::newRow("empty") << "''" << QDateTime();
    // Text that is no date gives an invalid QDateTime, as null and empty text do, and no error is
    // thrown.
    QTest::newRow("not a date") << "'soon'" << QDateTime();
}

void TestDb::datesRead()
{
    QFETCH(QString, stored);
    QFETCH(QDateTime, expected);

    Connection &db = scratch();
    db.exec(QStringLiteral("insert into t values (%1)").arg(stored));
    Statement select(db, QStringLiteral("select v from t"));
    QVERIFY(select.next());
    QCOMPARE(select.dateTime(0), expected);
}

void TestDb::datesWritten_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");

    // Milliseconds are padded to three digits: 12 is written as "012".
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 12)))
                                   << QVariant(QStringLiteral("2024-03-05 07:08:09.012"));
    // A date without a time is written as midnight, in the same full format.
    QTest::newRow("date") << QVariant(QDate(2024, 12, 31)) << QVariant(QStringLiteral("2024-12-31 00:00:00.000"));
    QTest::newRow("zero date") << QVariant(Db::Values::zeroDate()) << QVariant(QStringLiteral("1899-12-30 00:00:00.000"));
    // An invalid date is stored as NULL, not as text.
    QTest::newRow("invalid") << QVariant(QDateTime()) << QVariant();
}

void TestDb::datesWritten()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);

    Connection &db = scratch();
    Statement insert(db, QStringLiteral("insert into t values (?)"));
    insert.bind(1, value);
    insert.exec();
    Statement select(db, QStringLiteral("select v from t"));
    QVERIFY(select.next());
    QCOMPARE(select.value(0), stored);
    // Reading the stored text back must give the value that was bound, so writing and reading
    // agree to the millisecond.
    QCOMPARE(select.dateTime(0), Db::Values::toDateTime(value));
}

void TestDb::booleans_data()
{
    QTest::addColumn<QString>("stored"); // an SQL expression
    QTest::addColumn<bool>("expected");

    QTest::newRow("0") << "0" << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("0.0") << "0.0" << false;
    // A fraction counts as true, so the value must not be cut to an integer first, which would
    // give 0.
    QTest::newRow("0.5") << "0.5" << true;
    QTest::newRow("null") << "null" << false;
    QTest::newRow("text 0") << "'0'" << false;
    QTest::newRow("text 1") << "'1'" << true;
    QTest::newRow("text true") << "'True'" << true;
    // Among the texts, "1" and "True" mean true; other words do not, even though they are not
    // empty.
    QTest::newRow("text other") << "'no'" << false;
}

void TestDb::booleans()
{
    QFETCH(QString, stored);
    QFETCH(bool, expected);

    Connection &db = scratch();
    db.exec(QStringLiteral("insert into t values (%1)").arg(stored));
    Statement select(db, QStringLiteral("select v from t"));
    QVERIFY(select.next());
    QCOMPARE(select.boolean(0), expected);
}

// A statement handed back mid-way is taken up again with no row, binding or lock left over,
// and a reopened connection prepares anew.
void TestDb::reusedStatementsStartClean()
{
    Connection &db = scratch();
    db.exec(QStringLiteral("insert into t values (1); insert into t values (2); insert into t values (3)"));
    const QString sql = QStringLiteral("select v, ? from t order by v");
    {
        // Given back after two of three rows with a text still bound, which is the state the next
        // user of the same SQL must not see.
        Statement first(db, sql);
        first.bind(1, QStringLiteral("atado"));
        QVERIFY(first.next());
        QVERIFY(first.next());
    }
    {
        Statement again(db, sql);
        // Starts at row 1 again, not at row 3 where the first use would have gone on, and the
        // parameter is NULL because nothing has been bound since.
        QVERIFY(again.next());
        QCOMPARE(again.integer(0), 1);
        QVERIFY(again.isNull(1));
    }

    // Nothing is left reading: another connection can write at once.
    Connection other;
    other.open(db.fileName());
    // With no waiting time, a read lock left by either statement above would make this insert fail
    // at once instead of being waited out.
    other.exec(QStringLiteral("pragma busy_timeout = 0; insert into t values (4)"));

    const QString path = db.fileName();
    db.close();
    db.open(path);
    // The same text as before the close, which now has to be prepared for the newly opened
    // connection.
    Statement reopened(db, sql);
    int rows = 0;
    while (reopened.next())
        ++rows;
    // Three rows from the start plus the one written by the other connection.
    QCOMPARE(rows, 4);
}

void TestDb::writeAheadLogLastsWhileHeld()
{
    Connection &db = scratch();
    // Asks the engine each time, so the checks see the file's real mode and not what the class
    // believes.
    const auto journal = [&db] {
        Statement mode(db, QStringLiteral("pragma journal_mode"));
        return mode.next() ? mode.text(0) : QString();
    };
    const QString log = db.fileName() + QStringLiteral("-wal");
    QCOMPARE(journal(), QStringLiteral("delete"));
    {
        const Db::WriteAheadLog wal(db);
        QCOMPARE(journal(), QStringLiteral("wal"));
        db.exec(QStringLiteral("insert into t values ('en el registro')"));
        // While the object lives, the log is a file next to the database.
        QVERIFY(QFile::exists(log));
    }
    // The end of the block must both restore the usual journal and remove the log file.
    QCOMPARE(journal(), QStringLiteral("delete"));
    QVERIFY(!QFile::exists(log));
    {
        Connection other;
        other.open(db.fileName());
        // The log is gone by now, so the row can come only from the database file itself.
        Statement read(other, QStringLiteral("select count(*) from t where v = 'en el registro'"));
        QVERIFY(read.next());
        QCOMPARE(read.integer(0), 1);
    }

    // A file a killed run left in log mode goes back to the usual journal after the next run.
    db.exec(QStringLiteral("pragma journal_mode = wal"));
    { const Db::WriteAheadLog wal(db); }
    QCOMPARE(journal(), QStringLiteral("delete"));
}

void TestDb::killedWriterKeepsEveryCommit()
{
    const QString path = scratch().fileName();
    // With the index, each of the writer's commits touches more than one page, so a half-kept
    // commit would show up in the integrity check.
    m_db->exec(QStringLiteral("create index t_v on t (v)"));
    // Closed before the writer starts, so that this process holds nothing on the file.
    m_db->close();

    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same program again; the three arguments lead main() straight to commitAndWait().
    writer.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(CommitterArgument), path});
    while (!writer.canReadLine())
        QVERIFY2(writer.waitForReadyRead(), "the writer ended before committing");
    QCOMPARE(writer.readLine(), QByteArray("committed\n"));
    // On Unix this is SIGKILL, which the process can neither catch nor answer with any tidying up.
    writer.kill();
    QVERIFY(writer.waitForFinished());
    // Tells a death by signal from a normal return, which would mean the writer had given up by
    // itself.
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFile(path + QStringLiteral("-wal")).size() > 0); // the rows are in the log alone

    Connection db;
    // An ordinary open, with no repair step: recovering the log is left to the engine.
    db.open(path);
    QCOMPARE(first(db, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    // 200 rows holding 1 to 200 add up to 200 * 201 / 2 = 20100, so a lost, repeated or altered
    // row changes the text.
    QCOMPARE(first(db, QStringLiteral("select count(*) || ' ' || sum(v) from t")),
             QStringLiteral("%1 %2").arg(KilledCommits).arg(KilledCommits * (KilledCommits + 1) / 2));
}

// Megabytes in one transaction, more than a commit's writes are gathered into. With a small
// page cache the engine writes pages to the log and reads them back while the transaction is open.
void TestDb::largeTransactionReadsBack()
{
    // Each row has 7 characters of number and colon and 4096 of one letter, 4103 bytes, so 1000
    // rows come to about 4 MB.
    constexpr int Rows = 1000;
    // 4 KB of one letter after the row's number; rowid k holds row k.
    const QString rowText =
        QStringLiteral("printf('%06d:', %1) || replace(hex(zeroblob(2048)), '0', char(65 + %1 % 26))");
    // Each row is computed again from its rowid and compared; sum() counts the matches. Row 1 must
    // be "000001:" and 4096 times B, since 65 + 1 % 26 is 66. A page put back in the wrong place
    // would therefore be noticed.
    const QString check =
        QStringLiteral("select count(*) || ' ' || sum(v = %1) from t").arg(rowText.arg(QStringLiteral("rowid")));
    // Both places take the same number, "1000 1000": all rows present and all of them right.
    const QString whole = QStringLiteral("%1 %1").arg(Rows);
    Connection &db = scratch();
    const Db::WriteAheadLog log(db);
    db.exec(QStringLiteral("pragma cache_size = 10"));
    {
        Db::Transaction transaction(db);
        db.exec(QStringLiteral("with recursive n(k) as (select 1 union all select k + 1 from n where k < %1) "
                               "insert into t select %2 from n")
                    .arg(Rows)
                    .arg(rowText.arg(QStringLiteral("k"))));
        // Read before the commit on the same connection, when most of the pages no longer fit in
        // the cache.
        QCOMPARE(first(db, check), whole);
        transaction.commit();
    }
    Connection other; // reads the log from the file
    other.open(db.fileName());
    QCOMPARE(first(other, check), whole);
    QCOMPARE(first(other, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
}

void TestDb::fullDiskFailsTheCommitAndKeepsTheFile()
{
    // The reason was found out by main(); without a private mount there is no small disk to fill,
    // so the test is skipped, not failed.
    if (!noMounts.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no file system of its own can be mounted here: ") + noMounts));
    constexpr int Kept = 20;
    // One megabyte: enough for the database and its log, and quickly filled.
    SmallDisk disk(m_dir->filePath(QStringLiteral("disk")), 1024 * 1024);
    QVERIFY2(disk.isMounted(), qPrintable(disk.errorString()));
    const QString path = m_dir->filePath(QStringLiteral("disk/full.db"));
    {
        Connection db;
        db.open(path, OpenMode::Create);
        db.exec(QStringLiteral("create table t(v); create index t_v on t (v)"));
        const Db::WriteAheadLog log(db);
        // These rows are committed one at a time while there is room, so they must outlast the
        // failure.
        for (int k = 1; k <= Kept; ++k) {
            Statement insert(db, QStringLiteral("insert into t values (?)"));
            insert.bind(1, k);
            insert.exec();
        }
        QVERIFY(disk.fill());
        try {
            // The blob needs some 200 KB, which the filled disk cannot take.
            db.exec(QStringLiteral("insert into t values (randomblob(200000))"));
            QFAIL("the commit should have failed on the full disk");
        } catch (const Db::Error &error) {
            QCOMPARE(error.code(), Full);
        }
    }
    // The connection and its log have ended by now, while the disk was still full, so closing in
    // that state must not damage the file either.
    disk.release();

    Connection db;
    db.open(path);
    QCOMPARE(first(db, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    // Expects "20 20". SQLite orders blobs after numbers, so a leftover of the failed insert would
    // change the maximum as well as the count.
    QCOMPARE(first(db, QStringLiteral("select count(*) || ' ' || max(v) from t")), QStringLiteral("%1 %1").arg(Kept));
}

int main(int argc, char *argv[])
{
    // The writer's run branches off here, before Qt Test sees the arguments, since it would refuse
    // an option it does not know.
    if (argc == 3 && qstrcmp(argv[1], CommitterArgument) == 0)
        return commitAndWait(QString::fromLocal8Bit(argv[2]));
    // Before any thread: the mounts of this test are its own.
    noMounts = SmallDisk::enterPrivateMounts();
    // Must exist before the tests run: the killed-writer test asks it for the path of this
    // program.
    QCoreApplication app(argc, argv);
    TestDb test;
    // The number of failed tests becomes the exit code, so zero means that none failed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_db.moc"
