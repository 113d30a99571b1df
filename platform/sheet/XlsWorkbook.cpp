#include "XlsWorkbook.h"

#include <QDateTime>
#include <QFile>

#include <freexl.h>

namespace Sheet {

XlsWorkbook::XlsWorkbook(const QString &path)
    : m_path(path)
{
    const int opened = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    // A record FreeXL cannot parse, as every record after a password's is, gives no handle
    // even where the open reports success.
    if (opened != FREEXL_OK || !m_handle) {
        const Error error = passwordProtected(path) ? encrypted(path) : failure(opened);
        freexl_close(m_handle); // FreeXL asks for it even after a failed open
        m_handle = nullptr;
        throw error;
    }
    unsigned int value = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK && value == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(m_handle);
        m_handle = nullptr;
        throw encrypted(path);
    }
    unsigned int count = 0;
    freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned short i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, i, &name) == FREEXL_OK && name)
            m_sheets << QString::fromUtf8(name);
    }
}

XlsWorkbook::~XlsWorkbook()
{
    if (m_handle)
        freexl_close(m_handle);
}

// The workbook stream's first record, BOF, followed by FILEPASS: every record after them is
// enciphered with a password. A stream begins on a sector of the compound file, and sectors
// (512 or 4,096 bytes, or 64 within the small-stream area) lie on 64-byte boundaries: only
// those are looked at. Used only after FreeXL failed, which does not say where the stream is.
bool XlsWorkbook::passwordProtected(const QString &path)
{
    constexpr qsizetype Boundary = 64;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(1 << 20); // a multiple of the boundary
        for (qsizetype at = 0; at + 6 <= piece.size(); at += Boundary) {
            const auto byte = [&](qsizetype i) { return quint8(piece.at(i)); };
            const int size = byte(at + 2) | byte(at + 3) << 8;
            const qsizetype next = at + 4 + size; // BOF is 8 to 20 bytes long: this stays in the block
            if (byte(at) == 0x09 && byte(at + 1) == 0x08 && size >= 8 && size <= 20 && next + 2 <= piece.size()
                && byte(next) == 0x2F && byte(next + 1) == 0x00)
                return true;
        }
    }
    return false;
}

Error XlsWorkbook::failure(int code) const
{
    switch (code) {
    case FREEXL_OK: // and no handle
        return damaged(m_path, QStringLiteral("un registro no se puede leer"));
    case FREEXL_FILE_NOT_FOUND:
        return notFound(m_path);
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return notWorkbook(m_path);
    default:
        return damaged(m_path, QStringLiteral("código %1 de FreeXL").arg(code));
    }
}

void XlsWorkbook::select(const QString &sheet, unsigned int &rows, unsigned short &columns)
{
    const qsizetype index = m_sheets.indexOf(sheet);
    if (index < 0)
        throw noSheet(sheet);
    int r = freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index));
    if (r == FREEXL_OK)
        r = freexl_worksheet_dimensions(m_handle, &rows, &columns);
    if (r != FREEXL_OK)
        throw failure(r);
}

QVariant XlsWorkbook::cell(unsigned int row, unsigned short column) const
{
    FreeXL_CellValue value;
    const int r = freexl_get_cell_value(m_handle, row, column, &value);
    if (r != FREEXL_OK)
        throw failure(r);
    switch (value.type) {
    case FREEXL_CELL_INT:
        return double(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return value.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(value.value.text_value);
    case FREEXL_CELL_DATE:
        return QDateTime(QDate::fromString(QString::fromLatin1(value.value.text_value), Qt::ISODate), QTime(0, 0), Qt::UTC);
    case FREEXL_CELL_DATETIME: {
        const QString texto = QString::fromLatin1(value.value.text_value);
        return QDateTime(QDate::fromString(texto.left(10), Qt::ISODate), QTime::fromString(texto.mid(11), Qt::ISODate),
                         Qt::UTC);
    }
    case FREEXL_CELL_TIME: // a time alone is a time of the zero date
        return QDateTime(QDate(1899, 12, 30), QTime::fromString(QString::fromLatin1(value.value.text_value), Qt::ISODate),
                         Qt::UTC);
    default:
        return {};
    }
}

int XlsWorkbook::rowCount(const QString &sheet)
{
    unsigned int rows = 0;
    unsigned short columns = 0;
    select(sheet, rows, columns);
    return int(rows);
}

void XlsWorkbook::readRows(const QString &sheet, const RowHandler &handler)
{
    unsigned int rows = 0;
    unsigned short columns = 0;
    select(sheet, rows, columns);
    QVariantList cells;
    for (unsigned int row = 0; row < rows; ++row) {
        cells.clear();
        int used = 0;
        for (unsigned short column = 0; column < columns; ++column) {
            cells << cell(row, column);
            if (!cells.constLast().isNull())
                used = column + 1;
        }
        if (used == 0)
            continue;
        cells.resize(used);
        if (!handler(int(row) + 1, cells))
            return;
    }
}

} // namespace Sheet
