#include "DravikKorr.h"
#include "uDravikMimeMsg.h"

TDravikMimeMsg *TDravikMensaje::Msg()
{
    MsgPtr msg(new TDravikMimeMsg, &TDravikMimeMsg::Liberar);
    // Mixed rather than related: nothing in the text refers to the files, and readers hide
    // the unreferenced parts of a related message.
    msg->setSiempreMixto(true);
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
