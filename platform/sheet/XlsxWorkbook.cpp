/*
 * Reads .xlsx workbooks: a ZIP archive whose XML parts are found through relation parts. The
 * constructor checks the file's signature, opens the archive and follows the relations to the
 * workbook part, which yields the sheet names, their entries, the date system and the styles that
 * mean dates. readRows then streams one sheet through a Part, which feeds the XML parser piece by
 * piece, and turns each cell's text into a value. Shared strings are loaded at the first readRows,
 * as opening and counting rows do not need them.
 */
#include "XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Sheet {

namespace {

constexpr qint64 Chunk = 64 * 1024;
// A shared-string table's text is never longer than its XML; beyond this the block grows instead.
constexpr zip_uint64_t MaxStringsReserve = 256 * 1024 * 1024;

// Gives the detail that damaged() puts in brackets after its message.
QString zipReason(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return QStringLiteral("el archivo está cortado");
    case ZIP_ER_CRC:
        return QStringLiteral("una parte no pasa su comprobación");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("una parte está cifrada");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("una parte usa una compresión desconocida");
    default:
        return QStringLiteral("error %1 del archivo ZIP").arg(code);
    }
}

// Day numbers of the number formats that Excel shows as dates or times.
bool builtInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A custom format is a date when, outside quoted text, escapes and [colour] brackets, it
// has a day, month, year, hour or second code.
bool customDateFormat(QStringView code)
{
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // In "0\d" the d is skipped here, so the format stays a number.
            ++i; // the next character is literal
        } else if (c == u'[') {
            // A bracket is either elapsed time, as in "[h]:mm", or something to jump over whole:
            // in "[Red]0" the d of Red must not pass for a day code.
            const qsizetype end = code.indexOf(u']', i);
            const QStringView inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1);
            if (inside.compare(u"h", Qt::CaseInsensitive) == 0 || inside.compare(u"hh", Qt::CaseInsensitive) == 0
                || inside.compare(u"m", Qt::CaseInsensitive) == 0 || inside.compare(u"mm", Qt::CaseInsensitive) == 0
                || inside.compare(u"s", Qt::CaseInsensitive) == 0 || inside.compare(u"ss", Qt::CaseInsensitive) == 0)
                return true; // elapsed time
            if (end < 0)
                return false;
            i = end;
        } else if (QStringView(u"dmyhsDMYHS").contains(c)) {
            return true;
        }
    }
    return false;
}

// "AB12" gives column 27 (0-based); -1 when there are no letters.
int columnOf(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference.at(i).unicode();
        if (c < u'A' || c > u'Z')
            break;
        // Letters are digits from 1 to 26, with no zero: "AB" is 1 * 26 + 2 = 28, less 1 at the
        // end. The limit is tested at each letter, so a long run of letters cannot overflow; "XFD"
        // makes exactly 16384 and passes.
        column = column * 26 + (c - u'A' + 1);
        if (column > 16384)
            return -1;
    }
    return i == 0 ? -1 : column - 1;
}

// "F250" gives 250. Without digits the result is 0, which rowCount takes as no recorded extent.
int rowOf(QStringView reference)
{
    qsizetype i = 0;
    while (i < reference.size() && reference.at(i).isLetter())
        ++i;
    return reference.mid(i).toInt();
}

} // namespace

// One part of the package, its XML read in pieces as it is parsed.
class XlsxWorkbook::Part
{
public:
    // A missing entry does not throw here: callers ask exists() where the part is optional or
    // deserves its own message, and next() throws for the rest.
    Part(const XlsxWorkbook &book, const QString &name)
        : m_book(book)
        , m_name(name)
        , m_file(zip_fopen(book.m_zip.get(), name.toUtf8().constData(), 0))
    {
    }
    ~Part()
    {
        if (m_file)
            zip_fclose(m_file);
    }
    Part(const Part &) = delete;
    Part &operator=(const Part &) = delete;

    bool exists() const { return m_file != nullptr; }
    QXmlStreamReader &xml() { return m_xml; }

