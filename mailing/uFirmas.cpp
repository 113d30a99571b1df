/*
 * Gives the HTML file base class the signatures' folder and label.
 */
#include "uFirmas.h"

#include "dBase.h"

TFirmas::TFirmas(TdmBase *owner)
    : TArchivosHTML(owner, QStringLiteral("la firma"))
{
}

QString TFirmas::Carpeta() const
{
    return Owner()->RutaFirmas();
}
