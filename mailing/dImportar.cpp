/*
 * Turns a workbook's first row into column names, pairs them with company columns in a table
 * model, and hands the ticked pairs to TImportacion as column positions. The calls have an order:
 * AbrirExcel, AbrirHojaExcel, the mapping, then ImportarFilas. Both opening steps first clear the
 * state the later ones depend on, so a failure leaves no stale sheet behind. Importar wraps the
 * sequence in a modal dialog that drives it, and closes the workbook afterwards. The model knows
 * nothing of the workbook; the two are joined by column name when the copy starts.
 */
#include "dImportar.h"

#include "dBase.h"
#include "db/DataSet.h"
#include "fImportar.h"
#include "sheet/Workbook.h"
#include "uGral.h"
#include "uResultadoModal.h"

#include <QFileInfo>
#include <QScopeGuard>

// --- TMapeoImportar ---------------------------------------------------------------------

void TMapeoImportar::Llenar(const QList<TColumnaEmpresa> &columnas)
{
    beginResetModel();
    m_filas.clear();
    for (const TColumnaEmpresa &columna : columnas)
        m_filas << Fila{false, columna.nombre, columna.Mostrar(), {}};
    endResetModel();
}

// `fila` must be an existing row, it is not checked. Usar changes along with the name, so the
// signal spans the whole row, from the first column of the enum to the last.
void TMapeoImportar::setCampoExcel(int fila, const QString &campo)
{
    Fila &f = m_filas[fila];
    f.CampoExcel = campo;
    f.Usar = !campo.isEmpty();
    emit dataChanged(index(fila, Usar), index(fila, CampoDirectorio));
}

// Compares with CampoDirectorio, not with the CampoMostrar text. Rows without a match keep the
// mapping they had, so a caller that changes sheets has to clear them first.
void TMapeoImportar::AsignarCamposIguales(const QStringList &camposHoja)
{
    for (int i = 0; i < m_filas.size(); ++i) {
        for (const QString &campo : camposHoja) {
            if (campo.compare(m_filas.at(i).CampoDirectorio, Qt::CaseInsensitive) == 0) {
                setCampoExcel(i, campo);
                break;
            }
        }
    }
}

int TMapeoImportar::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_filas.size());
}

int TMapeoImportar::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columnas;
}

QVariant TMapeoImportar::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Fila &f = m_filas.at(index.row());
    switch (index.column()) {
    case Usar:
        return role == Qt::CheckStateRole ? QVariant(f.Usar ? Qt::Checked : Qt::Unchecked) : QVariant();
    case CampoMostrar:
        return role == Qt::DisplayRole ? QVariant(f.CampoMostrar) : QVariant();
    case CampoExcel:
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(f.CampoExcel) : QVariant();
    case CampoDirectorio:
        return role == Qt::DisplayRole ? QVariant(f.CampoDirectorio) : QVariant();
    default:
        return {};
    }
}

bool TMapeoImportar::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    // A tick set by hand leaves CampoExcel alone, so a row can be ticked with no sheet column;
    // ImportarFilas refuses such a row.
    if (index.column() == Usar && role == Qt::CheckStateRole) {
        m_filas[index.row()].Usar = value.toInt() == Qt::Checked;
        emit dataChanged(index, index);
        return true;
    }
    if (index.column() == CampoExcel && role == Qt::EditRole) {
        setCampoExcel(index.row(), value.toString());
        return true;
    }
    return false;
}

Qt::ItemFlags TMapeoImportar::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Usar)
        f |= Qt::ItemIsUserCheckable;
    else if (index.column() == CampoExcel)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TMapeoImportar::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Usar:
        return QStringLiteral("Usar");
    case CampoMostrar:
        return QStringLiteral("Campo del directorio");
    case CampoExcel:
        return QStringLiteral("Columna de Excel");
    default:
        return QStringLiteral("Campo");
    }
}

// --- TdmImportar ------------------------------------------------------------------------

TdmImportar::TdmImportar(TImportador *owner)
    : FOwner(owner)
{
}

// Defined here because the header only declares Sheet::Workbook, and unique_ptr needs the complete
// type to delete it.
TdmImportar::~TdmImportar() = default;

bool TdmImportar::AbrirExcel(const QString &archivo)
{
    CerrarExcel();
    // Stored before the open and kept by CerrarExcel, so ArchivoBitacora can still name the log
    // once the workbook is closed.
    m_archivo = archivo;
    m_libro = Sheet::Workbook::open(archivo);
    return m_libro != nullptr;
}

