#pragma once

#include <QHash>
#include <QList>
#include <QString>

// How the data layer reads and writes a column of table Empresas.
enum class TTipoColumna { Texto, Entero, Booleano, FechaHora };

struct TColumnaEmpresa
{
    QString nombre;   // as the table spells it
    TTipoColumna tipo;
    int ancho = 0;    // characters of a text column; 0 for the others
    QString etiqueta; // the caption it is shown under; empty: its name

    QString Mostrar() const { return etiqueta.isEmpty() ? nombre : etiqueta; }
};

// Every column of table Empresas after the rowid, in table order.
const QList<TColumnaEmpresa> &ColumnasEmpresas();

// Widths, in characters, of the text columns, keyed by column name as the table spells it.
// Other columns are absent.
const QHash<QString, int> &AnchosEmpresas();
