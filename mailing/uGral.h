#pragma once

#include <QString>

class TdmBase;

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
