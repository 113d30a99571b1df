/*
 * Connects the campaign store to this layer's windows: messages are edited in a TfrmEditarMail,
 * campaigns by a dialog in a library called through DLLEditarCampaign.
 */
#include "uVentanasCampaignQt.h"

#include "OsError.h"
#include "dBase.h"
#include "fEditarMail.h"
#include "uCampaigns.h"
#include "uDLL.h"
#include "uMyMessage.h"

#include <QApplication>

TVentanasCampaignQt::TVentanasCampaignQt()
    : FBiblioteca(BibliotecaVelora01())
{
}

TVentanasCampaignQt::TVentanasCampaignQt(QString biblioteca)
    : FBiblioteca(std::move(biblioteca))
{
}

std::unique_ptr<TVentanaMensaje> TVentanasCampaignQt::CrearMensaje(TdmBase *owner) const
{
    return std::make_unique<TfrmEditarMail>(owner);
}

bool TVentanasCampaignQt::EditarCampaign(TDatosCampaign &datos) const
{
    // Without an active window the dialog gets 0 as its owner handle.
    const QWidget *activa = QApplication::activeWindow();
    try {
        return DLLEditarCampaign(FBiblioteca, activa ? activa->winId() : 0, datos);
    } catch (const EOSError &e) {
        // An EOSError is shown here and becomes false; other exceptions pass through to the
        // caller.
        TMyMessage().ShowMsgError(e.Mensaje());
        return false;
    }
}

void InstalarVentanasCampaign(TdmBase &dm)
{
    dm.Campaigns()->setVentanas(std::make_unique<TVentanasCampaignQt>());
}
