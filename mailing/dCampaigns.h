#pragma once

#include "db/Connection.h"
#include "smtp/SmtpClient.h"
#include "smtp/SmtpSettings.h"

#include <QString>

#include <chrono>

#include <memory>
#include <stdexcept>

class TdmBase;
class TCuenta;
namespace Db {
class DataSet;
}

// A campaign file that cannot be named, created or read as one.
class ECampaignError : public std::runtime_error
{
public:
    explicit ECampaignError(const QString &mensaje);
    QString Mensaje() const { return QString::fromStdString(what()); }
};

// Access to one campaign file: its connection and one data set over each of its two tables.
// Campaign files are never enciphered. It also runs the account test: a real test mail sent
// through one account to the account's own address.
class TdmCampaigns
{
public:
    explicit TdmCampaigns(TdmBase *owner);
    ~TdmCampaigns();
    TdmCampaigns(const TdmCampaigns &) = delete;
    TdmCampaigns &operator=(const TdmCampaigns &) = delete;

    // Opens an existing campaign file; a missing or unreadable one throws Db::Error and
    // nothing is created. Returns whether the file is open.
    bool AbrirCampaign(const QString &nombre);
    // Creates the file at `base` with "campaigns.sql" of the program's folder. A missing
    // script, a failing command or a file already there throws; whatever was half made is
    // removed. `nombre` is the campaign's name, not used. Returns whether the file is open.
    bool CrearCampaign(const QString &nombre, const QString &base);
    // The same with a script named by full path.
    bool CrearDesdeScript(const QString &base, const QString &script);
    void CerrarCampaign();
    // Reads both tables again, so they show the file's current rows.
    void AbrirTablas();

    bool EstaAbierta() const { return fdcCampaign.isOpen(); }
    Db::Connection &Conexion() { return fdcCampaign; }
    Db::DataSet *fdqCampaign() const { return m_fdqCampaign.get(); }
    Db::DataSet *fdqCorreos() const { return m_fdqCorreos.get(); }

    // The account test. Configurar takes the account's server, port, login and TLS codes and
    // throws ECampaignError for codes out of range; Conectar and EnviarPrueba never throw:
    // they return false and keep the reason in LastMsgError.
    void Configurar(const TCuenta &cuenta);
    bool Conectar();
    void Desconectar();
    bool EnviarPrueba(const TCuenta &cuenta);
    QString LastMsgError() const { return FLastMsgError; }

    static constexpr const char *ScriptCreacion = "campaigns.sql";
    static constexpr const char *AsuntoPrueba = "Mensaje de prueba de Velora Mailing";
    static constexpr const char *TextoPrueba = "Mensaje de prueba";
    // A test waits this long for the connection (TLS included) and for each reply, no longer.
    static constexpr std::chrono::milliseconds PlazoConexionPrueba{15'000};
    static constexpr std::chrono::milliseconds PlazoRespuestaPrueba{30'000};

private:
    TdmBase *FOwner;
    Db::Connection fdcCampaign;
    std::unique_ptr<Db::DataSet> m_fdqCampaign;
    std::unique_ptr<Db::DataSet> m_fdqCorreos;

    Smtp::Client smtp;
    Smtp::Settings m_ajustes;
    bool m_autenticacion = false;
    QString m_usuario;
    QString m_clave;
    QString FLastMsgError;
};
