/*
 * Converts the account record between a QVariantMap and its JSON file, with the Columnas table of
 * uTablaCuenta deciding which fields exist, their kind and their length limit. Guardar walks that
 * table to write the column definitions and the row, turning each value into JSON with aJson. Leer
 * checks the file's outer layout first, then walks the same table and has deJson check and convert
 * each field. Failures leave as std::runtime_error, so Leer returns either a complete map or
 * nothing.
 */
#include "uArchivoCuenta.h"

#include "uTablaCuenta.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <stdexcept>

namespace ArchivoCuenta {

namespace {

using TablaCuenta::Columna;
using TablaCuenta::Tipo;
using TablaCuenta::Columnas;

QString nombreTipo(Tipo tipo)
{
    switch (tipo) {
    case Tipo::Texto: return QStringLiteral("texto");
    case Tipo::Entero: return QStringLiteral("entero");
    case Tipo::Logico: return QStringLiteral("logico");
    }
    return QString();
}

// Never returns, so the checks in deJson and Leer need no else branch: the code after a call runs
// only when the check has passed.
[[noreturn]] void invalido(const QString &ruta, const QString &motivo)
{
    throw std::runtime_error(QStringLiteral("El archivo \"%1\" no es una configuración de correo válida: %2.")
                                 .arg(ruta, motivo)
                                 .toStdString());
}

// The null test comes before the switch because toInt and toBool turn a null QVariant into 0 and
// false, and an unset field would then be saved as a real value.
QJsonValue aJson(const Columna &c, const QVariant &valor)
{
    if (valor.isNull())
        return QJsonValue::Null;
    switch (c.tipo) {
    case Tipo::Texto: return valor.toString();
    case Tipo::Entero: return valor.toInt();
    case Tipo::Logico: return valor.toBool();
    }
    return QJsonValue::Null;
}

// Nothing is coerced: the JSON kind must match the column's, so a number written as the string
// "25" is refused for an Entero column.
QVariant deJson(const QString &ruta, const Columna &c, const QJsonValue &valor)
{
    const QString nombre = QLatin1String(c.nombre);
    if (valor.isNull() || valor.isUndefined()) // undefined: a file without rows
        return QVariant();
    switch (c.tipo) {
    case Tipo::Texto:
        if (!valor.isString())
            invalido(ruta, QStringLiteral("el campo %1 no es un texto").arg(nombre));
        // A largo of 0 means no limit. A text of exactly largo UTF-16 units still passes.
        if (c.largo > 0 && valor.toString().size() > c.largo)
            invalido(ruta, QStringLiteral("el campo %1 es demasiado largo").arg(nombre));
        return valor.toString();
    case Tipo::Entero: {
        // The fallback 0.5 is not whole, so a value that is not a number fails the comparison too.
        // 25 survives the trip through qint32 and passes, while 25.5 is cut to 25, differs and is
        // refused.
        const double d = valor.toDouble(0.5);
        if (!valor.isDouble() || d != double(qint32(d)))
            invalido(ruta, QStringLiteral("el campo %1 no es un número entero").arg(nombre));
        // Whole numbers from -1 to 5 are accepted, both ends included; 6 is refused here although
        // it is a valid integer.
        if (nombre == QLatin1String("Cifrado") && (d < -1 || d > 5))
            invalido(ruta, QStringLiteral("el cifrado %1 no es una opción conocida").arg(d));
        return qint32(d);
    }
    case Tipo::Logico:
        if (!valor.isBool())
            invalido(ruta, QStringLiteral("el campo %1 no es verdadero o falso").arg(nombre));
        return valor.toBool();
    }
    return QVariant();
}

} // namespace

void Guardar(const QString &ruta, const QVariantMap &registro)
{
    QJsonArray columnas;
    QJsonObject fila;
    // One pass fills both the definitions and the row, so they cannot name different columns. A
    // field absent from registro arrives as an invalid QVariant and is written as null, which
    // keeps its key in the row as Leer demands.
    for (const Columna &c : Columnas) {
        QJsonObject def{{QStringLiteral("Nombre"), QLatin1String(c.nombre)},
                        {QStringLiteral("Tipo"), nombreTipo(c.tipo)}};
        if (c.largo > 0)
            def.insert(QStringLiteral("Largo"), c.largo);
        columnas.append(def);
        fila.insert(QLatin1String(c.nombre), aJson(c, registro.value(QLatin1String(c.nombre))));
    }
    const QJsonObject tabla{{QStringLiteral("Tabla"), QStringLiteral("Cuenta")},
                            {QStringLiteral("Columnas"), columnas},
                            {QStringLiteral("Filas"), QJsonArray{fila}}};
    const QByteArray datos = QJsonDocument(QJsonObject{{QStringLiteral("FDBS"), tabla}}).toJson();

    // QSaveFile writes to a temporary file and replaces the target only in commit. The && chain
    // stops at the first failure, so a short write never reaches commit and an existing file at
    // ruta keeps its old content.
    QSaveFile archivo(ruta);
    // Owner-only before the password is written into it.
    const bool ok = archivo.open(QIODevice::WriteOnly)
        && archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && archivo.write(datos) == datos.size() && archivo.commit();
    if (!ok)
        throw std::runtime_error(QStringLiteral("No se pudo guardar el archivo \"%1\": %2")
                                     .arg(ruta, archivo.errorString())
                                     .toStdString());
}

QVariantMap Leer(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("No se pudo leer el archivo \"%1\": %2").arg(ruta, archivo.errorString()).toStdString());
    QJsonParseError error;
    // At most 65536 bytes are read; a document cut off in the middle by this limit fails to parse
    // and is reported as invalid.
    const QJsonDocument doc = QJsonDocument::fromJson(archivo.read(64 * 1024), &error);
    if (doc.isNull())
        invalido(ruta, error.errorString());
    // Qt gives an empty object for a missing key or a value of another kind, so a root array or an
    // absent "FDBS" needs no test of its own: it ends at the table name check below.
    const QJsonObject tabla = doc.object().value(QStringLiteral("FDBS")).toObject();
    if (tabla.value(QStringLiteral("Tabla")).toString() != QLatin1String("Cuenta"))
        invalido(ruta, QStringLiteral("no contiene la tabla de la cuenta"));
    QStringList declaradas;
    for (const QJsonValue &def : tabla.value(QStringLiteral("Columnas")).toArray())
        declaradas << def.toObject().value(QStringLiteral("Nombre")).toString();
    const QJsonValue filas = tabla.value(QStringLiteral("Filas"));
    if (!filas.isArray())
        invalido(ruta, QStringLiteral("no tiene la lista de filas"));
    // With an empty array, at(0) is undefined and fila becomes an empty object, so each field
    // below reads as null. Rows after the first are ignored.
    const QJsonValue primera = filas.toArray().at(0);
    if (!filas.toArray().isEmpty() && !primera.isObject())
        invalido(ruta, QStringLiteral("la fila no es un objeto"));
    const QJsonObject fila = primera.toObject();

    QVariantMap registro;
    // The loop follows Columnas and not the file: extra columns in the file are ignored, while a
    // missing one is an error.
    for (const Columna &c : Columnas) {
        const QString nombre = QLatin1String(c.nombre);
        if (!declaradas.contains(nombre))
            invalido(ruta, QStringLiteral("falta la columna %1").arg(nombre));
        // When there is a row, an explicit null is accepted but an absent key is not.
        if (!filas.toArray().isEmpty() && !fila.contains(nombre))
            invalido(ruta, QStringLiteral("falta el campo %1").arg(nombre));
        registro.insert(nombre, deJson(ruta, c, fila.value(nombre)));
    }
    return registro;
}

} // namespace ArchivoCuenta
