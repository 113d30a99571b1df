#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// How values are stored: text as UTF-8, dates as "yyyy-MM-dd hh:mm:ss.zzz",
// Booleans as 0/1. Reading is lenient so files written elsewhere still read.
namespace Db::Values {

inline constexpr const char *DateFormat = "yyyy-MM-dd hh:mm:ss.zzz";

// The zero date of the desktop platform: 1899-12-30 00:00:00.000.
QDateTime zeroDate();

// The value in the form it is stored: null, qint64 (integers and Booleans as 0/1), double,
// QString, QByteArray (blob). Dates become their DateFormat text, an invalid date null;
// a null QString is stored as an empty text. Throws Db::Error for a type with no stored form.
QVariant toStored(const QVariant &value);

// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString decodeText(QByteArrayView bytes);
// A text file's bytes: by their byte-order mark when they start with one (the mark dropped),
// else as decodeText.
QString decodeTextFile(QByteArrayView bytes);

// The forms decodeTextFile reads, so that a file can be written back in the form it had.
// Windows1252 stands for the desktop's single-byte code page; a file of ASCII alone and
// no byte-order mark counts as one.
enum class TextEncoding { Windows1252, Utf8, Utf8Bom, Utf16LE, Utf16BE, Utf32LE, Utf32BE };
struct DecodedTextFile
{
    QString text;
    TextEncoding encoding = TextEncoding::Windows1252;
};
// decodeTextFile's text, with the form it was read in.
DecodedTextFile decodeTextFileEncoding(QByteArrayView bytes);
// `text` in `encoding`, byte-order mark first where the form has one. Nothing when
// Windows-1252 has no byte for one of its characters.
std::optional<QByteArray> encodeTextFile(const QString &text, TextEncoding encoding);

// Local wall-clock time in DateFormat; an invalid date gives a null string.
QString formatDateTime(const QDateTime &value);
// A wall-clock date and time as such, with no time zone looked up: quicker in bulk.
QString formatDateTime(QDate date, QTime time);
// Text in DateFormat (or ISO forms), REAL as a Julian day, INTEGER as Unix seconds.
// A Julian day reads as the wall-clock time SQLite's datetime() shows for it; Unix seconds
// are an instant, shown in local time. Anything unreadable gives an invalid QDateTime.
QDateTime toDateTime(const QVariant &stored);

// Any non-zero number is true; text reads as its number ("0" false, "1" true) or "true".
bool toBool(const QVariant &stored);

} // namespace Db::Values
