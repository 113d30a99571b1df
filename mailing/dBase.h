#pragma once

#include "db/Connection.h"
#include "uGral.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class TCampaigns;
class TCuentas;
class TEmpresas;
class TFirmas;
class TMyMessage;
class TOpciones;
class TPlantillas;
namespace Db {
class DataSet;
}

// The base data module of the mailing data layer: the open main database, the company
// query, the data-folder layout and the stores. Each deliverable derives its own module.
class TdmBase : public QObject
{
    Q_OBJECT
public:
    explicit TdmBase(QObject *parent = nullptr);
    ~TdmBase() override;

    // Opening and closing the main database. A failure of the database (missing file,
    // wrong password, not a database) throws Db::Error to the caller.
    virtual bool AbrirBase();
    virtual bool AbrirBase(const QString &base);
    bool AbrirBase(const QString &base, const QString &password);
    void CerrarBase();
    bool EstaAbierta() const { return fdcMain.isOpen(); }

    void AbrirEmpresas(bool guardarPosicion);
    // For fixed statements only; anything holding outside values uses bound parameters.
    // True when the statement changed at least one row.
    bool EjecutarConsulta(const QString &consulta);

    virtual void MostrarNotificacion(const QString &title, const QString &name, const QString &body,
                                     const QDateTime &fireDate) = 0;
    virtual void MostrarNotificacion(const QString &title, const QString &name, const QString &body) = 0;
    virtual void MostrarNotificacion(const QString &name, const QString &body) = 0;

    TDatosBase *Base() const { return FBase.get(); }
    TOpciones *Opciones() const { return FOpciones.get(); }
    TCuentas *Cuentas() const { return FCuentas.get(); }
    TCampaigns *Campaigns() const { return FCampaigns.get(); }
    TEmpresas *Empresas() const { return FEmpresas.get(); }
    TPlantillas *Plantillas() const { return FPlantillas.get(); }
    TFirmas *Firmas() const { return FFirmas.get(); }
    TImportador *Importador() const { return FImportador.get(); }
    QString Version() const;
    QString Empresa();

    QString RutaApp() const;
    QString RutaImagenPresentacion() const;
    QString RutaDocumentosBase() const;
    QString RutaDocumentos() const;
    QString RutaBanners() const;
    QString RutaCampaigns() const;
    QString RutaPlantillas() const;
    QString RutaFirmas() const;
    QString RutaImagenes() const;
    // The same pictures folder, for code that has no module at hand.
    static QString RutaImagenesDatos();
    QString RutaTemp() const;
    QString RutaLog() const;
    QString RutaDataBase() const;
    QString NombreBase() const;

    Db::Connection &Conexion() { return fdcMain; }
    Db::DataSet *fdqEmpresas() const { return m_fdqEmpresas.get(); }
    Db::DataSet *Ramos() const { return fdtRamos.get(); }
    TMyMessage *msg() const { return m_msg; }

protected:
    // Appends one more line to the company query's select (a derived module's condition).
    void AgregarLineaEmpresas(const QString &linea);

signals:
    // The connection closed: every data set on it is closed already.
    void BaseCerrada();
    void BaseAbierta();

private:
    void CargarTraduccion();
    void CerrarConexion();

    Db::Connection fdcMain;
    std::unique_ptr<Db::DataSet> m_fdqEmpresas;
    std::unique_ptr<Db::DataSet> fdtRamos;
    TMyMessage *m_msg; // owned as a child
    std::unique_ptr<TDatosBase> FBase;
    std::unique_ptr<TOpciones> FOpciones;
    std::unique_ptr<TCuentas> FCuentas;
    std::unique_ptr<TCampaigns> FCampaigns;
    std::unique_ptr<TEmpresas> FEmpresas;
    std::unique_ptr<TPlantillas> FPlantillas;
    std::unique_ptr<TFirmas> FFirmas;
    std::unique_ptr<TImportador> FImportador; // last: freed first
};
