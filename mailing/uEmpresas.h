#pragma once

#include <QList>
#include <QString>

class TdmBase;

// The count of company records and bulk marks on chosen companies (table Empresas).
class TEmpresas
{
public:
    explicit TEmpresas(TdmBase *owner);

    // Rows of the module's company data set as loaded (0 while it is closed).
    int Total() const;
    // Total with the user's thousands separators: "12,345 Empresas registradas".
    QString TotalTexto() const;

    // The list holds rowids, each followed by ", " (the last one too): "3, 7, 9, ".
    // Another form throws Db::Error and changes nothing. True when a row changed.
    bool CalificarEmpresas(const QString &listaSeleccionados, int calificacion);
    bool CambiarColor(const QString &color, const QString &listaSeleccionados);

    // The rowids of such a list; throws Db::Error for any other form.
    static QList<qint64> Identificadores(const QString &listaSeleccionados);

private:
    bool Actualizar(const QString &columna, const QVariant &valor, const QString &listaSeleccionados);

    TdmBase *FOwner;
};
