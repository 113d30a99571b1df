#pragma once

#include <QHash>
#include <QString>

// Widths, in characters, of the text columns of table Empresas as the data layer reads and
// writes them; keyed by column name as the table spells it. Other columns are absent.
const QHash<QString, int> &AnchosEmpresas();
