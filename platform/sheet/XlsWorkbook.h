#pragma once

#include "Workbook.h"

namespace Sheet {

// An Excel 97-2003 workbook (.xls) read with FreeXL, which loads a sheet's cells when the
// sheet is chosen (such a sheet holds at most 65,536 rows).
class XlsWorkbook : public Workbook
{
public:
    explicit XlsWorkbook(const QString &path); // throws Error
    ~XlsWorkbook() override;
    XlsWorkbook(const XlsWorkbook &) = delete;
    XlsWorkbook &operator=(const XlsWorkbook &) = delete;

    QStringList sheetNames() const override { return m_sheets; }
    int rowCount(const QString &sheet) override;
    void readRows(const QString &sheet, const RowHandler &handler) override;

private:
    void select(const QString &sheet, unsigned int &rows, unsigned short &columns);
    QVariant cell(unsigned int row, unsigned short column) const;
    Error failure(int code) const;
    static bool passwordProtected(const QString &path);

    QString m_path;
    const void *m_handle = nullptr;
    QStringList m_sheets;
};

} // namespace Sheet
