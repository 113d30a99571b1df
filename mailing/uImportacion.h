#pragma once

#include "db/TableWriter.h"
#include "uColumnasEmpresas.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QTextStream>
#include <QVariant>

#include <functional>
#include <stdexcept>
#include <vector>

namespace Sheet {
class Workbook;
}

// An import that cannot go on; the text, for the user, names the row and column that failed.
class EImportacion : public std::runtime_error
{
public:
    explicit EImportacion(const QString &mensaje);
    QString Mensaje() const { return QString::fromUtf8(what()); }
};

// A cell of a workbook in the form its company column stores, following the conversion
// formats of the import: decimal ".", thousands ",", dates "dd/mm/yyyy", "True" and "False",
// "Null". Dates come as their stored text. Texts are trimmed; a text longer than its column is cut to the width and
// `cortadoDe` gets its full length (else 0). Throws EImportacion with the reason.
QVariant ConvertirCelda(const TColumnaEmpresa &columna, const QVariant &celda, int *cortadoDe = nullptr);

// The company record about to be written: the columns set so far, each with its value.
class TRegistroEmpresa
{
public:
    TRegistroEmpresa();
    // Throws std::out_of_range for a name that is not a column of Empresas.
    void setValor(const QString &columna, const QVariant &valor);
    void setValor(int indice, const QVariant &valor); // index into ColumnasEmpresas()
    QVariant Valor(const QString &columna) const;
    void Limpiar();
    // The columns set, in table order, with their values.
    std::vector<std::pair<QString, QVariant>> Asignados() const;

private:
    QVariantList m_valores;
    std::vector<bool> m_asignado;
};

// A company column filled from a column of the sheet (0-based).
struct TCampoImportar
{
    QString CampoDirectorio;
    QString CampoExcel;
    int columnaHoja = -1;
};

struct TResumenImportacion
{
    int importadas = 0;
    int conErrores = 0; // rows with a cell that does not convert: logged, not added
    int vacias = 0;     // rows without a value between the column names and the last row used
    int cortadas = 0;   // cells cut to their column's width
    bool bitacora = false; // the log could be written

    // "3 filas importadas, 1 fila no importada por errores, 2 filas vacías omitidas, 1 texto cortado"
    QString Texto() const;
};

// Copies the rows of a sheet, below its header row, into Empresas in one transaction. A row
// with a cell that does not convert to its column goes to the log, with row, column and
// reason, and is left out; any other failure (the workbook, the database) writes nothing.
// Values are always bound.
class TImportacion
{
public:
    using Avance = std::function<void(int copiadas)>;
    using AntesDeGuardar = std::function<void(TRegistroEmpresa &)>;

    TImportacion(Db::Connection &db, Sheet::Workbook &libro, const QString &hoja, const QList<TCampoImportar> &campos);

    void setAntesDeGuardar(AntesDeGuardar antes) { m_antesDeGuardar = std::move(antes); }
    void setAvance(Avance avance) { m_avance = std::move(avance); }
    // The log of the run (replaced each run): rows left out, cut cells, a failure, and a summary.
    void setBitacora(const QString &ruta) { m_bitacora = ruta; }

    // Throws Sheet::Error or ErrorBase::EErrorBase (a Db::Error in words for the user);
    // nothing is written then.
    TResumenImportacion Ejecutar();

private:
    void Copiar();
    void ImportarFila(int fila, const QVariantList &celdas);
    // One line of the log, when it could be opened.
    void Anotar(const QString &linea);

    Db::Connection &m_db;
    Sheet::Workbook &m_libro;
    QString m_hoja;
    QList<TCampoImportar> m_campos;
    QList<int> m_indices; // of each field's column in ColumnasEmpresas()
    Db::TableWriter m_tabla;
    QHash<QString, QString> m_nombresTabla; // the table's spelling of each column written
    AntesDeGuardar m_antesDeGuardar;
    Avance m_avance;
    QString m_bitacora;
    QFile m_archivoBitacora;
    QTextStream m_log;
    TRegistroEmpresa m_registro;
    std::vector<std::pair<int, int>> m_cortes; // of the row at hand: field, full length
    TResumenImportacion m_resumen;
};
