#pragma once

#include <QString>

#include <memory>

class TdmBase;
class TdmImportar;
class TRegistroEmpresa;
namespace Db {
class DataSet;
}

// The name of the open main database, held bare: no folder, no extension.
class TDatosBase
{
public:
    explicit TDatosBase(TdmBase *owner);
    virtual ~TDatosBase() = default;
    TDatosBase(const TDatosBase &) = delete;
    TDatosBase &operator=(const TDatosBase &) = delete;

    // The bare name without its last extension ("Clientes.2023" gives "Clientes").
    QString Titulo() const;
    // The bare name with ".sdb" appended, whatever the real extension was.
    QString NombreBase() const;
    // Stores the text unchanged as the bare name.
    void setNombreBase(const QString &nombre);
    QString GeneradorBase() const { return QStringLiteral("VeloraYYYYMMDD"); }
    // The database's path in the data folder.
    QString RutaCompleta() const;

    void Asignar(const TDatosBase &otro);
    void Limpiar();
    QString Generador() const { return {}; }

    static constexpr const char *Extension = "sdb";

private:
    TdmBase *FOwner;
    QString FNombreBase;
};

// The spreadsheet import into the company table, reached as the base module's Importador.
class TImportador
{
public:
    explicit TImportador(TdmBase *owner);
    ~TImportador();
    TImportador(const TImportador &) = delete;
    TImportador &operator=(const TImportador &) = delete;

    // Runs the import dialog; true when it closed after a successful import.
    bool Importar();

    // The company data set the import fills; it is refreshed after an import when open.
    void setDatasetEmpresas(Db::DataSet *dataset) { FDatasetEmpresas = dataset; }
    Db::DataSet *DatasetEmpresas() const { return FDatasetEmpresas; }

    TdmBase *Owner() const { return FOwner; }
    TdmImportar *dmImportar() const { return FdmImportar.get(); }

    // Every imported company: all six contact persons' e-mail flags set, origin "Importado".
    static void AntesDeGuardarEmpresa(TRegistroEmpresa &registro);

private:
    TdmBase *FOwner;
    std::unique_ptr<TdmImportar> FdmImportar;
    Db::DataSet *FDatasetEmpresas = nullptr; // not owned
};
