#pragma once

#include "uVentanasCampaign.h"

// The campaign windows of this layer, for the campaign store:
//   dm.Campaigns()->setVentanas(std::make_unique<TVentanasCampaignQt>());
class TVentanasCampaignQt : public TVentanasCampaign
{
public:
    std::unique_ptr<TVentanaMensaje> CrearMensaje(TdmBase *owner) const override;
    bool EditarCampaign(TDatosCampaign &datos) const override;
};

// Gives the campaign store of `dm` these windows.
void InstalarVentanasCampaign(TdmBase &dm);
