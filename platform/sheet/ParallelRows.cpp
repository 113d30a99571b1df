/*
 * Carries rows from a reading thread to the caller through a bounded queue of batches. The thread
 * fills a local batch and queues it when full, waiting while the queue has no room; the caller
 * uses up one batch before taking the next, so the lock is taken per batch and not per row. Both
 * sides wait on one condition variable, and m_mutex guards the queue, the two flags and the error.
 */
#include "ParallelRows.h"

namespace Sheet {

namespace {

constexpr size_t RowsPerBatch = 256;
constexpr size_t BatchesAhead = 8; // what the reader may run ahead, so memory stays bounded

} // namespace

// The thread starts at once and uses the other members, so m_thread must stay the last one
// declared.
ParallelRows::ParallelRows(Workbook &book, const QString &sheet)
    : m_thread([this, &book, sheet] { read(book, sheet); })
{
}

ParallelRows::~ParallelRows()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ParallelRows::read(Workbook &book, const QString &sheet)
{
    Batch batch;
    batch.reserve(RowsPerBatch);
    std::exception_ptr error;
    try {
        book.readRows(sheet, [&](int number, const QVariantList &cells) {
            batch.push_back({number, cells});
            return batch.size() < RowsPerBatch || hand(batch);
        });
    } catch (...) {
        error = std::current_exception();
    }
    if (!batch.empty()) // the rows read before a failure come first
        hand(batch);
    {
        const std::lock_guard lock(m_mutex);
        m_error = error;
        m_ended = true;
    }
    m_changed.notify_all();
}

bool ParallelRows::hand(Batch &batch)
{
    std::unique_lock lock(m_mutex);
    // m_stop is part of the condition, else the destructor's join would wait for ever on a full
    // queue.
    m_changed.wait(lock, [this] { return m_stop || m_batches.size() < BatchesAhead; });
    if (m_stop)
        return false;
    m_batches.push_back(std::move(batch));
    lock.unlock();
    m_changed.notify_all();
    batch = Batch();
    batch.reserve(RowsPerBatch);
    return true;
}

bool ParallelRows::next(int &row, QVariantList &cells)
{
    if (m_taken >= m_current.size()) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_batches.empty() || m_ended; });
        if (m_batches.empty()) {
            if (m_error)
                std::rethrow_exception(std::exchange(m_error, nullptr));
            return false;
        }
        m_current = std::move(m_batches.front());
        m_batches.pop_front();
        m_taken = 0;
        lock.unlock();
        m_changed.notify_all();
    }
    Row &taken = m_current[m_taken++];
    row = taken.number;
    cells = std::move(taken.cells);
    return true;
}

} // namespace Sheet
