#pragma once

#include <QDialog>

class QSpinBox;

// Asks for the size of a new table.
class TfrmInsertarTabla : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInsertarTabla(QWidget *owner = nullptr);
    int Filas() const;
    int Columnas() const;

private:
    QSpinBox *spnFilas;
    QSpinBox *spnColumnas;
};