    QXmlStreamReader::TokenType next()
    {
        // A part the package names but does not hold.
        if (!m_file)
            throw m_book.damagedPart(QStringLiteral("falta la parte %1").arg(m_name));
        // The parser reports a premature end when it has used up the data given so far. That is an
        // error only once the entry has no more bytes; until then another piece is added and the
        // parser goes on from where it stopped.
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token != QXmlStreamReader::Invalid)
                return token;
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                throw m_book.damagedPart(QStringLiteral("%1: %2").arg(m_name, m_xml.errorString()));
            if (m_ended)
                throw m_book.damagedPart(QStringLiteral("la parte %1 está cortada").arg(m_name));
            feed();
        }
    }

    // Tokens up to the end of the document.
    bool more()
    {
        return next() != QXmlStreamReader::EndDocument;
    }

    QStringView attribute(const char *name) const { return m_xml.attributes().value(QLatin1StringView(name)); }
    QStringView attribute(const char *ns, const char *name) const
    {
        return m_xml.attributes().value(QLatin1StringView(ns), QLatin1StringView(name));
    }
    bool startOf(QStringView name) const { return m_xml.isStartElement() && m_xml.name() == name; }
    bool endOf(QStringView name) const { return m_xml.isEndElement() && m_xml.name() == name; }

private:
    void feed()
    {
        // The buffer is allocated at the first read and reused for the later ones.
        if (m_buffer.isEmpty())
            m_buffer.resize(Chunk);
        const zip_int64_t read = zip_fread(m_file, m_buffer.data(), zip_uint64_t(m_buffer.size()));
        if (read < 0)
            throw m_book.damagedPart(zipReason(zip_error_code_zip(zip_file_get_error(m_file))));
        // Zero bytes mean the end of the entry; next() tries the parser once more before calling
        // the part cut. The parser is given a copy of the bytes, since the next read overwrites
        // the buffer.
        if (read == 0)
            m_ended = true;
        else
            m_xml.addData(QByteArray(m_buffer.constData(), read));
    }

    const XlsxWorkbook &m_book;
    QString m_name;
    zip_file_t *m_file;
    QXmlStreamReader m_xml;
    QByteArray m_buffer;
    bool m_ended = false;
};

// zip_discard closes the archive without writing anything back, which suits one opened only for
// reading.
void XlsxWorkbook::ZipClose::operator()(zip *archive) const
{
    zip_discard(archive);
}

XlsxWorkbook::XlsxWorkbook(const QString &path)
    : m_path(path)
    , m_epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw notFound(path);
    // The signature is looked at before libzip opens the file, so that a protected workbook and a
    // file of another kind get their own messages instead of a ZIP error.
    const QByteArray head = file.read(8);
    file.close();
    // Encrypted Office files are compound documents holding the encrypted package.
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        throw encrypted(path);
    if (!head.startsWith("PK"))
        throw notWorkbook(path);

    int code = 0;
    // ZIP_CHECKCONS adds consistency checks on the archive at opening, so some damage shows here
    // and not in the middle of a sheet.
    m_zip.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!m_zip)
        throw damaged(path, zipReason(code));

    // The usual place, kept when the package's relations are missing or name no main document.
    QString workbook = QStringLiteral("xl/workbook.xml");
    readRelations(QStringLiteral("_rels/.rels"), [&](QStringView type, const QString &, const QString &target) {
        if (type.endsWith(u"/officeDocument"))
            workbook = target;
    });
    readWorkbook(workbook);
}

XlsxWorkbook::~XlsxWorkbook() = default;

// Calls use once per relation, with the target already resolved to an entry name; a missing part
// means no calls. The type is a view into the parser's data, so use must copy it to keep it.
void XlsxWorkbook::readRelations(const QString &part,
                                 const std::function<void(QStringView, const QString &, const QString &)> &use)
{
    Part rels(*this, part);
    if (!rels.exists())
        return;
    // Targets are relative to the folder of the part the relations belong to.
    QString folder = part.section(u'/', 0, -3);
    if (!folder.isEmpty())
        folder += u'/';
    while (rels.more()) {
        if (!rels.startOf(u"Relationship"))
            continue;
        const QString target = rels.attribute("Target").toString();
        // Entry names have no leading slash and no "..", so both are removed. From the folder
        // "xl/", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "/xl/styles.xml"
        // becomes "xl/styles.xml".
        const QString resolved = target.startsWith(u'/') ? target.mid(1) : QDir::cleanPath(folder + target);
        use(rels.attribute("Type"), rels.attribute("Id").toString(), resolved);
    }
}

