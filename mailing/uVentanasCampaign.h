#pragma once

#include "uDatosCorreo.h"
#include "uPersonas.h"

#include <memory>

class QWidget;
class TCampaign;
class TdmBase;

// The campaign's windows as the campaign operations see them. The windows belong to the
// editing layer above this one, which hands the campaign store a TVentanasCampaign
// (TCampaigns::setVentanas), so the data layer never depends on the window code.

// The message window: one campaign of its own, new until the caller loads it.
class TVentanaMensaje
{
public:
    virtual ~TVentanaMensaje() = default;
    virtual TCampaign *Campaign() const = 0;
    // Fills the controls from Campaign() once the caller has loaded it.
    virtual void Cargar() = 0;
    virtual void setPersonas(TPersonas personas) = 0;
    // One more recipient in the To list, with all its fields.
    virtual void AgregarPara(const TDatosCorreo &correo) = 0;
    virtual int ShowModal() = 0;
    // Shows it without waiting, in front. From then on the window frees itself when closed:
    // the caller releases its ownership.
    virtual QWidget *Mostrar() = 0;
};

class TVentanasCampaign
{
public:
    virtual ~TVentanasCampaign() = default;
    virtual std::unique_ptr<TVentanaMensaje> CrearMensaje(TdmBase *owner) const = 0;
    // The campaign dialog of the dialog library over the active window; true when confirmed.
    // A library that cannot be used gives an error box and false.
    virtual bool EditarCampaign(TDatosCampaign &datos) const = 0;
};
