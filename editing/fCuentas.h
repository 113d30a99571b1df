#pragma once

#include "uVentanasCuentas.h"

#include <QDialog>
#include <QPointer>

class QToolButton;
class TdmBase;
class TModeloCuentas;
class TPruebaCuenta;
class TVistaTarjetas;
namespace Db {
class DataSet;
}

// The SMTP accounts of the open main database as cards, with the commands to add (through
// the wizard), edit, duplicate, delete and test them. Kept by the account store between
// showings.
class TfrmCuentas : public QDialog, public TVentanaListaCuentas
{
    Q_OBJECT
public:
    explicit TfrmCuentas(TdmBase *owner, QWidget *parent = nullptr);
    ~TfrmCuentas() override;

    Db::DataSet *fqyCuentas() const;
    void setfqyCuentas(Db::DataSet *fqy) override;
    int ShowModal() override { return exec(); }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int resultado) override;

private:
    void CrearControles();
    void btnNuevaCuentaClick();
    void btnEditarClick();
    void btnDuplicarClick();
    void btnQuitarClick();
    void btnProbarClick();
    void PruebaTerminada(bool exito, const QString &error);
    void Releer(); // the list again in its order, on the same account
    void SeguirActual();
    void setOcupada(bool ocupada);

    TdmBase *FOwner;
    QPointer<Db::DataSet> FFqy;
    TModeloCuentas *FModelo = nullptr;
    TPruebaCuenta *FPrueba;

    TVistaTarjetas *grdCuentas;
    QToolButton *btnNuevaCuenta;
    QToolButton *btnEditar;
    QToolButton *btnDuplicar;
    QToolButton *btnQuitar;
    QToolButton *btnProbar;
};
