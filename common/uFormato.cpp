#include "uFormato.h"

#include "uExcepciones.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace {

// A finite double as decimal digits: value = 0.d1d2d3... x 10^point.
struct Decimal
{
    std::string digits;
    int point = 0;

    bool isZero() const { return digits.find_first_not_of('0') == std::string::npos; }

    static Decimal of(double value)
    {
        Decimal d;
        if (value == 0)
            return d;
        // Shortest round-trip text, so 1.125 and 2.675 are the ties people see.
        char buffer[64];
        const auto res = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
        const std::string text(buffer, res.ptr);
        const auto e = text.find('e');
        for (std::size_t i = 0; i < e; ++i) {
            if (text[i] != '.')
                d.digits += text[i];
        }
        d.point = std::stoi(text.substr(e + 1)) + 1;
        return d;
    }

    // Keeps `count` leading digits, rounding half away from zero.
    void keep(int count)
    {
        if (count >= int(digits.size()))
            return;
        if (count < 0) {
            digits.clear();
            return;
        }
        const bool up = digits[count] >= '5';
        digits.resize(count);
        if (!up)
            return;
        int i = count - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++point;
        } else {
            ++digits[i];
        }
    }

    char at(int index) const
    {
        return index >= 0 && index < int(digits.size()) ? digits[index] : '0';
    }
};

QString groupDigits(const QString &digits, const QString &separator)
{
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

// Fixed notation with `decimals` decimals.
QString fixed(double value, int decimals, bool grouped, const QLocale &locale)
{
    Decimal d = Decimal::of(value);
    d.keep(d.point + decimals);
    QString whole;
    for (int i = 0; i < d.point; ++i)
        whole += QLatin1Char(d.at(i));
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString text = grouped ? groupDigits(whole, locale.groupSeparator()) : whole;
    if (decimals > 0) {
        text += locale.decimalPoint();
        for (int i = 0; i < decimals; ++i)
            text += QLatin1Char(d.at(d.point + i));
    }
    return (value < 0 && !d.isZero() ? QStringLiteral("-") : QString()) + text;
}

// "-d.dddE+ddd" with `precision` significant digits.
QString scientific(double value, int precision, const QLocale &locale)
{
    Decimal d = Decimal::of(value);
    d.keep(precision);
    const int exponent = d.isZero() ? 0 : d.point - 1;
    QString text = value < 0 && !d.isZero() ? QStringLiteral("-") : QString();
    text += QLatin1Char(d.at(0));
    if (precision > 1) {
        text += locale.decimalPoint();
        for (int i = 1; i < precision; ++i)
            text += QLatin1Char(d.at(i));
    }
    text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    return text + QString::number(std::abs(exponent)).rightJustified(3, QLatin1Char('0'));
}

// The shorter of fixed and scientific, without trailing zeros.
QString general(double value, int precision, const QLocale &locale)
{
    Decimal d = Decimal::of(value);
    d.keep(precision);
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        return QStringLiteral("0");
    QString text = value < 0 ? QStringLiteral("-") : QString();
    const int count = int(d.digits.size());
    if (d.point <= precision && d.point >= -4) {
        text += d.point > 0 ? QString() : QStringLiteral("0");
        for (int i = 0; i < d.point; ++i)
            text += QLatin1Char(d.at(i));
        if (count > d.point) {
            text += locale.decimalPoint();
            for (int i = d.point; i < count; ++i)
                text += QLatin1Char(d.at(i));
        }
        return text;
    }
    text += QLatin1Char(d.at(0));
    if (count > 1) {
        text += locale.decimalPoint();
        text += QString::fromLatin1(d.digits.substr(1));
    }
    return text + QStringLiteral("E") + QString::number(d.point - 1);
}

// An integral value with the width Delphi's Integer/Int64 would give it.
struct Integral
{
    qint64 value;
    bool isUnsigned;
    int bits;

    quint64 asUnsigned() const
    {
        const auto raw = static_cast<quint64>(value);
        return bits == 64 ? raw : raw & 0xFFFFFFFFull;
    }
};

std::optional<Integral> integral(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
        return Integral{v.toLongLong(), false, 32};
    case QMetaType::UInt:
    case QMetaType::UShort:
        return Integral{v.toLongLong(), true, 32};
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Integral{v.toLongLong(), false, 64};
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Integral{static_cast<qint64>(v.toULongLong()), true, 64};
    default:
        return std::nullopt;
    }
}

std::optional<double> real(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return v.toDouble();
    return std::nullopt;
}

std::optional<QString> text(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return v.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return std::nullopt;
    }
}

class Formatter
{
public:
    Formatter(const QString &format, const QVariantList &values) : m_format(format), m_values(values) {}

