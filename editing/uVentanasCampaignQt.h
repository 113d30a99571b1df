#pragma once

#include "uVentanasCampaign.h"

#include <QString>

// The campaign windows of this layer, for the campaign store:
//   dm.Campaigns()->setVentanas(std::make_unique<TVentanasCampaignQt>());
class TVentanasCampaignQt : public TVentanasCampaign
{
public:
    // The dialog library of the program's folder.
    TVentanasCampaignQt();
    // The dialog library named by an absolute path.
    explicit TVentanasCampaignQt(QString biblioteca);

    std::unique_ptr<TVentanaMensaje> CrearMensaje(TdmBase *owner) const override;
    bool EditarCampaign(TDatosCampaign &datos) const override;

private:
    QString FBiblioteca;
};

// Gives the campaign store of `dm` these windows.
void InstalarVentanasCampaign(TdmBase &dm);