void XlsxWorkbook::readWorkbook(const QString &part)
{
    QHash<QString, QString> targets;
    QString styles;
    const qsizetype slash = part.lastIndexOf(u'/');
    // "xl/workbook.xml" has its relations in "xl/_rels/workbook.xml.rels". Without a slash,
    // lastIndexOf gives -1 and the two cuts still come out right: an empty folder and the whole
    // name.
    const QString relations = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    // Read before the workbook itself, whose sheet elements give only a relation id and not the
    // entry.
    readRelations(relations, [&](QStringView type, const QString &id, const QString &target) {
        if (type.endsWith(u"/sharedStrings"))
            m_stringsPart = target;
        else if (type.endsWith(u"/styles"))
            styles = target;
        targets.insert(id, target);
    });

    Part book(*this, part);
    if (!book.exists())
        throw notWorkbook(m_path);
    while (book.more()) {
        if (book.startOf(u"workbookPr")) {
            const QStringView date1904 = book.attribute("date1904");
            if (date1904 == u"1" || date1904 == u"true")
                m_epoch = QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
        } else if (book.startOf(u"sheet")) {
            // A sheet whose id leads to no target is left out of both lists. They must grow
            // together, because sheetPart() uses an index of one in the other.
            const QString target = targets.value(book.attribute("http://schemas.openxmlformats.org/officeDocument/2006/relationships", "id").toString());
            if (target.isEmpty())
                continue;
            m_sheets << book.attribute("name").toString();
            m_sheetParts << target;
        }
    }
    if (!styles.isEmpty())
        readStyles(styles);
}

// Fills m_dateStyles with one flag per xf of cellXfs, in order, because a cell's "s" attribute is
// an index into that list. Without a styles part it stays empty and numbers are left as numbers.
void XlsxWorkbook::readStyles(const QString &part)
{
    Part styles(*this, part);
    if (!styles.exists())
        return;
    // Ids of the custom date formats. The numFmt elements come before cellXfs in a styles part, so
    // the set is complete when the formats below look their ids up.
    QSet<int> customDates;
    bool inCellFormats = false;
    while (styles.more()) {
        if (styles.startOf(u"numFmt")) {
            if (customDateFormat(styles.attribute("formatCode")))
                customDates.insert(styles.attribute("numFmtId").toInt());
        } else if (styles.startOf(u"cellXfs")) {
            // xf elements also appear in cellStyleXfs; counting those would shift every index.
            inCellFormats = true;
        } else if (styles.endOf(u"cellXfs")) {
            inCellFormats = false;
        } else if (inCellFormats && styles.startOf(u"xf")) {
            const int id = styles.attribute("numFmtId").toInt();
            // Id 14 is a built-in date; id 164 is one only if its own code, say "dd/mm/yyyy", put
            // it in customDates.
            m_dateStyles.push_back(builtInDateFormat(id) || customDates.contains(id));
        }
    }
}

