#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace Sheet {

// A workbook that cannot be read; the text is for the user.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The sheets of a spreadsheet file, read row by row without holding a sheet in memory.
// Cell values: QString, double, bool, QDateTime (numbers formatted as dates) or null. A
// workbook's dates carry no time zone: they are wall-clock values held as Qt::UTC times,
// so that no time-zone rules are looked up for them.
class Workbook
{
public:
    // Sheet row number (1-based, as the program shows it) and its cells from column A on;
    // a row may hold fewer cells than others. Returning false stops the reading.
    using RowHandler = std::function<bool(int row, const QVariantList &cells)>;

    virtual ~Workbook() = default;

    virtual QStringList sheetNames() const = 0;
    // The sheet's extent in rows as the workbook records it, else the rows it holds (the
    // header and empty rows included either way).
    virtual int rowCount(const QString &sheet) = 0;
    // Only rows that hold cells reach the handler, in sheet order. Throws Error.
    virtual void readRows(const QString &sheet, const RowHandler &handler) = 0;

    // Opens by the extension: ".xlsx" or ".xls" (any case). Throws Error for a missing file,
    // a file that is not such a workbook, an encrypted or a damaged one; nullptr for any
    // other extension.
    static std::unique_ptr<Workbook> open(const QString &path);

    // The texts of the failures the readers share.
    static Error notFound(const QString &path);
    static Error notWorkbook(const QString &path);
    static Error encrypted(const QString &path);
    static Error damaged(const QString &path, const QString &detail);
    static Error noSheet(const QString &sheet);
};

} // namespace Sheet
