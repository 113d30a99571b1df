/*
 * Writes a list of strings as one text and reads it back, in two separate forms that share no
 * state. The comma form relies on one blank test for both directions: the writer quotes what the
 * reader would otherwise split or skip. The line form ends each line with CR LF when writing and
 * accepts CR LF, CR or LF when reading.
 */
#include "uListaTexto.h"

namespace ListaTexto {

namespace {

constexpr QChar Comilla = u'"';
constexpr QChar Separador = u',';

bool esBlanco(QChar c)
{
    return c.unicode() <= u' ';
}

bool requiereComillas(const QString &item)
{
    for (const QChar c : item) {
        if (esBlanco(c) || c == Comilla || c == Separador)
            return true;
    }
    return false;
}

} // namespace

QString CommaText(const QStringList &items)
{
    QStringList partes;
    partes.reserve(items.size());
    for (const QString &item : items) {
        if (requiereComillas(item)) {
            QString doblado = item;
            // Doubling comes before the outer quotes are added, so only inner ones are doubled:
            // a"b becomes "a""b".
            doblado.replace(Comilla, QStringLiteral("\"\""));
            partes << Comilla + doblado + Comilla;
        } else {
            partes << item;
        }
    }
    return partes.join(Separador);
}

QStringList DeCommaText(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    const auto saltarBlancos = [&] {
        while (p < n && esBlanco(text.at(p)))
            ++p;
    };
    saltarBlancos();
    // An item need not be followed by a comma: a b,c gives a, b and c. At a comma the unquoted
    // branch takes an empty item without moving, and the step after it passes the comma, so the
    // loop still advances.
    while (p < n) {
        QString item;
        if (text.at(p) == Comilla) {
            ++p;
            // Two quotes in a row stand for one; a single quote ends the item. Without a closing
            // quote the item runs to the end of the text.
            while (p < n) {
                if (text.at(p) == Comilla) {
                    if (p + 1 < n && text.at(p + 1) == Comilla) {
                        item += Comilla;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text.at(p++);
            }
        } else {
            const qsizetype inicio = p;
            while (p < n && !esBlanco(text.at(p)) && text.at(p) != Separador)
                ++p;
            item = text.mid(inicio, p - inicio);
        }
        items << item;
        saltarBlancos();
        if (p < n && text.at(p) == Separador) {
            // A comma at the very end still closes an (empty) item.
            if (p + 1 == n)
                items << QString();
            ++p;
            saltarBlancos();
        }
    }
    return items;
}

QString Texto(const QStringList &lineas)
{
    QString texto;
    for (const QString &linea : lineas)
        texto += linea + QStringLiteral("\r\n");
    return texto;
}

QStringList Lineas(const QString &texto)
{
    QStringList lineas;
    const qsizetype n = texto.size();
    qsizetype inicio = 0;
    for (qsizetype p = 0; p < n; ++p) {
        const QChar c = texto.at(p);
        if (c != u'\r' && c != u'\n')
            continue;
        lineas << texto.mid(inicio, p - inicio);
        // CR LF counts as one break; without this step its LF would add an empty line.
        if (c == u'\r' && p + 1 < n && texto.at(p + 1) == u'\n')
            ++p;
        inicio = p + 1;
    }
    // The rest after the last break is a line only if it holds something: a, LF, b gives two
    // lines, and so does the same text with a final LF.
    if (inicio < n)
        lineas << texto.mid(inicio);
    return lineas;
}

} // namespace ListaTexto
