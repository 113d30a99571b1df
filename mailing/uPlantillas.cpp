/*
 * Points the inherited HTML file handling at the owner's template folder.
 */
#include "uPlantillas.h"

#include "dBase.h"

TPlantillas::TPlantillas(TdmBase *owner)
    : TArchivosHTML(owner, QStringLiteral("la plantilla"))
{
}

QString TPlantillas::Carpeta() const
{
    return Owner()->RutaPlantillas();
}
