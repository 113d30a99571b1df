#pragma once

#include <QString>
#include <QStringList>

// The two text forms of a list of strings that campaign files store.
namespace ListaTexto {

// Items joined with ","; an item holding a double quote, a comma or any character at or below
// the space is written between double quotes, its double quotes doubled. No items: "".
QString CommaText(const QStringList &items);
// Splits at commas outside double quotes and unquotes; an unquoted item also ends at a
// character at or below the space, and such characters between items are skipped.
QStringList DeCommaText(const QString &text);

// Every line followed by CR LF.
QString Texto(const QStringList &lineas);
// Lines split at CR LF, CR or LF; a line break at the very end adds no empty line.
QStringList Lineas(const QString &texto);

} // namespace ListaTexto
