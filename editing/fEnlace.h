#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the address of a link: a scheme picked from a list and the address typed beside
// it; the link shown below is what URL() gives.
class TfrmEnlace : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEnlace(QWidget *owner = nullptr);

    QString URL() const;
    void setURL(const QString &url);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void ActualizarURL();

    QComboBox *cmbTipo;
    QLineEdit *txtURL;
    QLabel *lblURL;
    QPushButton *btnAceptar;
    QPushButton *btnCancelar;
};
