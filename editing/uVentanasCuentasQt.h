#pragma once

#include "uSondaCuenta.h"
#include "uVentanasCuentas.h"

class TdmBase;

// The account dialogs of this layer, for the account store:
//   dm.Cuentas()->setVentanas(std::make_unique<TVentanasCuentasQt>());
class TVentanasCuentasQt : public TVentanasCuentas
{
public:
    TVentanasCuentasQt() = default;
    // Every wizard it makes probes through `destino` (see TSondaCuenta::Destino).
    explicit TVentanasCuentasQt(TSondaCuenta::Destino destino);

    std::unique_ptr<TVentanaListaCuentas> CrearLista(TdmBase *owner) const override;
    std::unique_ptr<TVentanaCuenta> CrearAsistente(TdmBase *owner) const override;
    std::unique_ptr<TVentanaCuenta> CrearEditor(TdmBase *owner, const TCuenta &cuenta,
                                                bool limpiarCorreo) const override;

private:
    TSondaCuenta::Destino FDestino;
};

// Gives the account store of `dm` these dialogs.
void InstalarVentanasCuentas(TdmBase &dm);
