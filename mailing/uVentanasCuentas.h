#pragma once

#include "uCuentas.h"

#include <memory>

class TdmBase;
namespace Db {
class DataSet;
}

// The account dialogs as the account store sees them. The windows themselves belong to the
// editing layer above this one; the store is handed a TVentanasCuentas that makes them
// (TCuentas::setVentanas), so the data layer never depends on the window code.

// The account list, kept by the store between showings.
class TVentanaListaCuentas
{
public:
    virtual ~TVentanaListaCuentas() = default;
    // The query whose rows the list shows; its current row is the current account.
    virtual void setfqyCuentas(Db::DataSet *fqy) = 0;
    virtual int ShowModal() = 0;
};

// The editor or the new-account wizard: one modal showing, then the account it ended with.
class TVentanaCuenta
{
public:
    virtual ~TVentanaCuenta() = default;
    virtual int ShowModal() = 0;
    virtual TCuenta Cuenta() const = 0;
};

class TVentanasCuentas
{
public:
    virtual ~TVentanasCuentas() = default;
    virtual std::unique_ptr<TVentanaListaCuentas> CrearLista(TdmBase *owner) const = 0;
    virtual std::unique_ptr<TVentanaCuenta> CrearAsistente(TdmBase *owner) const = 0;
    // The editor loaded with `cuenta`; with `limpiarCorreo` its e-mail and user boxes start empty.
    virtual std::unique_ptr<TVentanaCuenta> CrearEditor(TdmBase *owner, const TCuenta &cuenta,
                                                        bool limpiarCorreo) const = 0;
};
