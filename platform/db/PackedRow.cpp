/*
 * Copies a result row, or a list of values, into one block of bytes and reads typed cells back out
 * of it. Both factories turn their source into slots plus views of the text and blob bytes, then
 * leave sizing, layout and copying to pack(). The block holds the column count, the slots, then
 * the payload bytes end to end. The readers fetch their cell through slot(), where the column is
 * checked, and convert from the kind stored to the one asked for.
 */
#include "PackedRow.h"

#include "Sqlite.h"
#include "Statement.h"
#include "Values.h"

#include <cstring>

namespace Db {

namespace {

constexpr std::size_t HeaderSize = sizeof(qint64);

} // namespace

// Call it while the statement stands on a row. The text and blob views point into memory the
// engine owns, which the next step or reset invalidates, so pack() copies it before this returns.
PackedRow PackedRow::fromStatement(const Statement &statement)
{
    sqlite3_stmt *stmt = statement.handle();
    const int count = sqlite3_column_count(stmt);
    std::vector<Slot> cells(count);
    QList<QByteArrayView> payloads(count);
    for (int column = 0; column < count; ++column) {
        Slot &slot = cells[column];
        switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            slot.kind = Kind::Integer;
            slot.integer = sqlite3_column_int64(stmt, column);
            break;
        case SQLITE_FLOAT:
            slot.kind = Kind::Real;
            slot.real = sqlite3_column_double(stmt, column);
            break;
        case SQLITE_TEXT:
            slot.kind = Kind::Text;
            payloads[column] = QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                              sqlite3_column_bytes(stmt, column));
            break;
        case SQLITE_BLOB:
            slot.kind = Kind::Blob;
            payloads[column] = QByteArrayView(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                                              sqlite3_column_bytes(stmt, column));
            break;
        default:
            break;
        }
    }
    return pack(cells.data(), count, payloads);
}

// Values::toStored leaves an integer, a double, a string, a byte array or nothing, so the cases
// below cover what it returns; it throws for a type it cannot store. A null QString becomes Text
// with no bytes, not Null.
PackedRow PackedRow::fromValues(const QVariantList &values)
{
    const auto count = int(values.size());
    std::vector<Slot> cells(count);
    QList<QByteArray> texts(count); // keeps the UTF-8 alive until packed
    QList<QByteArrayView> payloads(count);
    for (int column = 0; column < count; ++column) {
        const QVariant stored = Values::toStored(values.at(column));
        Slot &slot = cells[column];
        switch (stored.typeId()) {
        case QMetaType::LongLong:
            slot.kind = Kind::Integer;
            slot.integer = stored.toLongLong();
            break;
        case QMetaType::Double:
            slot.kind = Kind::Real;
            slot.real = stored.toDouble();
            break;
        case QMetaType::QString:
            slot.kind = Kind::Text;
            texts[column] = stored.toString().toUtf8();
            payloads[column] = texts.at(column);
            break;
        case QMetaType::QByteArray:
            slot.kind = Kind::Blob;
            texts[column] = stored.toByteArray();
            payloads[column] = texts.at(column);
            break;
        default:
            break;
        }
    }
    return pack(cells.data(), count, payloads);
}

// Works in two passes: the first adds up the payload for a single allocation, the second writes
// slots and bytes. For 7, "abc" and a 2-byte blob the block is 8 + 48 + 5 = 61 bytes, with the
// text at offset 0 and the blob at offset 3.
PackedRow PackedRow::pack(const Slot *cells, int count, const QList<QByteArrayView> &payloads)
{
    std::size_t payloadSize = 0;
    for (const QByteArrayView &bytes : payloads)
        payloadSize += std::size_t(bytes.size());

    PackedRow row;
    const std::size_t slotsSize = sizeof(Slot) * std::size_t(count);
    // Left uninitialized, which holds because the header, slots and payload written below fill it
    // to the last byte.
    row.m_data = std::make_unique_for_overwrite<std::byte[]>(HeaderSize + slotsSize + payloadSize);
    const qint64 header = count;
    std::memcpy(row.m_data.get(), &header, HeaderSize);

    std::byte *const cellArea = row.m_data.get() + HeaderSize;
    std::byte *const payloadArea = cellArea + slotsSize;
    quint64 offset = 0;
    for (int column = 0; column < count; ++column) {
        Slot slot = cells[column];
        const QByteArrayView bytes = payloads.at(column);
        if (slot.kind == Kind::Text || slot.kind == Kind::Blob) {
            slot.size = quint32(bytes.size());
            slot.offset = offset;
            // An empty view may hold a null pointer, which memcpy must not get even for zero
            // bytes.
            if (!bytes.isEmpty())
                std::memcpy(payloadArea + offset, bytes.data(), std::size_t(bytes.size()));
            offset += quint64(bytes.size());
        }
        std::memcpy(cellArea + sizeof(Slot) * std::size_t(column), &slot, sizeof(Slot));
    }
    return row;
}

