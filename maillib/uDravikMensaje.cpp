/*
 * Builds a new MIME message from the stored fields at each call. FMsg keeps it, so the returned
 * pointer lasts only until the next call replaces it.
 */
#include "DravikKorr.h"
#include "uDravikMimeMsg.h"

TDravikMimeMsg *TDravikMensaje::Msg()
{
    MsgPtr msg(new TDravikMimeMsg, &TDravikMimeMsg::Liberar);
    msg->setMultipart("related");
    msg->setTexto(FContenido);
    msg->setDe(FDe);
    msg->setAsunto(FAsunto);
    msg->AgregarPara(FPara);
    msg->AgregarCC(FCC);
    msg->AgregarCCO(FCCO);
    msg->AgregarAdjuntos(FAdjuntos);
    FMsg = std::move(msg);
    return FMsg.get();
}
