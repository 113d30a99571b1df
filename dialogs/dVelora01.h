#pragma once

#include "dBase.h"

#include <memory>

namespace Db {
class DataSet;
}

// The dialog library's data module, one per exported call: the base module with the company
// query narrowed to one row, the lists of the company dialog and silent notifications.
class TdmVelora01 : public TdmBase
{
    Q_OBJECT
public:
    explicit TdmVelora01(QObject *parent = nullptr);
    ~TdmVelora01() override;

    // Opens the company with that rowid in edit mode; 0, or an id that matches no row,
    // appends a new company instead.
    void AbrirEmpresa(qint32 id);
    // The company dialog's lists; a main database without one of these tables throws.
    void AbrirListas();

    // Text limit of a company column in this library's dialogs; 0 for non-text columns.
    static int Ancho(const QString &columna);

    // Notifications raised by shared code do nothing inside the library.
    void MostrarNotificacion(const QString &, const QString &, const QString &, const QDateTime &) override {}
    void MostrarNotificacion(const QString &, const QString &, const QString &) override {}
    void MostrarNotificacion(const QString &, const QString &) override {}

private:
    void fdqEmpresasNewRecord();

    std::unique_ptr<Db::DataSet> fdtGiros;
    std::unique_ptr<Db::DataSet> fdtTiposEmpresa;
};
