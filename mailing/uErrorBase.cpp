/*
 * Turns database errors into Spanish messages for the user. An explanation is chosen from the
 * result code, or from the engine's message when the code is too general, and the engine's own
 * text follows in parentheses. Traducir does this around a running action, TextoDe for an
 * exception already caught. EErrorBase marks an error that is already worded, and both let it
 * through unchanged so that the explanation is not wrapped twice.
 */
#include "uErrorBase.h"

#include <QFileInfo>

namespace ErrorBase {

namespace {

// SQLite's primary result codes that mean something to the user here.
constexpr int Ocupada = 5;     // SQLITE_BUSY: "database is locked"
constexpr int Bloqueada = 6;   // SQLITE_LOCKED: "database table is locked"
constexpr int SoloLectura = 8; // SQLITE_READONLY: "attempt to write a readonly database"
constexpr int ErrorDisco = 10; // SQLITE_IOERR: "disk I/O error"
constexpr int Corrupta = 11;   // SQLITE_CORRUPT: "database disk image is malformed"
constexpr int Llena = 13;      // SQLITE_FULL: "database or disk is full"
constexpr int NoSeAbre = 14;   // SQLITE_CANTOPEN: "unable to open database file"
constexpr int NoEsBase = 26;   // SQLITE_NOTADB: "file is encrypted or is not a database"

// Goes from the specific to the general: the result code first, then the wording of the engine's
// message, then a plain sentence. The texts differ by kind of file only where the advice to the
// user differs.
QString queSucede(TArchivo tipo, const QString &nombre, const Db::Error &error)
{
    const bool principal = tipo == TArchivo::Principal;
    // What follows holds for either kind of file alike.
    const QString archivo = principal ? QStringLiteral("la base de datos \"%1\"").arg(nombre)
                                      : QStringLiteral("el archivo de campaña \"%1\"").arg(nombre);
    // SQLite's extended codes keep the primary code in the low byte. For example, 266 (a read
    // error) gives 266 & 0xFF = 10, which is ErrorDisco.
    switch (error.code() & 0xFF) {
    case Llena:
        return QStringLiteral("El disco donde está %1 está lleno. Libere espacio en ese disco y vuelva a intentarlo.")
            .arg(archivo);
    case SoloLectura:
        return QStringLiteral("No se puede escribir en %1: el archivo, su carpeta o el disco son de solo lectura. Revise "
                              "los permisos del archivo y de su carpeta, o que el disco no esté protegido contra "
                              "escritura, y vuelva a intentarlo.")
            .arg(archivo);
    // A locked file and a locked table call for the same advice, so they share one text.
    case Ocupada:
    case Bloqueada:
        return QStringLiteral("Otro programa está usando %1. Ciérrelo o espere a que termine, y vuelva a intentarlo.")
            .arg(archivo);
    case ErrorDisco:
        return QStringLiteral("El disco no pudo leer o escribir %1: puede estar lleno, desconectado o dañado. Libere "
                              "espacio o revise el disco, y vuelva a intentarlo.")
            .arg(archivo);
    case NoSeAbre:
        return principal
            ? QStringLiteral("No se encontró la base de datos \"%1\" o no se puede abrir. Revise que el archivo esté "
                             "en la carpeta de datos y que pueda leerse y escribirse, o cambie la base de la campaña en "
                             "Velora Mailing.").arg(nombre)
            : QStringLiteral("No se encontró el archivo de campaña \"%1\" o no se puede abrir. Revise que esté en la "
                             "carpeta de campañas y que pueda leerse y escribirse.").arg(nombre);
    // With an encrypted database, a wrong password and a file of another format give this same
    // code, so the main database's text has to offer both explanations.
    case NoEsBase:
        return principal
            ? QStringLiteral("La base de datos \"%1\" tiene otra contraseña o no es una base de datos. Revise la "
                             "contraseña, o restaure el archivo de una copia de seguridad.").arg(nombre)
            : QStringLiteral("El archivo \"%1\" no es un archivo de campaña o está dañado. Restáurelo de una copia de "
                             "seguridad o quítelo de la carpeta de campañas.").arg(nombre);
    case Corrupta:
        return principal
            ? QStringLiteral("La base de datos \"%1\" está dañada. Restáurela de una copia de seguridad.").arg(nombre)
            : QStringLiteral("El archivo de campaña \"%1\" está dañado. Restáurelo de una copia de seguridad o quítelo "
                             "de la carpeta de campañas.").arg(nombre);
    // The generic code 1 also lands here and is told apart by its message below.
    default:
        break;
    }
    // SQLite reports a missing table or column with its generic error code, shared with other SQL
    // mistakes, so only the message text identifies it.
    if (error.message().contains(QLatin1String("no such table"), Qt::CaseInsensitive)
        || error.message().contains(QLatin1String("no such column"), Qt::CaseInsensitive))
        return principal
            ? QStringLiteral("La base de datos \"%1\" no tiene las tablas de Velora Mailing: está vacía, incompleta o es "
                             "de otro programa. Elija la base correcta o restáurela de una copia de seguridad.").arg(nombre)
            : QStringLiteral("El archivo \"%1\" no tiene las tablas de una campaña: está vacío o incompleto. Vuelva a "
                             "crear la campaña en Velora Mailing o quite el archivo de la carpeta de campañas.").arg(nombre);
    // Covers the remaining codes, such as a constraint failure (19); the detail comes from the
    // engine text that Texto appends.
    return QStringLiteral("No se pudo leer o escribir %1.").arg(archivo);
}

} // namespace

QString Texto(TArchivo tipo, const QString &archivo, const Db::Error &error)
{
    // The user sees the file name alone: "datos/Clientes.sdb" is shown as "Clientes.sdb".
    const QString nombre = QFileInfo(archivo).fileName();
    // Both values go into one arg call, so a "%2" inside the file name is not taken for a
    // placeholder.
    return QStringLiteral("%1 (%2)").arg(queSucede(tipo, nombre, error), error.message());
}

QString TextoDe(TArchivo tipo, const QString &archivo, const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for an unrelated exception instead of throwing.
    const auto *base = dynamic_cast<const Db::Error *>(&error);
    if (base && !dynamic_cast<const EErrorBase *>(&error))
        return Texto(tipo, archivo, *base);
    // Reached by an EErrorBase, whose message Texto has already built, and by exceptions that are
    // not database errors.
    return QString::fromUtf8(error.what());
}

void Traducir(TArchivo tipo, const QString &archivo, const std::function<void()> &accion)
{
    // EErrorBase derives from Db::Error, so its handler must come first; otherwise nested calls
    // would word the same error twice. Exceptions of other types pass through untouched.
    try {
        accion();
    } catch (const EErrorBase &) {
        throw;
    } catch (const Db::Error &error) {
        // The code is passed on whole, not cut to its low byte, so callers can still tell extended
        // codes apart.
        throw EErrorBase(error.code(), Texto(tipo, archivo, error));
    }
}

} // namespace ErrorBase
