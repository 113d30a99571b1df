#pragma once

#include "uArchivosHTML.h"

// The mail templates: HTML files of the data folder's "Plantillas" folder.
class TPlantillas : public TArchivosHTML
{
public:
    explicit TPlantillas(TdmBase *owner);
    QString Carpeta() const override;
};
