#pragma once

#include "Workbook.h"

#include <QByteArray>
#include <QDateTime>

#include <memory>
#include <vector>

struct zip;

namespace Sheet {

// An Office Open XML workbook (.xlsx) read with libzip and QXmlStreamReader. A sheet's XML is
// streamed in pieces; only the shared-string table is kept, packed in one UTF-8 block.
class XlsxWorkbook : public Workbook
{
public:
    explicit XlsxWorkbook(const QString &path); // throws Error
    ~XlsxWorkbook() override;
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    QStringList sheetNames() const override { return m_sheets; }
    int rowCount(const QString &sheet) override;
    void readRows(const QString &sheet, const RowHandler &handler) override;

private:
    struct ZipClose
    {
        void operator()(zip *archive) const;
    };
    class Part;

    Error damagedPart(const QString &detail) const { return damaged(m_path, detail); }
    QString sheetPart(const QString &sheet) const;
    int countRows(const QString &part) const;
    void readRelations(const QString &part, const std::function<void(QStringView type, const QString &id,
                                                                     const QString &target)> &use);
    void readWorkbook(const QString &part);
    void readStyles(const QString &part);
    void loadStrings();
    QString sharedString(qsizetype index) const;
    enum class CellType { Number, Shared, Text, Boolean, Date };
    static CellType cellType(QStringView attribute);
    QVariant cellValue(CellType type, int style, const QString &text) const;

    QString m_path;
    std::unique_ptr<zip, ZipClose> m_zip;
    QStringList m_sheets;
    QStringList m_sheetParts; // zip entry of each sheet
    QString m_stringsPart;
    bool m_stringsLoaded = false;
    QByteArray m_strings;               // every shared string, one after the other
    std::vector<qsizetype> m_stringEnds; // where each one ends in m_strings
    std::vector<bool> m_dateStyles;     // per cell format: the number is a date
    QDateTime m_epoch;                  // day 0 of the workbook's date system
};

} // namespace Sheet
