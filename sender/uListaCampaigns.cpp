/*
 * Serves the campaign rows to Qt views as a flat table without editing. New rows come in through
 * Reemplazar alone, which sorts them and swaps them in within a model reset, after which views ask
 * for everything again and earlier indexes are void.
 */
#include "uListaCampaigns.h"

#include <QMetaEnum>

#include <algorithm>

TListaCampaigns::TListaCampaigns(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int TListaCampaigns::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children, which keeps the table flat.
    return parent.isValid() ? 0 : Count();
}

int TListaCampaigns::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumeroColumnas;
}

QVariant TListaCampaigns::data(const QModelIndex &index, int role) const
{
    // Turns away indexes of another model or outside the current rows, so at() below stays in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const TFilaCampaign &fila = FFilas.at(index.row());
    switch (Columna(index.column())) {
    case colImagen:
        return fila.Imagen;
    case colNombre:
        return fila.Nombre;
    case colRuta:
        return fila.Ruta;
    case colStatus:
        return fila.Status;
    case colFecha:
        return fila.Fecha;
    case colTotal:
        return fila.Total;
    case colEnviados:
        return fila.Enviados;
    case colPorEnviar:
        return fila.PorEnviar;
    case colBase:
        return fila.Base;
    case NumeroColumnas:
        break;
    }
    return {};
}

// Relies on the three-letter prefix of the column enumerators: section 1 is colNombre and gives
// "Nombre".
QVariant TListaCampaigns::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= NumeroColumnas)
        return {};
    // The field names: the enumerator's name without "col".
    return QString::fromLatin1(QMetaEnum::fromType<Columna>().valueToKey(section)).mid(3);
}

void TListaCampaigns::Reemplazar(QList<TFilaCampaign> filas)
{
    std::stable_sort(filas.begin(), filas.end(),
                     [](const TFilaCampaign &a, const TFilaCampaign &b) { return a.Fecha < b.Fecha; });
    beginResetModel();
    FFilas = std::move(filas);
    endResetModel();
}
