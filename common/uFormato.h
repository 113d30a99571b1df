#pragma once

#include <QString>
#include <QVariantList>

// Fills a Delphi-style format text with values:
//   "%" [index ":"] ["-"] [width] ["." precision] type        ("%%" is a percent sign)
// types: d (integer), u (unsigned), x (hexadecimal), s (text), f (fixed), n (fixed with
// thousands separators), e (scientific), g (general), m (currency). Index, width and
// precision may be "*" to take them from the values. Numbers use the user's locale
// separators; halves round away from zero.
// Throws EConvertError when a placeholder is malformed, has no value left, or its value is
// of another kind (text for %d, an integer for %f ...). Values left over are ignored.
QString Formato(const QString &formato, const QVariantList &valores);

// The count with thousands separators and the word that agrees with it: "1 fila", "1,250 filas".
QString Cantidad(qint64 cantidad, const QString &singular, const QString &plural);
