#pragma once

namespace Db {

class Connection;

// BEGIN on construction, ROLLBACK on destruction unless commit() ran.
// Inside a transaction already open it becomes a savepoint, so nesting undoes only its own part.
class Transaction
{
public:
    explicit Transaction(Connection &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &m_db;
    bool m_nested = false;
    bool m_done = false;
};

} // namespace Db
