#pragma once

#include "uImportacion.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QStringList>

#include <memory>

class TImportador;
class TfrmImportar;
namespace Sheet {
class Workbook;
}

// The mapping table: one row per company column that can be filled, with the sheet column
// it takes its values from. Choosing a sheet column ticks the row, clearing it unticks it.
class TMapeoImportar : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Columna { Usar, CampoMostrar, CampoExcel, CampoDirectorio, Columnas };
    struct Fila
    {
        bool Usar = false;
        QString CampoDirectorio;
        QString CampoMostrar;
        QString CampoExcel;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // One unticked, unmapped row per column, in the order given.
    void Llenar(const QList<TColumnaEmpresa> &columnas);
    const QList<Fila> &Filas() const { return m_filas; }
    void setCampoExcel(int fila, const QString &campo);
    // Rows whose company column has the name of a sheet column (in any case) take it.
    void AsignarCamposIguales(const QStringList &camposHoja);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<Fila> m_filas;
};

// The import's workbook, its chosen sheet, the mapping table, and the copy into Empresas.
class TdmImportar : public QObject
{
    Q_OBJECT
public:
    explicit TdmImportar(TImportador *owner);
    ~TdmImportar() override;

    // Opens a ".xls" or ".xlsx" workbook; false, and nothing open, for any other extension.
    // Throws Sheet::Error for a workbook that cannot be read.
    bool AbrirExcel(const QString &archivo);
    void CerrarExcel();
    bool ObtenerHojasExcel(QStringList &hojas) const;
    // Throws Sheet::Error.
    bool AbrirHojaExcel(const QString &hoja);
    bool ObtenerCamposHojaExcel(QStringList &campos) const;
    // Rows of the open sheet below its header.
    qint64 RecordCount() const { return m_recordCount; }

    // Fills the mapping table and shows the dialog; true when it closed after an import.
    bool Importar();

    // Copies the open sheet with the ticked rows of the mapping table (rows with a cell that
    // does not convert go to the log instead); then the company data set is refreshed when
    // open. Throws EImportacion (no sheet or no ticked row), Sheet::Error or Db::Error, and
    // then nothing is written.
    TResumenImportacion ImportarFilas(const TImportacion::Avance &avance);
    // <documents folder>/<workbook file name>.log
    QString ArchivoBitacora() const;

    TMapeoImportar *memImportar() { return &m_memImportar; }
    TImportador *Importador() const { return FOwner; }
    QString Archivo() const { return m_archivo; }
    // While Importar shows it.
    TfrmImportar *Dialogo() const { return m_dialogo; }

signals:
    // Importar's dialog is up (tests drive it from here).
    void DialogoMostrado(TfrmImportar *dialogo);

private:
    TImportador *FOwner;
    TMapeoImportar m_memImportar;
    std::unique_ptr<Sheet::Workbook> m_libro;
    QString m_archivo;
    QString m_hoja;
    QStringList m_campos;
    qint64 m_recordCount = 0;
    TfrmImportar *m_dialogo = nullptr; // only while Importar shows it
};
