#pragma once

#include <QString>

#include <memory>

class TdmBase;
namespace Db {
class DataSet;
}

// What the sender does once a campaign has no pending mails; stored as its ordinal.
enum class TAlTerminarCampaign : int { tmDetenerEnvio = 0, tmContinuar = 1 };

// The one row of the main database's table Opciones as typed values.
// Reads load the row once (it is read again after the main database was reopened);
// writes stay pending until Guardar(), and are dropped when the base closes first.
class TOpciones
{
public:
    explicit TOpciones(TdmBase *owner);
    ~TOpciones();
    TOpciones(const TOpciones &) = delete;
    TOpciones &operator=(const TOpciones &) = delete;

    TdmBase *Owner() const { return FOwner; }

    QString RazonSocial() const;
    void setRazonSocial(const QString &valor);
    int CorreosBloque() const;
    void setCorreosBloque(int valor);
    int EsperaBloque() const;
    void setEsperaBloque(int valor);
    int EsperaCorreos() const;
    void setEsperaCorreos(int valor);
    int MinutosPorEnviar() const;
    void setMinutosPorEnviar(int valor);
    int TotalCorreosDia() const;
    void setTotalCorreosDia(int valor);
    bool CambioAutomatico() const;
    void setCambioAutomatico(bool valor);
    int CorreosCambiar() const;
    void setCorreosCambiar(int valor);
    // rowid of the default account in Cuentas; 0 for none.
    int CuentaPredeterminada() const;
    void setCuentaPredeterminada(int valor);
    bool RespuestaLectura() const;
    void setRespuestaLectura(bool valor);
    QString RespuestaMail() const;
    void setRespuestaMail(const QString &valor);
    TAlTerminarCampaign AlTerminarCampaign() const;
    void setAlTerminarCampaign(TAlTerminarCampaign valor);

    // Stores the pending row, if any.
    void Guardar();

private:
    const Db::DataSet &Fila() const;
    int Entero(const QString &columna) const;
    void Escribir(const QString &columna, const QVariant &valor);

    TdmBase *FOwner;
    // Loaded on the first read; closed with the main database.
    std::unique_ptr<Db::DataSet> fqy;
};
