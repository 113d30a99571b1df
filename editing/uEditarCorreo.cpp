/*
 * Takes one recipient through a modal address dialog: Mostrar copies the fields of Correo into the
 * dialog and copies them back only after a positive result, so cancelling leaves Correo as it was.
 * The overload with a record loads it into Correo first and runs the same round trip.
 */
#include "uEditarCorreo.h"

#include "fDireccion.h"
#include "uResultadoModal.h"

#include <QWidget>

TEditarCorreo::TEditarCorreo(QObject *AOwner)
    : QObject(AOwner)
{
}

TEditarCorreo::~TEditarCorreo()
{
    delete FfrmDireccion; // already gone when the owner window freed it first
}

bool TEditarCorreo::Mostrar()
{
    // FfrmDireccion is a QPointer, so it turns null when the owner window destroys the dialog, and
    // the next call makes a new one. An owner that is no widget gives a dialog without a parent.
    if (!FfrmDireccion)
        FfrmDireccion = new TfrmDireccion(qobject_cast<QWidget *>(parent()));
    TfrmDireccion &d = *FfrmDireccion;
    d.setNombre(Correo.Nombre());
    d.setApellido(Correo.Apellido());
    d.setTitulo(Correo.Titulo());
    d.setPuesto(Correo.Puesto());
    d.setRazonSocial(Correo.RazonSocial());
    d.setRazonComercial(Correo.RazonComercial());
    d.setGiro(Correo.Giro());
    d.setCorreo(Correo.Correo());
    if (!ResultadoPositivo(d.exec()))
        return false;
    Correo.setNombre(d.Nombre());
    Correo.setApellido(d.Apellido());
    Correo.setTitulo(d.Titulo());
    Correo.setPuesto(d.Puesto());
    Correo.setRazonSocial(d.RazonSocial());
    Correo.setRazonComercial(d.RazonComercial());
    Correo.setGiro(d.Giro());
    Correo.SetCorreo(d.Correo());
    return true;
}

bool TEditarCorreo::Mostrar(TDatosCorreo &ACorreo)
{
    // Correo keeps these values even when the user cancels; only ACorreo is left untouched.
    Correo.Asignar(ACorreo);
    const bool confirmado = Mostrar();
    if (confirmado)
        ACorreo.Asignar(Correo);
    return confirmado;
}

void TEditarCorreo::Limpiar()
{
    Correo.Asignar(TDatosCorreo());
}

bool TEditarCorreo::Validar() const
{
    return FfrmDireccion && Validar(FfrmDireccion->Correo());
}

TfrmDireccion *TEditarCorreo::frmDireccion() const
{
    return FfrmDireccion;
}
