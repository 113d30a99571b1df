/*
 * Ties the data module, the stored account and the windows together behind one object. The
 * constructor opens the store and loads the account from it; after that, sending and connection
 * tests are passed to the module, and the two window methods run modal dialogs owned by the host's
 * window.
 */
#include "uDravikMailing.h"

#include "dMailing.h"
#include "fCorreoConfig.h"
#include "fMensaje.h"
#include "uDravikMimeMsg.h"
#include "uVentanaDueno.h"

TDravikMailing::TDravikMailing(QObject *AOwner)
    : QObject(AOwner)
    , m_dm(std::make_unique<TdmMailing>(this))
    , FCuentaCorreo(std::make_unique<TDravikCuentaCorreo>())
{
    // A store that cannot be opened leaves its reason in UltimoDBError and an empty account.
    m_dm->AbrirMailingSDB();
    // The path and the record are read only after the opening attempt above, since the account is
    // filled from what it loaded.
    FRutaConfig = m_dm->MailingSDB();
    FCuentaCorreo->Cargar(m_dm->Registro());
}

TDravikMailing::~TDravikMailing()
{
    // Before QObject's own clean-up, which would delete the module a second time.
    m_dm.reset();
}

QString TDravikMailing::UltimoSMTPError() const
{
    return m_dm->LastMsgError();
}

QString TDravikMailing::UltimoDBError() const
{
    return m_dm->UltimoDBError();
}

void TDravikMailing::ConfigurarCorreo()
{
    TfrmCorreoConfig dialogo(*this);
    AsignarDueno(dialogo, m_ventana);
    dialogo.exec();
}

bool TDravikMailing::NuevoMensaje()
{
    TfrmMensaje ventana(*this);
    AsignarDueno(ventana, m_ventana);
    return ventana.exec() == QDialog::Accepted;
}

QString TDravikMailing::EnviarMensaje(TDravikMensaje &AMensaje)
{
    // Msg() builds the message anew from the current fields, and AMensaje keeps hold of it during
    // the call.
    return m_dm->EnviarMensaje(*AMensaje.Msg());
}

QString TDravikMailing::EnviarMensaje(const TDravikMimeMsg &AMsg)
{
    return m_dm->EnviarMensaje(AMsg);
}

bool TDravikMailing::ProbarConexion(const TDravikCuentaCorreo &ACuentaCorreo)
{
    return m_dm->ProbarConexion(ACuentaCorreo, true);
}

bool TDravikMailing::ProbarConexion()
{
    return m_dm->ProbarConexion(*FCuentaCorreo, true);
}