void TdmImportar::CerrarExcel()
{
    m_libro.reset();
    m_hoja.clear();
    m_campos.clear();
    m_recordCount = 0;
}

bool TdmImportar::ObtenerHojasExcel(QStringList &hojas) const
{
    if (m_libro)
        hojas << m_libro->sheetNames();
    return !hojas.isEmpty();
}

bool TdmImportar::AbrirHojaExcel(const QString &hoja)
{
    m_hoja.clear();
    m_campos.clear();
    m_recordCount = 0;
    if (!m_libro)
        return false;
    // The first row holds the column names; unnamed or repeated ones get a name of their own.
    QStringList campos;
    // Returning false stops the reading after the header row. Cells "Ciudad", "ciudad" and an
    // empty one become "Ciudad", "ciudad (2)" and "Columna 3".
    m_libro->readRows(hoja, [&campos](int, const QVariantList &celdas) {
        for (int i = 0; i < celdas.size(); ++i) {
            QString base = ConvertirCelda(TColumnaEmpresa{{}, TTipoColumna::Texto, 0, {}}, celdas.at(i)).toString();
            if (base.isEmpty())
                base = QStringLiteral("Columna %1").arg(i + 1);
            QString nombre = base;
            for (int n = 2; campos.contains(nombre, Qt::CaseInsensitive); ++n)
                nombre = QStringLiteral("%1 (%2)").arg(base).arg(n);
            // One name per cell, even for an empty one, so a name's position in the list is its
            // column in the sheet. ImportarFilas relies on this.
            campos << nombre;
        }
        return false;
    });
    // A sheet with no rows would give -1, hence the floor of 0. If the reading throws, m_hoja is
    // still empty and ImportarFilas will not run.
    m_recordCount = std::max(0, m_libro->rowCount(hoja) - 1);
    m_hoja = hoja;
    m_campos = campos;
    return true;
}

bool TdmImportar::ObtenerCamposHojaExcel(QStringList &campos) const
{
    if (m_hoja.isEmpty())
        return false;
    campos << m_campos;
    return !m_campos.isEmpty();
}

bool TdmImportar::Importar()
{
    m_memImportar.Llenar(ColumnasEmpresas());
    TfrmImportar dialogo(this);
    m_dialogo = &dialogo;
    // Declared after the dialog, so it runs before the dialog is destroyed, also on an exception:
    // Dialogo() never returns a dead pointer.
    const auto limpiar = qScopeGuard([this] {
        CerrarExcel();
        m_dialogo = nullptr;
    });
    // Sent before exec, which blocks until the dialog closes.
    emit DialogoMostrado(&dialogo);
    return ResultadoPositivo(dialogo.exec());
}

// "C:/datos/clientes.xlsx" gives "clientes.xlsx.log" in the documents folder, so workbooks with
// the same name share one log path.
QString TdmImportar::ArchivoBitacora() const
{
    return FOwner->Owner()->RutaDocumentos() + QFileInfo(m_archivo).fileName() + QStringLiteral(".log");
}

TResumenImportacion TdmImportar::ImportarFilas(const TImportacion::Avance &avance)
{
    QList<TCampoImportar> campos;
    if (!m_libro || m_hoja.isEmpty())
        throw EImportacion(QStringLiteral("Seleccione la hoja del libro de Microsoft Excel."));
    for (const TMapeoImportar::Fila &fila : m_memImportar.Filas()) {
        if (!fila.Usar)
            continue;
        // Names in m_campos are never empty, so a ticked row without a sheet column yields -1 and
        // stops the import before anything is copied.
        const int columna = int(m_campos.indexOf(fila.CampoExcel));
        if (columna < 0)
            throw EImportacion(QStringLiteral("Elija la columna de Excel del campo \"%1\".").arg(fila.CampoMostrar));
        campos << TCampoImportar{fila.CampoDirectorio, fila.CampoExcel, columna};
    }
    // Without a column every row would add an empty company.
    if (campos.isEmpty())
        throw EImportacion(QStringLiteral("Elija al menos una columna de Excel para importar."));

    TImportacion importacion(FOwner->Owner()->Conexion(), *m_libro, m_hoja, campos);
    importacion.setAntesDeGuardar(&TImportador::AntesDeGuardarEmpresa);
    importacion.setAvance(avance);
    importacion.setBitacora(ArchivoBitacora());
    const TResumenImportacion resumen = importacion.Ejecutar();
    if (Db::DataSet *empresas = FOwner->DatasetEmpresas(); empresas && empresas->isOpen())
        empresas->refresh();
    return resumen;
}
