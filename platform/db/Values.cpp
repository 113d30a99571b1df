/*
 * Converts between the values the program uses and the forms kept in the database or in text
 * files. toStored() narrows a QVariant to the few types SQLite holds, while toDateTime() and
 * toBool() read meaning back from whichever type a cell has. Dates are written as local time text,
 * and are also read from Unix seconds or Julian days. Text decoding tries UTF-8 first and falls
 * back to Windows-1252; for files a byte order mark comes before both, and the encoding found can
 * be given to encodeTextFile() to write the same way.
 */
#include "Values.h"

#include "DbError.h"
#include "Sqlite.h"

#include <QDate>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace Db::Values {

namespace {

// Windows-1252 at 0x80..0x9F; the rest of the code page is Latin-1. The five unassigned
// bytes map to the C1 control of the same value, as Windows itself decodes them.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// One byte gives one UTF-16 unit, so the string is sized up front. 0x80 goes through the table to
// U+20AC; 0xE9 is its own code, U+00E9.
QString decodeCp1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

// Julian day 2440587.5 is 1970-01-01 00:00 UTC.
constexpr double UnixEpochJulianDay = 2440587.5;
constexpr double MsPerDay = 86400000.0;

QDateTime fromJulianDay(double julianDay)
{
    if (!std::isfinite(julianDay))
        return {};
    // 2440588.0 is half a day past the epoch, 43200000 ms, so noon. Rounding is needed because the
    // double seldom lands on a whole millisecond.
    const auto ms = static_cast<qint64>(std::llround((julianDay - UnixEpochJulianDay) * MsPerDay));
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    // The UTC clock reading is relabelled as local time without a shift: noon stays noon.
    return QDateTime(utc.date(), utc.time());
}

QDateTime fromText(const QString &stored)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return {};
    // ISO parsing covers DateFormat as well as the 'T' form, a bare date and zone suffixes.
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Text without a zone is already local and is unchanged; "Z" or an offset is converted.
    if (parsed.isValid())
        return parsed.toLocalTime();
    // A TEXT column turns a number written into it into its text.
    bool isInteger = false;
    // Integers come before reals: "1700000000" also parses as a double and would be taken for a
    // Julian day.
    const qint64 seconds = text.toLongLong(&isInteger);
    if (isInteger)
        return QDateTime::fromSecsSinceEpoch(seconds);
    bool isReal = false;
    const double julianDay = text.toDouble(&isReal);
    return isReal ? fromJulianDay(julianDay) : QDateTime();
}

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

QDateTime zeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// The result is null, qint64, double, QString or QByteArray, the types Statement::bind and
// PackedRow::fromValues switch on, so a new one here needs a case in both.
QVariant toStored(const QVariant &value)
{
    const int type = value.typeId();
    switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return {};
    case QMetaType::Bool:
        return QVariant(qint64(value.toBool() ? 1 : 0));
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return value;
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime date = toDateTime(value);
        return date.isValid() ? QVariant(formatDateTime(date)) : QVariant();
    }
    default:
        // Enumerations are stored by number. The test comes before the QString one because a
        // registered enum also converts to its key's name.
        if (isIntegerType(type) || value.metaType().flags().testFlag(QMetaType::IsEnumeration))
            return QVariant(qint64(value.toLongLong()));
        if (value.canConvert<QString>())
            return QVariant(value.toString());
        throw Error(SQLITE_MISMATCH,
                    QStringLiteral("Cannot store a value of type %1").arg(QString::fromLatin1(value.typeName())));
    }
}

// A lone 0xE9 is invalid UTF-8 and so is read as Windows-1252. Windows-1252 bytes that happen to
// form valid UTF-8 are read as UTF-8.
QString decodeText(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return decodeCp1252(bytes);
}

QString decodeTextFile(QByteArrayView bytes)
{
    return decodeTextFileEncoding(bytes).text;
}

namespace {

struct MarkedEncoding
{
    TextEncoding ours;
    QStringConverter::Encoding qt;
};
// Longest mark first: the UTF-32 LE mark begins with the UTF-16 LE one.
constexpr std::array<MarkedEncoding, 5> MarkedEncodings = {{
    {TextEncoding::Utf32LE, QStringConverter::Utf32LE},
    {TextEncoding::Utf32BE, QStringConverter::Utf32BE},
    {TextEncoding::Utf8Bom, QStringConverter::Utf8},
    {TextEncoding::Utf16LE, QStringConverter::Utf16LE},
    {TextEncoding::Utf16BE, QStringConverter::Utf16BE},
}};

// Gives nothing as soon as one character has no byte, so text is not lost without notice. U+2122
// is at index 25 of the table and becomes 0x80 + 25 = 0x99.
std::optional<QByteArray> encodeCp1252(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *out++ = char(u);
            continue;
        }
        const auto *found = std::find(Cp1252High.begin(), Cp1252High.end(), u);
        if (found == Cp1252High.end())
            return std::nullopt;
        *out++ = char(0x80 + (found - Cp1252High.begin()));
    }
    return bytes;
}

} // namespace

