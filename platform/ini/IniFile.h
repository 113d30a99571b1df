#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <utility>

// A Windows-style ini file: "[Section]" lines and "key=value" lines, section and key names
// compared without regard to case. Every call reads the file again, so values written by
// another process or thread are seen. Writes keep every other line as it was.
// QSettings is not used: it escapes spaces in section names and treats '/' in keys as groups.
class IniFile
{
public:
    explicit IniFile(QString fileName);

    QString fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // A missing file, section or key, or a value that is not a number, gives defaultValue.
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    QStringList keys(const QString &section) const;
    // Every "key=value" pair of a section, in file order, read in one pass.
    QList<std::pair<QString, QString>> readSection(const QString &section) const;

    // Creates the file when missing. Throws EOSError when the file cannot be written.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

private:
    QStringList readLines() const;

    QString m_fileName;
};
