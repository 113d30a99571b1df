#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A small file of records whose space is taken on the disk before it is needed, so that a
// record can still be kept once the disk has filled up: records are written into that space
// in place, each brought to the disk before add() returns. A record is one line of bytes; the
// unused rest of the file is zero bytes. Nothing is written until a record is added, so the
// file costs one open and one allocation for as long as nothing goes wrong.
class ReservedFile
{
public:
    ReservedFile(QString path, qint64 size);

    QString path() const { return m_path; }

    // Creates the file when missing and takes its whole size on the disk, keeping what it
    // holds. Throws EOSError when the space cannot be had.
    void reserve();
    // The whole records of the file, oldest first (a record cut short by a crash is left out);
    // none when there is no file. Throws EOSError when it is there but cannot be read.
    QList<QByteArray> records() const;
    // Adds a record (it must hold no line break and no zero byte) and brings it to the disk.
    // Throws EOSError when it cannot: the file is gone, the space is used up, the disk fails.
    void add(const QByteArray &record);
    // Forgets every record, keeping the space, and brings that to the disk. Throws EOSError.
    void clear();
    // Deletes the file when it holds no record; a file that cannot be read is left alone.
    void removeIfEmpty();

private:
    // The bytes in use: up to the first zero byte.
    QByteArray used() const;

    QString m_path;
    qint64 m_size;
};
