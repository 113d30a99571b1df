#include "uGral.h"

#include "dBase.h"

TDatosBase::TDatosBase(TdmBase *owner)
    : FOwner(owner)
{
}

QString TDatosBase::Titulo() const
{
    const qsizetype dot = FNombreBase.lastIndexOf(u'.');
    return dot < 0 ? FNombreBase : FNombreBase.left(dot);
}

QString TDatosBase::NombreBase() const
{
    return FNombreBase + u'.' + QLatin1String(Extension);
}

void TDatosBase::setNombreBase(const QString &nombre)
{
    FNombreBase = nombre;
}

QString TDatosBase::RutaCompleta() const
{
    QString folder = FOwner->RutaDocumentosBase();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + NombreBase();
}

void TDatosBase::Asignar(const TDatosBase &otro)
{
    FNombreBase = otro.FNombreBase;
}

void TDatosBase::Limpiar()
{
    FNombreBase.clear();
}
