#pragma once

#include <QDialog>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TdmVelora01;

// Takes a list of addresses, one per line, and forbids mailing every contact person of the
// main database that has one of them.
class TfrmCambiarStatusMail : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCambiarStatusMail(TdmVelora01 &dm, QWidget *parent = nullptr);

private:
    void memCuentasPropertiesEditValueChanged();
    void btnEjecutarClick();
    void Ejecutar();
    void Esperar();

    TdmVelora01 &FDm;
    QPlainTextEdit *memCuentas;
    QPushButton *btnEjecutar;
    QPushButton *btnCancelar;
    QProgressBar *pbrCuentas;
};
