#pragma once

#include <QString>
#include <QVariantMap>

// Account files (".dravikcfg"): the account table's columns and its one row as JSON under a
// root object "FDBS". The password travels in the clear so that the file can be imported by
// any user on any machine; the file is therefore written readable by its owner alone.
namespace ArchivoCuenta {

inline constexpr auto Extension = "dravikcfg";

// Throws std::runtime_error with a Spanish text when the file cannot be written.
void Guardar(const QString &ruta, const QVariantMap &registro);
// The row of a valid file, every column present (null where the file has no row). Anything
// else (unreadable, not JSON, another layout, a column missing or of the wrong kind) throws
// std::runtime_error with a Spanish text, having read nothing into the caller's hands.
QVariantMap Leer(const QString &ruta);

} // namespace ArchivoCuenta
