/*
 * Counts the loaded company rows and writes one value into one column for a list of chosen rowids.
 * Both bulk marks go through Actualizar, which differs between them only in column name and value.
 * The list text is parsed in full before a transaction starts, so a malformed list throws before
 * any update runs.
 */
#include "uEmpresas.h"

#include "dBase.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "uFormato.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// SQLite's smallest limit on bound values in one statement is 999: one goes to the new
// value, the rest to rowids. Longer lists are updated in parts within one transaction.
constexpr qsizetype IdsPorSentencia = 998;
constexpr int ErrorSql = 1; // SQLite's generic error code

} // namespace

TEmpresas::TEmpresas(TdmBase *owner)
    : FOwner(owner)
{
}

int TEmpresas::Total() const
{
    return FOwner->fdqEmpresas()->recordCount();
}

QString TEmpresas::TotalTexto() const
{
    return Formato(QStringLiteral("%.0n Empresas registradas"), {double(Total())});
}

bool TEmpresas::CalificarEmpresas(const QString &listaSeleccionados, int calificacion)
{
    return Actualizar(QStringLiteral("Calificacion"), calificacion, listaSeleccionados);
}

bool TEmpresas::CambiarColor(const QString &color, const QString &listaSeleccionados)
{
    return Actualizar(QStringLiteral("Color"), color, listaSeleccionados);
}

QList<qint64> TEmpresas::Identificadores(const QString &listaSeleccionados)
{
    // At least one "number, " group is required, so an empty list is refused. Eighteen digits stay
    // below the qint64 maximum (19 digits), so toLongLong cannot overflow.
    static const QRegularExpression forma(QRegularExpression::anchoredPattern(QStringLiteral("(?:[0-9]{1,18}, )+")));
    if (!forma.match(listaSeleccionados).hasMatch())
        throw Db::Error(ErrorSql, QStringLiteral("La lista de empresas seleccionadas no es válida."));
    QList<qint64> ids;
    const QStringList numeros = listaSeleccionados.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    ids.reserve(numeros.size());
    for (const QString &numero : numeros)
        ids << numero.toLongLong();
    return ids;
}

bool TEmpresas::Actualizar(const QString &columna, const QVariant &valor, const QString &listaSeleccionados)
{
    const QList<qint64> ids = Identificadores(listaSeleccionados);
    Db::Connection &db = FOwner->Conexion();
    Db::Transaction transaccion(db);
    int cambiadas = 0;
    // For example, 2000 rowids go out in parts of 998, 998 and 4.
    for (qsizetype inicio = 0; inicio < ids.size(); inicio += IdsPorSentencia) {
        const qsizetype cuantos = std::min(IdsPorSentencia, ids.size() - inicio);
        QStringList marcas(cuantos, QStringLiteral("?"));
        // A column name cannot be bound, so it is spliced into the SQL; the callers here pass
        // fixed literals. Keep it that way.
        Db::Statement update(db, QStringLiteral("update Empresas set %1 = ? where rowid in (%2)")
                                     .arg(columna, marcas.join(u',')));
        update.bind(1, valor);
        // Parameters count from 1 and the first is the new value, so rowids start at 2.
        for (qsizetype i = 0; i < cuantos; ++i)
            update.bind(int(i) + 2, ids.at(inicio + i));
        cambiadas += update.exec();
    }
    // Reached only when no part threw.
    transaccion.commit();
    return cambiadas > 0;
}