// Packs the shared strings into one block and notes where each ends. "uno" and "año" are stored as
// "unoaño" with the ends 3 and 7, counted in UTF-8 bytes. An empty string repeats the previous
// end, so the indexes still match.
void XlsxWorkbook::loadStrings()
{
    if (m_stringsLoaded || m_stringsPart.isEmpty())
        return;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size is only a hint that saves regrowth; if it cannot be had, the block simply grows.
    if (zip_stat(m_zip.get(), m_stringsPart.toUtf8().constData(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
        m_strings.reserve(qsizetype(std::min(stat.size, MaxStringsReserve)));
    Part strings(*this, m_stringsPart);
    // Text runs of a string count; its phonetic guides (rPh) do not.
    bool inText = false;
    int phonetic = 0;
    while (strings.more()) {
        switch (strings.xml().tokenType()) {
        case QXmlStreamReader::StartElement:
            if (strings.startOf(u"t"))
                inText = phonetic == 0;
            else if (strings.startOf(u"rPh"))
                ++phonetic;
            else if (strings.startOf(u"sst"))
                m_stringEnds.reserve(strings.attribute("uniqueCount").toULongLong());
            break;
        // One text may arrive as several tokens, so each is appended.
        case QXmlStreamReader::Characters:
            if (inText)
                m_strings.append(strings.xml().text().toUtf8());
            break;
        case QXmlStreamReader::EndElement:
            if (strings.endOf(u"t"))
                inText = false;
            else if (strings.endOf(u"rPh"))
                --phonetic;
            else if (strings.endOf(u"si"))
                m_stringEnds.push_back(m_strings.size());
            break;
        default:
            break;
        }
    }
    // The block was reserved for the size of the XML, tags included; this gives back what the text
    // did not use.
    m_strings.squeeze();
    m_stringsLoaded = true;
}

// A string begins where the one before it ends: with the ends 3 and 7, index 1 takes the 4 bytes
// from 3 on. An index outside the table counts as damage.
QString XlsxWorkbook::sharedString(qsizetype index) const
{
    if (index < 0 || size_t(index) >= m_stringEnds.size())
        throw damagedPart(QStringLiteral("falta el texto compartido %1").arg(index));
    const qsizetype begin = index == 0 ? 0 : m_stringEnds[size_t(index) - 1];
    return QString::fromUtf8(m_strings.constData() + begin, m_stringEnds[size_t(index)] - begin);
}

// A cell without a type is a number. Error cells come out as their text, such as "#N/A".
XlsxWorkbook::CellType XlsxWorkbook::cellType(QStringView type)
{
    if (type.isEmpty() || type == u"n")
        return CellType::Number;
    if (type == u"s")
        return CellType::Shared;
    if (type == u"b")
        return CellType::Boolean;
    if (type == u"d")
        return CellType::Date;
    return CellType::Text; // str, inlineStr, e
}

QVariant XlsxWorkbook::cellValue(CellType type, int style, const QString &text) const
{
    if (type == CellType::Shared)
        return text.isEmpty() ? QVariant() : QVariant(sharedString(text.toLongLong()));
    // Returned even when empty, unlike the other types, which give null for an empty text.
    if (type == CellType::Text)
        return text;
    if (text.isEmpty())
        return {};
    if (type == CellType::Boolean)
        return text == u"1" || text == u"true";
    // Only the date and the clock time are kept; an offset in the text is dropped, not applied, as
    // workbook dates are wall-clock values.
    if (type == CellType::Date) {
        const QDateTime fecha = QDateTime::fromString(text, Qt::ISODateWithMs);
        return QDateTime(fecha.date(), fecha.time(), Qt::UTC);
    }
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
        return text;
    if (style >= 0 && size_t(style) < m_dateStyles.size() && m_dateStyles[size_t(style)] && std::isfinite(number))
        return m_epoch.addMSecs(qint64(std::llround(number * 86400000.0)));
    return number;
}

// The comparison is exact, case included; with repeated names the first sheet is taken.
QString XlsxWorkbook::sheetPart(const QString &sheet) const
{
    const qsizetype index = m_sheets.indexOf(sheet);
    if (index < 0)
        throw noSheet(sheet);
    return m_sheetParts.at(index);
}

int XlsxWorkbook::rowCount(const QString &sheet)
{
    {
        // The scope closes the part before countRows opens the same entry again.
        Part part(*this, sheetPart(sheet));
        if (!part.exists())
            throw damagedPart(QStringLiteral("falta la hoja \"%1\"").arg(sheet));
        while (part.more()) {
            if (part.startOf(u"dimension")) {
                // "A1:F250" gives 250 from its last corner, and a lone "A1" gives 1. A missing or
                // unusable reference gives 0 and leads to counting.
                const int rows = rowOf(part.attribute("ref").split(u':').last());
                if (rows > 0)
                    return rows;
                break;
            }
            // The extent is recorded ahead of the cells, so nothing past this point is worth
            // parsing.
            if (part.startOf(u"sheetData"))
                break;
        }
    }
    return countRows(sheetPart(sheet));
}

// Without a recorded extent: the row elements, counted in the raw XML, far quicker than parsing it.
int XlsxWorkbook::countRows(const QString &part) const
{
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> file(zip_fopen(m_zip.get(), part.toUtf8().constData(), 0), zip_fclose);
    if (!file)
        throw damagedPart(QStringLiteral("falta la parte %1").arg(part));
    static const QByteArrayView tag("<row");
    // Room for the kept bytes and a full read behind them.
    QByteArray buffer(Chunk + tag.size(), Qt::Uninitialized);
    qsizetype kept = 0; // the end of the previous piece, where a tag may begin
    int rows = 0;
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), buffer.data() + kept, zip_uint64_t(Chunk));
        if (read < 0)
            throw damagedPart(zipReason(zip_error_code_zip(zip_file_get_error(file.get()))));
        const qsizetype size = kept + qsizetype(read);
        const QByteArrayView piece(buffer.constData(), size);
        qsizetype at = 0;
        // A tag is judged by the character after it, so one that ends the piece waits for the next
        // round. The 4 bytes kept are just enough: a final "<row" is carried over whole, while a
        // final "<row " is counted now and leaves only "row ", which cannot match again.
        while ((at = piece.indexOf(tag, at)) >= 0 && at + tag.size() < size) {
            // Without this test "<rowBreaks" would count as a row.
            const char next = piece.at(at + tag.size());
            if (next == ' ' || next == '>' || next == '/')
                ++rows;
            at += tag.size();
        }
        if (read == 0)
            return rows;
        // The first piece may be shorter than the tag.
        kept = std::min<qsizetype>(tag.size(), size);
        std::memmove(buffer.data(), buffer.constData() + size - kept, size_t(kept));
    }
}

