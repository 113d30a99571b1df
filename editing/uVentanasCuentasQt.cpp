/*
 * Makes the account list, wizard and editor forms and hands each to the caller as an owned pointer
 * to its abstract window type.
 */
#include "uVentanasCuentasQt.h"

#include "dBase.h"
#include "fCuentaAsistente.h"
#include "fCuentaEditar.h"
#include "fCuentas.h"

TVentanasCuentasQt::TVentanasCuentasQt(TSondaCuenta::Destino destino)
    : FDestino(std::move(destino))
{
}

std::unique_ptr<TVentanaListaCuentas> TVentanasCuentasQt::CrearLista(TdmBase *owner) const
{
    return std::make_unique<TfrmCuentas>(owner);
}

std::unique_ptr<TVentanaCuenta> TVentanasCuentasQt::CrearAsistente(TdmBase *owner) const
{
    auto asistente = std::make_unique<TfrmCuentaAsistente>(owner);
    // An empty destination leaves the wizard's probe as the form made it; the factory that
    // InstalarVentanasCuentas installs is of this kind.
    if (FDestino)
        asistente->Sonda()->setDestino(FDestino);
    return asistente;
}

std::unique_ptr<TVentanaCuenta> TVentanasCuentasQt::CrearEditor(TdmBase *owner, const TCuenta &cuenta,
                                                                bool limpiarCorreo) const
{
    auto editor = std::make_unique<TfrmCuentaEditar>(owner);
    editor->setCuenta(cuenta);
    // Runs after setCuenta, so that loading the account cannot fill in again what is cleared here.
    if (limpiarCorreo)
        editor->LimpiarCorreo();
    return editor;
}

void InstalarVentanasCuentas(TdmBase &dm)
{
    dm.Cuentas()->setVentanas(std::make_unique<TVentanasCuentasQt>());
}
