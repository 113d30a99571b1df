#pragma once

#include <QWidget>

// A small white tool window of a dialog: owned by it, centred on it when first shown, freed
// when closed.
class TVentanaHerramienta : public QWidget
{
    Q_OBJECT
public:
    TVentanaHerramienta(QWidget *owner, bool siempreEncima);

protected:
    void showEvent(QShowEvent *evento) override;

private:
    bool FCentrada = false;
};
