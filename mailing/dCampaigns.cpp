/*
 * Works on one campaign file at a time, a database of its own with data sets over two tables, and
 * sends test messages for an account. A file is opened or created first, then AbrirTablas loads
 * its rows. A test runs Configurar, Conectar, EnviarPrueba and Desconectar in that order, sharing
 * the stored settings, login and connection. Failures to connect or send return false and leave
 * their text in FLastMsgError; refused settings and file errors throw.
 */
#include "dCampaigns.h"

#include "dBase.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "mime/MessageBuilder.h"
#include "uCuentaSmtp.h"
#include "uCuentas.h"

#include <QFile>
#include <QFileInfo>

ECampaignError::ECampaignError(const QString &mensaje)
    : std::runtime_error(mensaje.toStdString())
{
}

TdmCampaigns::TdmCampaigns(TdmBase *owner)
    : FOwner(owner)
    , m_fdqCampaign(std::make_unique<Db::DataSet>(fdcCampaign, QStringLiteral("select rowid, *\nfrom Campaigns"),
                                                  QStringLiteral("Campaigns")))
    , m_fdqCorreos(std::make_unique<Db::DataSet>(fdcCampaign, QStringLiteral("select rowid, *\nfrom Correos"),
                                                 QStringLiteral("Correos")))
{
    // A sending run posts every recipient's outcome; the table has no trigger or computed column.
    m_fdqCorreos->setReadBackEdits(false);
}

TdmCampaigns::~TdmCampaigns()
{
    CerrarCampaign();
}

bool TdmCampaigns::AbrirCampaign(const QString &nombre)
{
    // Closing first means that a failed open leaves no campaign open, not the former one.
    CerrarCampaign();
    fdcCampaign.open(nombre, Db::Connection::OpenMode::ExistingOnly);
    return fdcCampaign.isOpen();
}

bool TdmCampaigns::CrearCampaign(const QString &, const QString &base)
{
    // The unnamed first argument has no effect; the file path and the script in the program folder
    // decide the result.
    return CrearDesdeScript(base, FOwner->RutaApp() + QLatin1String(ScriptCreacion));
}

bool TdmCampaigns::CrearDesdeScript(const QString &base, const QString &script)
{
    CerrarCampaign();
    // Keeps an existing campaign away from the script and from the removal in the catch block
    // below.
    if (QFileInfo::exists(base))
        throw ECampaignError(QStringLiteral("El archivo de campaña \"%1\" ya existe.").arg(base));
    // The script is read before the database is created, so a missing script leaves no file
    // behind.
    QFile archivoScript(script);
    if (!archivoScript.open(QIODevice::ReadOnly))
        throw ECampaignError(QStringLiteral("No se encontró el archivo de creación de campañas \"%1\".").arg(script));
    const QString comandos = QString::fromUtf8(archivoScript.readAll());

    try {
        fdcCampaign.open(base, Db::Connection::OpenMode::Create);
        fdcCampaign.exec(comandos);
    } catch (const Db::Error &e) {
        // No empty campaign file may stay behind: a later save would take it for a campaign.
        CerrarCampaign();
        QFile::remove(base);
        // Keeps the original error code for the caller and adds the campaign's path to the text.
        throw Db::Error(e.code(), QStringLiteral("No se pudo crear la campaña \"%1\": %2").arg(base, e.message()));
    }
    return fdcCampaign.isOpen();
}

void TdmCampaigns::CerrarCampaign()
{
    m_fdqCampaign->close();
    m_fdqCorreos->close();
    fdcCampaign.close();
}

void TdmCampaigns::AbrirTablas()
{
    // Closing first makes a repeated call reload both tables.
    m_fdqCampaign->close();
    m_fdqCampaign->open();
    m_fdqCorreos->close();
    m_fdqCorreos->open();
}

void TdmCampaigns::Configurar(const TCuenta &cuenta)
{
    Smtp::Settings ajustes;
    ajustes.host = cuenta.Servidor();
    ajustes.port = cuenta.Puerto();
    ajustes.connectTimeout = PlazoConexionPrueba;
    ajustes.replyTimeout = PlazoRespuestaPrueba;
    ajustes.dataTimeout = PlazoRespuestaPrueba;
    // The settings are filled in a local copy, so an account refused here leaves the stored
    // settings and login as they were.
    if (const auto error = CuentaSmtp::AplicarCodigos(ajustes, cuenta.UseTLS(), cuenta.Encriptacion()))
        throw ECampaignError(error->message);
    m_ajustes = ajustes;
    m_autenticacion = cuenta.Autenticacion();
    m_usuario = cuenta.Usuario();
    m_clave = cuenta.Clave();
}

bool TdmCampaigns::Conectar()
{
    FLastMsgError.clear();
    if (smtp.connectToServer(m_ajustes))
        return true;
    FLastMsgError = CuentaSmtp::Fallo(smtp.lastError()).MensajeError;
    return false;
}

void TdmCampaigns::Desconectar()
{
    if (smtp.isConnected())
        smtp.disconnectFromServer();
}

// The account writes to itself over the connection that Conectar opened. Addresses come from the
// argument but the login from Configurar, so both calls need the same account.
bool TdmCampaigns::EnviarPrueba(const TCuenta &cuenta)
{
    FLastMsgError.clear();
    try {
        Mime::MessageBuilder msg;
        msg.setTextBody(QLatin1String(TextoPrueba));
        msg.setFrom({cuenta.Nombre(), cuenta.CorreoElectronico()});
        msg.addTo({QString(), cuenta.CorreoElectronico()});
        msg.setSubject(QLatin1String(AsuntoPrueba));
        // Building the message before the login means that one that cannot be formed fails without
        // any exchange with the server.
        const QByteArray bytes = msg.toBytes();
        // As with every send, the login happens before the first message of the connection.
        if (m_autenticacion && !m_usuario.isEmpty() && !smtp.login(m_usuario, m_clave)) {
            FLastMsgError = CuentaSmtp::Fallo(smtp.lastError()).MensajeError;
            return false;
        }
        const QByteArray direccion = cuenta.CorreoElectronico().toUtf8();
        if (!smtp.sendMail(direccion, {direccion}, bytes)) {
            FLastMsgError = CuentaSmtp::Fallo(smtp.lastError()).MensajeError;
            return false;
        }
        return true;
    } catch (const Mime::Error &error) {
        FLastMsgError = CuentaSmtp::Fallo(error).MensajeError;
        return false;
    }
}
