#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Db {

// One SQLite (SQLCipher) connection. Closed on destruction. Not copyable.
// A non-empty key opens the file page-encrypted; without one it is plain SQLite.
class Connection
{
public:
    enum class OpenMode {
        ExistingOnly, // the file must exist (main databases, campaign files to read)
        Create        // create the file when missing (new campaign files)
    };

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Throws Db::Error when the file is missing (ExistingOnly), cannot be opened,
    // is not a database, or the key does not match.
    void open(const QString &path, OpenMode mode = OpenMode::ExistingOnly, const QByteArray &key = {});
    void close();
    bool isOpen() const;
    QString fileName() const;

    // Runs fixed SQL text, possibly several statements. No outside values here: use Statement.
    void exec(const QString &sql);
    // Number of rows the last INSERT/UPDATE/DELETE changed.
    int changes() const;
    qint64 lastInsertRowId() const;

    sqlite3 *handle() const { return m_db; }

    // Prepared statements that Statement hands back for reuse, keyed by their SQL text:
    // preparing costs more than running most of the statements here.
    sqlite3_stmt *takePrepared(const QByteArray &sql);
    // Takes ownership; the statement must be reset.
    void keepPrepared(const QByteArray &sql, sqlite3_stmt *stmt);

private:
    void dropPrepared();

    sqlite3 *m_db = nullptr;
    QString m_fileName;
    std::vector<std::pair<QByteArray, sqlite3_stmt *>> m_prepared;
};

} // namespace Db