int PackedRow::columnCount() const
{
    if (!m_data)
        return 0;
    qint64 count = 0;
    std::memcpy(&count, m_data.get(), HeaderSize);
    return int(count);
}

// A column out of range, or a row without a block, gives the default Null slot, so readers return
// null, 0 or empty instead of failing.
PackedRow::Slot PackedRow::slot(int column) const
{
    Slot slot;
    if (column >= 0 && column < columnCount())
        std::memcpy(&slot, m_data.get() + HeaderSize + sizeof(Slot) * std::size_t(column), sizeof(Slot));
    return slot;
}

const std::byte *PackedRow::payload() const
{
    return m_data.get() + HeaderSize + sizeof(Slot) * std::size_t(columnCount());
}

PackedRow::Kind PackedRow::kind(int column) const
{
    return slot(column).kind;
}

qint64 PackedRow::integer(int column) const
{
    const Slot s = slot(column);
    switch (s.kind) {
    case Kind::Integer:
        return s.integer;
    case Kind::Real:
        return qint64(s.real);
    case Kind::Text: {
        // "42" reads as 42. "3.9" is no whole number, so it goes through double and is cut to 3;
        // "abc" fails both and ends as 0.
        const QString number = text(column).trimmed();
        bool ok = false;
        const qint64 whole = number.toLongLong(&ok);
        return ok ? whole : qint64(number.toDouble());
    }
    default:
        return 0;
    }
}

double PackedRow::real(int column) const
{
    const Slot s = slot(column);
    switch (s.kind) {
    case Kind::Integer:
        return double(s.integer);
    case Kind::Real:
        return s.real;
    case Kind::Text:
        return text(column).trimmed().toDouble();
    default:
        return 0.0;
    }
}

// The view points into this row's block, so it must not be used after the row is destroyed or
// assigned to.
QByteArrayView PackedRow::bytes(int column) const
{
    const Slot s = slot(column);
    if (s.kind != Kind::Text && s.kind != Kind::Blob)
        return {};
    return QByteArrayView(reinterpret_cast<const char *>(payload() + s.offset), qsizetype(s.size));
}

QVariant PackedRow::value(int column) const
{
    const Slot s = slot(column);
    switch (s.kind) {
    case Kind::Integer:
        return QVariant(s.integer);
    case Kind::Real:
        return QVariant(s.real);
    case Kind::Text:
        return QVariant(Values::decodeText(bytes(column)));
    case Kind::Blob:
        return QVariant(bytes(column).toByteArray());
    default:
        return {};
    }
}

QString PackedRow::text(int column) const
{
    const Slot s = slot(column);
    switch (s.kind) {
    case Kind::Integer:
        return QString::number(s.integer);
    case Kind::Real: {
        // SQLite prints 15 significant digits and keeps a decimal point on whole numbers.
        QString printed = QString::number(s.real, 'g', 15);
        // 3 becomes "3.0". "1e+20" has an exponent and "inf" and "nan" an n, so they stay as
        // printed.
        if (!printed.contains(u'.') && !printed.contains(u'e') && !printed.contains(u'n'))
            printed += QStringLiteral(".0");
        return printed;
    }
    case Kind::Text:
    case Kind::Blob:
        return Values::decodeText(bytes(column));
    default:
        return {};
    }
}

} // namespace Db
