// IniFile's counter writes: in place when that cannot tear, else a whole new file.

#include "ini/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>

namespace {

const QString Seccion = QStringLiteral("Correos por dia");

// Tells the two ways of writing apart: overwriting in place keeps the inode, while a new file
// renamed over the old one brings another. Returns 0 when the file cannot be examined.
ino_t inodeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// An unreadable file and an empty one both give an empty array; the callers compare with text that
// is not empty, so either would fail.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates and rewrites the existing file, as another program might, and so keeps its inode.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Every test works on a file in its own temporary folder. The helpers above read and change that
// file without IniFile, so what it wrote, and whether it notices foreign changes, is judged from
// outside.
class TestIni : public QObject
{
    Q_OBJECT

private slots:
    // With ToSystem a value of the same length is overwritten in place; with ToDisk even that
    // write makes a new file.
    void counterWrites_data()
    {
        QTest::addColumn<IniFile::Sync>("sync");
        QTest::addColumn<bool>("sameFileWhenSameLength");
        QTest::newRow("to the system") << IniFile::Sync::ToSystem << true;
        QTest::newRow("to the disk") << IniFile::Sync::ToDisk << false;
    }

    void counterWrites()
    {
        QFETCH(IniFile::Sync, sync);
        QFETCH(bool, sameFileWhenSameLength);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("correos.ini"));
        IniFile ini(path, sync);

        ini.writeInteger(Seccion, QStringLiteral("16/12/26"), 7);
        ini.writeInteger(Seccion, QStringLiteral("17/12/26"), 8);
        const ino_t before = inodeOf(path);
        // 8 becomes 9, so no other byte of the file moves.
        ini.writeInteger(Seccion, QStringLiteral("17/12/26"), 9); // same length
        QCOMPARE(inodeOf(path) == before, sameFileWhenSameLength);
        // 9 becomes 10 and the file grows by one byte. Its inode is not checked, only that the
        // text is right in both modes.
        ini.writeInteger(Seccion, QStringLiteral("17/12/26"), 10); // one digit more
        QCOMPARE(contents(path), QByteArray("[Correos por dia]\r\n16/12/26=7\r\n17/12/26=10\r\n"));
        // A new object has no remembered read, so the value must come from the file.
        QCOMPARE(IniFile(path).readInteger(Seccion, QStringLiteral("17/12/26")), 10);
    }

    // The last read is kept only while the file stays as it was.
    void anotherWriterIsSeen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("correos.ini"));
        IniFile ini(path, IniFile::Sync::ToSystem);
        ini.writeInteger(Seccion, QStringLiteral("17/12/26"), 5);
        QCOMPARE(ini.readInteger(Seccion, QStringLiteral("17/12/26")), 5);

        // Written in place by another program, same length: seen by its bytes.
        {
            QFile other(path);
            QVERIFY(other.open(QIODevice::ReadWrite));
            // The file ends in "5", CR, LF, so three bytes before the end is the digit. Only that
            // byte changes and the size stays the same, so a check of the size alone would miss
            // it.
            QVERIFY(other.seek(other.size() - 3));
            QCOMPARE(other.write("7"), 1);
        }
        QCOMPARE(ini.readInteger(Seccion, QStringLiteral("17/12/26")), 7);

        QVERIFY(writeFile(path, "[Correos por dia]\n17/12/26=1234\n"));
        QCOMPARE(ini.readInteger(Seccion, QStringLiteral("17/12/26")), 1234);
        ini.writeInteger(Seccion, QStringLiteral("17/12/26"), 1235);
        // The other program wrote bare LF; the next write gives the whole file CRLF, even though
        // 1234 and 1235 are equally long.
        QCOMPARE(contents(path), QByteArray("[Correos por dia]\r\n17/12/26=1235\r\n"));

        // A new file put in its place takes the next write in place, not the one it replaced.
        const QString nuevo = dir.filePath(QStringLiteral("nuevo.ini"));
        QVERIFY(writeFile(nuevo, "[Correos por dia]\r\n17/12/26=2000\r\n"));
        // The path now names another inode. An object still writing to the old one would leave
        // 2000 here.
        QVERIFY(::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(path).constData()) == 0);
        QCOMPARE(ini.incrementInteger(Seccion, QStringLiteral("17/12/26")), 2001);
        QCOMPARE(contents(path), QByteArray("[Correos por dia]\r\n17/12/26=2001\r\n"));

        QVERIFY(QFile::remove(path));
        // Once the file is gone the caller's default is returned, not the last value read.
        QCOMPARE(ini.readInteger(Seccion, QStringLiteral("17/12/26"), -1), -1);
    }

    // A checked read refuses a file with a line it cannot understand, also after the file
    // changed under it; comments and blank lines are no damage.
    void checkedRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("value"); // "!": refused
        QTest::newRow("sound") << QByteArray("; kept\r\n\r\n[Correos por dia]\r\n17/12/26=4\r\n") << "4";
        QTest::newRow("header without ]") << QByteArray("[Correos por dia\r\n17/12/26=4\r\n") << "!";
        QTest::newRow("pair without key") << QByteArray("[Correos por dia]\r\n=4\r\n") << "!";
        // The explicit length of 34 is 31 bytes of text plus three zeros; without it the array
        // would end at the first zero and the row would be sound.
        QTest::newRow("zero bytes") << QByteArray("[Correos por dia]\r\n17/12/26=4\r\n\0\0\0", 34) << "!";
    }

    void checkedRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("correos.ini"));
        IniFile ini(path, IniFile::Sync::ToSystem);
        ini.writeInteger(Seccion, QStringLiteral("17/12/26"), 1);
        // This read comes first so that the object holds a good copy when the file changes under
        // it.
        QCOMPARE(ini.checkedValue(Seccion, QStringLiteral("17/12/26")), QStringLiteral("1"));

        QFile other(path);
        QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write(text);
        other.close();
        if (value == u"!")
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, ini.checkedValue(Seccion, QStringLiteral("17/12/26")));
        else
            QCOMPARE(ini.checkedValue(Seccion, QStringLiteral("17/12/26")), value);

        // A counted increment sees the same; a refused count leaves the file as it was.
        const auto count = [](const IniFile::Checked &read) {
            if (!read.damage.isEmpty())
                throw std::runtime_error(read.damage.toStdString());
            return read.value.value_or(QStringLiteral("0")).toInt();
        };
        if (value == u"!") {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, ini.incrementCount(Seccion, QStringLiteral("17/12/26"), count));
            // The exception has to leave before anything is written.
            QCOMPARE(contents(path), text);
        } else {
            QCOMPARE(ini.incrementCount(Seccion, QStringLiteral("17/12/26"), count), value.toInt() + 1);
            QCOMPARE(IniFile(path).checkedValue(Seccion, QStringLiteral("17/12/26")), QString::number(value.toInt() + 1));
            // The second count starts from the first one's result: 4 gives 5, then 6.
            QCOMPARE(ini.incrementCount(Seccion, QStringLiteral("17/12/26"), count), value.toInt() + 2);
        }
    }
};

QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