DecodedTextFile decodeTextFileEncoding(QByteArrayView bytes)
{
    // Without a second argument this recognises a byte order mark and nothing else; the decoder
    // then leaves the mark out of the text.
    if (const auto conMarca = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decodificador(*conMarca);
        const QString text = decodificador.decode(bytes);
        for (const MarkedEncoding &m : MarkedEncodings) {
            if (m.qt == *conMarca)
                return {text, m.ours};
        }
    }
    if (!bytes.isValidUtf8())
        return {decodeCp1252(bytes), TextEncoding::Windows1252};
    // Pure ASCII, an empty file included, reads the same either way and is reported as
    // Windows-1252, so encodeTextFile() gives nothing if a character outside that page is added
    // later.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) < 0x80; });
    return {QString::fromUtf8(bytes), ascii ? TextEncoding::Windows1252 : TextEncoding::Utf8};
}

std::optional<QByteArray> encodeTextFile(const QString &text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Windows1252)
        return encodeCp1252(text);
    if (encoding == TextEncoding::Utf8)
        return text.toUtf8();
    for (const MarkedEncoding &m : MarkedEncodings) {
        if (m.ours == encoding) {
            // The mark was dropped on decoding, so it is written again for the next read to find.
            QStringEncoder codificador(m.qt, QStringConverter::Flag::WriteBom);
            return QByteArray(codificador.encode(text));
        }
    }
    return std::nullopt;
}

namespace {

// DateFormat by hand: a run writes one date per mail, and QDateTime::toString reads the format
// anew for each.
QString dateText(QDate date, QTime time)
{
    const int year = date.year();
    // The fixed template has room for four year digits; other years go to Qt. UTC has no skipped
    // hours, so the time is kept as given.
    if (year < 0 || year > 9999)
        return QDateTime(date, time, Qt::UTC).toString(QString::fromLatin1(DateFormat));
    char text[] = "yyyy-MM-dd hh:mm:ss.zzz";
    // Fills digits from the right and pads with zeros: put(20, 7, 3) writes "007".
    const auto put = [&text](int at, int value, int digits) {
        for (int k = at + digits - 1; k >= at; --k, value /= 10)
            text[k] = char('0' + value % 10);
    };
    put(0, year, 4);
    put(5, date.month(), 2);
    put(8, date.day(), 2);
    put(11, time.hour(), 2);
    put(14, time.minute(), 2);
    put(17, time.second(), 2);
    put(20, time.msec(), 3);
    return QString::fromLatin1(text, qsizetype(sizeof(text) - 1));
}

} // namespace

QString formatDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    // The text carries no zone, and fromText() reads such text as local, so the value is made
    // local first.
    const QDateTime local = value.toLocalTime();
    return dateText(local.date(), local.time());
}

QString formatDateTime(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return {};
    return dateText(date, time);
}

QDateTime toDateTime(const QVariant &stored)
{
    const int type = stored.typeId();
    if (type == QMetaType::UnknownType || stored.isNull())
        return {};
    if (type == QMetaType::QDateTime)
        return stored.toDateTime();
    if (type == QMetaType::QDate)
        return stored.toDate().startOfDay();
    if (isIntegerType(type))
        return QDateTime::fromSecsSinceEpoch(stored.toLongLong());
    if (type == QMetaType::Double || type == QMetaType::Float)
        return fromJulianDay(stored.toDouble());
    if (type == QMetaType::QString)
        return fromText(stored.toString());
    if (type == QMetaType::QByteArray)
        return fromText(decodeText(stored.toByteArray()));
    return {};
}

bool toBool(const QVariant &stored)
{
    const int type = stored.typeId();
    if (type == QMetaType::UnknownType || stored.isNull())
        return false;
    if (type == QMetaType::Bool)
        return stored.toBool();
    if (isIntegerType(type))
        return stored.toLongLong() != 0;
    if (type == QMetaType::Double || type == QMetaType::Float)
        return stored.toDouble() != 0.0;
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        const QString text = stored.toString().trimmed();
        bool isNumber = false;
        // "0.0" is false and " 2 " true; "TRUE" is true and "yes" or empty text false.
        const double number = text.toDouble(&isNumber);
        if (isNumber)
            return number != 0.0;
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

} // namespace Db::Values
