#pragma once

#include "Velora01Tipos.h"

#include <QString>
#include <QtGlobal>

// The campaign dialog of the dialog library, reached at run time without linking it: each call
// loads the library from the program's own folder (an absolute path, never the library search
// path), calls its export EditarCampaign and unloads it again, also when the call throws.
// A missing library or export throws EOSError with a Spanish text; the caller's object is then
// unchanged. An error that leaves the export comes out as std::runtime_error with its text.
bool DLLEditarCampaign(quintptr AHandle, TDatosCampaign &ADatos);
// The same with the library named by an absolute path; a relative one is refused.
bool DLLEditarCampaign(const QString &biblioteca, quintptr AHandle, TDatosCampaign &ADatos);
// The dialog library in the program's folder.
QString BibliotecaVelora01();