void XlsxWorkbook::readRows(const QString &sheet, const RowHandler &handler)
{
    Part part(*this, sheetPart(sheet));
    if (!part.exists())
        throw damagedPart(QStringLiteral("falta la hoja \"%1\"").arg(sheet));
    // Needed before the first cell, since a shared cell holds only an index into the table.
    loadStrings();

    QXmlStreamReader &xml = part.xml();
    QVariantList cells;
    QString text;
    CellType type = CellType::Number;
    int row = 0;
    int column = -1;
    int style = -1;
    bool collecting = false;
    bool used = false;
    // State is reset when a row or a cell starts and used when it ends: the end of a cell stores
    // its value, and the end of a row hands the row over.
    while (part.more()) {
        switch (xml.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            if (name == u"c") {
                const QXmlStreamAttributes attributes = xml.attributes();
                const int at = columnOf(attributes.value(QLatin1StringView("r")));
                // The reference is optional; without it a cell follows the previous one, so after
                // A1 it lands in column 1 (B).
                column = at >= 0 ? at : column + 1;
                type = cellType(attributes.value(QLatin1StringView("t")));
                const QStringView s = attributes.value(QLatin1StringView("s"));
                style = s.isEmpty() ? -1 : s.toInt();
                // Otherwise a cell with no value would take over the text of the cell before it.
                text.resize(0);
            } else if (name == u"v" || name == u"t") {
                // Values are in v and inline strings in t, whose runs are joined. Other text, such
                // as a formula's, is not collected.
                collecting = true;
            } else if (name == u"row") {
                const int at = xml.attributes().value(QLatin1StringView("r")).toInt();
                // A row without a number follows the last one; the count starts at 1.
                row = at > 0 ? at : row + 1;
                column = -1;
                cells.clear();
                used = false;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (collecting)
                text.append(xml.text());
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = xml.name();
            if (name == u"v" || name == u"t") {
                collecting = false;
            } else if (name == u"c") {
                QVariant value = cellValue(type, style, text);
                // Null cells do not lengthen the list, so a row ends at its last value.
                if (value.isNull())
                    break;
                // Skipped columns are filled with nulls: with values in A and D only, the list has
                // 4 items and the middle two are null.
                if (cells.size() <= column)
                    cells.resize(column + 1);
                cells[column] = std::move(value);
                used = true;
            } else if (name == u"row") {
                // Rows with no value never reach the handler. The list is reused for the next row,
                // so a handler must copy what it keeps.
                if (used && !handler(row, cells))
                    return;
            } else if (name == u"sheetData") {
                // What follows the cells in the part is not read.
                return;
            }
            break;
        }
        default:
            break;
        }
    }
}

} // namespace Sheet
