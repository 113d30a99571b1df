#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3_stmt;

namespace Db {

class Connection;

// A prepared statement with bound values. On destruction it is reset and handed back to its
// connection, which prepares the same SQL text only once.
//   Statement q(db, "select Nombre from Cuentas where rowid = ?");
//   q.bind(1, id);
//   while (q.next()) use(q.text(0));
class Statement
{
public:
    Statement(Connection &db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // 1-based positions as in SQLite. QVariant maps: null, bool (0/1), integers, double,
    // QString (UTF-8; a null QString is ''), QByteArray (blob), QDateTime/QDate (the stored
    // date text; an invalid one is null). Names may be given with or without their prefix.
    Statement &bind(int position, const QVariant &value);
    Statement &bind(const QString &name, const QVariant &value); // ":name"
    void clearBindings();

    // Steps once; true while a row is there.
    bool next();
    // Steps to the end, then resets (bindings stay); returns the number of rows changed.
    int exec();
    // The row id the last exec() inserted, read together with it even when threads share the connection.
    qint64 lastInsertRowId() const { return m_lastInsertRowId; }
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QStringList columnNames() const;
    int columnIndex(const QString &name) const; // case-insensitive, -1 when missing

    bool isNull(int column) const;
    QVariant value(int column) const; // raw: qint64, double, QString, QByteArray or null
    QString text(int column) const;   // UTF-8 when valid, else Windows-1252
    qint64 integer(int column) const;
    double real(int column) const;
    bool boolean(int column) const;   // any non-zero number is true
    QDateTime dateTime(int column) const;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    void check(int column) const;

    Connection &m_db;
    QByteArray m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    qint64 m_lastInsertRowId = 0;
};

} // namespace Db
