#pragma once

#include "db/DbError.h"

#include <QString>

#include <functional>

// The one place where a database file that cannot be used is put into words for the user: a
// Spanish text that names the file, says what is wrong with it and what to do, followed by the
// engine's own text for support.
namespace ErrorBase {

// What the file is to the user: the texts say what to do with each kind.
enum class TArchivo { Principal, Campaign };

// A database error already put into words for the user.
class EErrorBase : public Db::Error
{
public:
    using Db::Error::Error;
};

// The text for `error`, raised while using `archivo` (a path or a file name).
QString Texto(TArchivo tipo, const QString &archivo, const Db::Error &error);
// The text of any error met while using `archivo`: a database error as Texto gives it (once),
// any other as it is.
QString TextoDe(TArchivo tipo, const QString &archivo, const std::exception &error);

// Runs `accion`; a Db::Error it raises is raised again as EErrorBase, with the same code and
// Texto's message.
void Traducir(TArchivo tipo, const QString &archivo, const std::function<void()> &accion);

} // namespace ErrorBase
