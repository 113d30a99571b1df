#pragma once

#include <QString>

namespace Db {

class Connection;

// For a long run of small commits on one file: while alive, the file uses the write-ahead log
// with synchronous=NORMAL, so a commit is one append instead of several syncs of a rollback
// journal. Every committed row survives a killed process; only a power cut may lose the last
// commits (the file stays sound). On destruction the file goes back to the journal mode and
// sync level it had, so other programs find it as it was.
class WriteAheadLog
{
public:
    explicit WriteAheadLog(Connection &db);
    ~WriteAheadLog();
    WriteAheadLog(const WriteAheadLog &) = delete;
    WriteAheadLog &operator=(const WriteAheadLog &) = delete;

private:
    Connection &m_db;
    QString m_journalMode;
    QString m_synchronous;
    bool m_active = false;
};

} // namespace Db
