#pragma once

#include "Workbook.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace Sheet {

// The rows of a sheet read on a thread of its own while the caller works on the rows already
// read: parsing a large sheet takes as long as what is usually done with it. The workbook is
// not to be used otherwise until this is destroyed; destroying it early stops the reading.
//   ParallelRows rows(book, "Hoja1");
//   while (rows.next(number, cells)) use(number, cells);
class ParallelRows
{
public:
    ParallelRows(Workbook &book, const QString &sheet);
    ~ParallelRows();
    ParallelRows(const ParallelRows &) = delete;
    ParallelRows &operator=(const ParallelRows &) = delete;

    // The next row as Workbook::readRows hands it; false at the end. Rethrows what the reading
    // threw (Error), once the rows read before it were taken.
    bool next(int &row, QVariantList &cells);

private:
    struct Row
    {
        int number = 0;
        QVariantList cells;
    };
    using Batch = std::vector<Row>;

    void read(Workbook &book, const QString &sheet);
    bool hand(Batch &batch); // false when the reading is to stop

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_batches;
    bool m_ended = false;
    bool m_stop = false;
    std::exception_ptr m_error;
    Batch m_current;
    size_t m_taken = 0;
    std::thread m_thread;
};

} // namespace Sheet
