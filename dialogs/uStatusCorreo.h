#pragma once

#include <QStringList>

#include <functional>

namespace Db {
class Connection;
}

// Clears the permission to mail a contact person (EJECUTIVO_EMAIL_STATUS_n) of every company
// of Empresas whose address of that person (EJECUTIVO_EMAIL_n) is one of a list, n = 1 to 6.
namespace StatusCorreo {

// The addresses of a pasted list, one per line, in order: lines that are empty or only
// blanks are left out (an empty line would match every empty address); the others are kept
// exactly as typed.
QStringList Direcciones(const QString &lista);

// One transaction: every matching flag changes, or, when the database fails, none does and
// the error is thrown. `avance(hechas)` is called as the addresses are done, the last time
// with all of them.
void Desactivar(Db::Connection &base, const QStringList &direcciones, const std::function<void(int)> &avance);

} // namespace StatusCorreo