    QString run()
    {
        QString out;
        while (m_pos < m_format.size()) {
            const QChar c = m_format[m_pos++];
            if (c != QLatin1Char('%'))
                out += c;
            else if (peek() == QLatin1Char('%'))
                out += m_format[m_pos++];
            else
                out += placeholder(m_pos - 1);
        }
        return out;
    }

private:
    QChar peek() const { return m_pos < m_format.size() ? m_format[m_pos] : QChar(); }

    [[noreturn]] void invalid(qsizetype start) const
    {
        throw EConvertError(QStringLiteral("El formato '%1' no es válido o es incompatible con el argumento")
                                .arg(m_format.mid(start, m_pos - start)));
    }

    const QVariant &nextValue(qsizetype start)
    {
        if (m_next >= m_values.size())
            throw EConvertError(QStringLiteral("No hay argumento para el formato '%1'")
                                    .arg(m_format.mid(start, m_pos - start)));
        return m_values[m_next++];
    }

    static constexpr int Absent = -1;

    // Digits or "*"; Absent when neither is there.
    int number(qsizetype start)
    {
        if (peek() == QLatin1Char('*')) {
            ++m_pos;
            const auto v = integral(nextValue(start));
            if (!v)
                invalid(start);
            return int(std::clamp<qint64>(v->value, 0, 1 << 20));
        }
        int n = Absent;
        while (peek().isDigit() && peek().unicode() < 128)
            n = std::min(std::max(n, 0) * 10 + (m_format[m_pos++].unicode() - '0'), 1 << 20);
        return n;
    }

    QString placeholder(qsizetype start)
    {
        int width = number(start);
        if (peek() == QLatin1Char(':')) {
            ++m_pos;
            if (width == Absent)
                invalid(start);
            m_next = width;
            width = Absent;
        }
        bool left = false;
        if (peek() == QLatin1Char('-')) {
            ++m_pos;
            left = true;
        }
        if (width == Absent)
            width = number(start);
        int precision = Absent;
        if (peek() == QLatin1Char('.')) {
            ++m_pos;
            precision = std::max(number(start), 0);
        }
        if (m_pos >= m_format.size())
            invalid(start);
        const char type = m_format[m_pos++].toLower().toLatin1();
        const QString body = convert(type, precision, start);
        const int w = std::max(width, 0);
        return left ? body.leftJustified(w, QLatin1Char(' ')) : body.rightJustified(w, QLatin1Char(' '));
    }

    QString convert(char type, int precision, qsizetype start)
    {
        const QLocale locale;
        const auto precisionOr = [precision](int byDefault) { return precision == Absent ? byDefault : precision; };
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            const auto v = integral(nextValue(start));
            if (!v)
                invalid(start);
            QString digits;
            bool negative = false;
            if (type == 'x')
                digits = QString::number(v->asUnsigned(), 16).toUpper();
            else if (type == 'u' || v->isUnsigned)
                digits = QString::number(v->isUnsigned ? static_cast<quint64>(v->value) : v->asUnsigned());
            else {
                negative = v->value < 0;
                const auto raw = static_cast<quint64>(v->value);
                digits = QString::number(negative ? 0 - raw : raw);
            }
            digits = digits.rightJustified(precisionOr(0), QLatin1Char('0'));
            return negative ? QStringLiteral("-") + digits : digits;
        }
        case 's': {
            const auto v = text(nextValue(start));
            if (!v)
                invalid(start);
            return precision != Absent ? v->left(precision) : *v;
        }
        case 'f':
        case 'n':
        case 'e':
        case 'g':
        case 'm': {
            const auto v = real(nextValue(start));
            if (!v)
                invalid(start);
            if (std::isnan(*v))
                return QStringLiteral("NAN");
            if (std::isinf(*v))
                return *v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
            switch (type) {
            case 'f':
                return fixed(*v, std::min(precisionOr(2), 18), false, locale);
            case 'n':
                return fixed(*v, std::min(precisionOr(2), 18), true, locale);
            case 'e':
                return scientific(*v, std::clamp(precisionOr(15), 1, 18), locale);
            case 'g':
                return general(*v, std::clamp(precisionOr(15), 1, 18), locale);
            default:
                return locale.toCurrencyString(*v, QString(), std::min(precisionOr(2), 18));
            }
        }
        default:
            invalid(start);
        }
    }

    const QString &m_format;
    const QVariantList &m_values;
    qsizetype m_pos = 0;
    qsizetype m_next = 0;
};

} // namespace

QString Formato(const QString &formato, const QVariantList &valores)
{
    return Formatter(formato, valores).run();
}

QString Cantidad(qint64 cantidad, const QString &singular, const QString &plural)
{
    return Formato(QStringLiteral("%.0n %s"), {double(cantidad), cantidad == 1 ? singular : plural});
}
