#pragma once

#include "uDatosCorreo.h"

#include <QObject>
#include <QPointer>

class TfrmDireccion;

// Edits one recipient in the address dialog, which it makes on first use and keeps.
class TEditarCorreo : public QObject
{
    Q_OBJECT
public:
    // A widget owner is also the dialog's owner window.
    explicit TEditarCorreo(QObject *AOwner = nullptr);
    ~TEditarCorreo() override;

    // The recipient being edited.
    TDatosCorreo Correo;

    // Edits Correo in the dialog; true when the user confirmed.
    bool Mostrar();
    // Edits a copy of ACorreo; when confirmed, its eight person fields take the result. Its
    // row id, status and kind never change.
    bool Mostrar(TDatosCorreo &ACorreo);
    // Empties the eight person fields of Correo.
    void Limpiar();
    static bool Validar(const QString &ACorreo) { return TDatosCorreo::Validar(ACorreo); }
    // The address typed in the dialog; false before the dialog was first shown.
    bool Validar() const;

    // Null until the first Mostrar.
    TfrmDireccion *frmDireccion() const;

private:
    QPointer<TfrmDireccion> FfrmDireccion;
};
