#pragma once

#include "uArchivosHTML.h"

// The signatures: HTML files of the data folder's "Firmas" folder.
class TFirmas : public TArchivosHTML
{
public:
    explicit TFirmas(TdmBase *owner);
    QString Carpeta() const override;
};
