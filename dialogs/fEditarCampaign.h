#pragma once

#include <QDialog>

class QListWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TdmVelora01;
class TfraPersonas;

// Picks an existing campaign of the folder listed by the module's Campaigns store, or names a
// new one, and the contact persons that receive it.
class TfrmEditarCampaign : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditarCampaign(TdmVelora01 &dm, QWidget *parent = nullptr);

    // The typed name when "Nueva camapaña" is chosen, else the chosen campaign's name.
    QString NombreCampaign() const;
    TfraPersonas *fraPersonas() const { return FfraPersonas; }

    // True when the text may be a file name: no control character and none of "*/:<>?\|.
    static bool NombreValido(const QString &nombre);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rbtActualesClick();
    void ActualizarGuardar();
    void lvwCamapignsDblClick();
    void btnGuardarClick();

    TdmVelora01 &FDm;
    QRadioButton *rbtActuales;
    QListWidget *lvwCamapigns;
    QRadioButton *rbtNueva;
    QLabel *lblNombre;
    QLineEdit *txtCampaign;
    TfraPersonas *FfraPersonas;
    QPushButton *btnGuardar;
    QPushButton *btnCancelar;
};
