#pragma once

#include <QByteArrayView>
#include <QVariant>

#include <cstddef>
#include <memory>

namespace Db {

class Statement;

// One result row in a single allocation: a slot per column, then the text and blob bytes.
// Text keeps the bytes stored and is decoded when read, so a large result stays small.
class PackedRow
{
public:
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };

    PackedRow() = default;
    // The statement's current row.
    static PackedRow fromStatement(const Statement &statement);
    // Any values a Statement can bind, kept in their stored form.
    static PackedRow fromValues(const QVariantList &values);

    bool isValid() const { return m_data != nullptr; }
    int columnCount() const;

    Kind kind(int column) const;
    qint64 integer(int column) const;       // text reads as its number, 0 when it is none
    double real(int column) const;
    QByteArrayView bytes(int column) const; // Text and Blob; empty otherwise
    QVariant value(int column) const;       // qint64, double, QString (decoded), QByteArray or null
    QString text(int column) const;         // null for Null; numbers as SQLite prints them

private:
    struct Slot
    {
        Kind kind = Kind::Null;
        quint32 size = 0;  // bytes of Text and Blob
        union {
            qint64 integer = 0;
            double real;
            quint64 offset; // of Text and Blob bytes, from the end of the slots
        };
    };
    static_assert(sizeof(Slot) == 16);

    static PackedRow pack(const Slot *cells, int count, const QList<QByteArrayView> &payloads);
    Slot slot(int column) const;
    const std::byte *payload() const;

    std::unique_ptr<std::byte[]> m_data;
};

} // namespace Db
