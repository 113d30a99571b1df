#pragma once

#include "files/FileDescriptor.h"
#include "files/FileStamp.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// A Windows-style ini file: "[Section]" lines and "key=value" lines, section and key names
// compared without regard to case. Every call looks at the file again, so values written by
// another process or thread are seen; while it stays as it was the lines read last time are
// used. Writes keep every other line as it was. Thread-safe.
// QSettings is not used: it escapes spaces in section names and treats '/' in keys as groups.
class IniFile
{
public:
    // How far a write goes before it returns. Either way a write is whole or not at all, never
    // half done.
    enum class Sync {
        ToDisk,  // a new file flushed to the disk and renamed over the old one: survives a power cut
        ToSystem // handed to the system: survives the process being killed. For counters written
                 // many times a second: a change of the same length within one memory page is
                 // written in place (one write, which a kill cannot split), else a new file
                 // is renamed over the old one without the flush
    };

    explicit IniFile(QString fileName, Sync sync = Sync::ToDisk);

    QString fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Nothing when the file, section or key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    // For files whose every line matters (a counter): the key's value, or why the file cannot
    // be read that way (in Spanish): it is there but cannot be read, or holds a line that is
    // neither a "[Section]" header, a "key=value" pair, a ";" comment nor blank.
    struct Checked
    {
        std::optional<QString> value;
        QString damage; // empty when the file can be read
    };
    Checked checked(const QString &section, const QString &key) const;
    // As checked, throwing std::runtime_error with the damage.
    std::optional<QString> checkedValue(const QString &section, const QString &key) const;
    // A missing file, section or key, or a value that is not a number, gives defaultValue.
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    QStringList keys(const QString &section) const;
    // Every "key=value" pair of a section, in file order, read in one pass.
    QList<std::pair<QString, QString>> readSection(const QString &section) const;

    // Creates the file when missing. Throws EOSError when the file cannot be written.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    // Adds `by` to the number (0 when missing or not a number) in one read and one write, which
    // no other caller of this object comes between. Returns the new value.
    int incrementInteger(const QString &section, const QString &key, int by = 1);
    // As incrementInteger, for a counter whose every line matters: `count` gives the number the
    // file holds, or throws, which leaves the file as it was. One look at the file for both.
    int incrementCount(const QString &section, const QString &key, const std::function<int(const Checked &)> &count,
                       int by = 1);

private:
    struct Snapshot
    {
        FileStamp stamp;
        QByteArray bytes;
        QStringList lines;
        QString damage; // why the file cannot be read as an ini file; empty when it can
    };

    QStringList readLines() const;
    static std::optional<QString> valueIn(const QStringList &lines, const QString &section, const QString &key);
    static Checked checkedIn(const Snapshot &read, const QString &section, const QString &key);
    void write(const Snapshot &old, const QString &section, const QString &key, const QString &value);
    std::optional<FileStamp> stampOf(const QString &path) const;
    Snapshot snapshot() const; // with m_mutex held
    void writeContents(const Snapshot &old, const QByteArray &contents, QStringList lines = {});
    bool writeInPlace(const Snapshot &old, const QByteArray &contents);
    std::optional<FileStamp> stampAfterWrite(const Snapshot &old, bool inPlace) const;
    void replaceFile(const QByteArray &contents);

    // A descriptor kept open on one file (device and inode) while the name stands for it.
    struct KeptFile
    {
        FileDescriptor descriptor;
        dev_t device = 0;
        ino_t inode = 0;

        bool open(const QString &path, int flags);
        bool isOn(const FileStamp &stamp) const;
        // `sizeHint`: the size the file was seen with, read in one call when it still has it.
        std::optional<QByteArray> readAll(off_t sizeHint = 0) const;
    };

    QString m_fileName;
    Sync m_sync;
    mutable QMutex m_mutex;
    mutable std::optional<Snapshot> m_last;
    mutable KeptFile m_reader; // a counter's reads
    KeptFile m_inPlace;        // writes in place
};
