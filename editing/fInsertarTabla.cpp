/*
 * Builds a small form with two spin boxes and an accept/cancel pair; the caller runs the dialog
 * and, once it is accepted, reads the row and column counts straight from the spin boxes, so they
 * can be read only while the dialog object exists.
 */
#include "fInsertarTabla.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

TfrmInsertarTabla::TfrmInsertarTabla(QWidget *owner)
    : QDialog(owner)
    , spnFilas(new QSpinBox(this))
    , spnColumnas(new QSpinBox(this))
{
    setObjectName(QStringLiteral("frmInsertarTabla"));
    setWindowTitle(QStringLiteral("Insertar tabla"));
    spnFilas->setObjectName(QStringLiteral("spnFilas"));
    spnColumnas->setObjectName(QStringLiteral("spnColumnas"));
    // Both ranges start at 1 because a spin box otherwise starts at 0, and a table without rows or
    // columns makes no sense to the caller.
    spnFilas->setRange(1, 100);
    spnColumnas->setRange(1, 30);
    spnFilas->setValue(2);
    spnColumnas->setValue(2);
    auto *forma = new QFormLayout(this);
    forma->addRow(QStringLiteral("Filas:"), spnFilas);
    forma->addRow(QStringLiteral("Columnas:"), spnColumnas);
    auto *botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    forma->addRow(botones);
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int TfrmInsertarTabla::Filas() const
{
    return spnFilas->value();
}

int TfrmInsertarTabla::Columnas() const
{
    return spnColumnas->value();
}
