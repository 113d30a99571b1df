#pragma once

namespace Db {

class Connection;

// BEGIN on construction, ROLLBACK on destruction unless commit() ran.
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
    bool m_done = false;
};

} // namespace Db
