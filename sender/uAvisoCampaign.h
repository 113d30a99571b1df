#pragma once

#include <QString>

// The text of the notice at the end of a run: how the campaign stands. A campaign with failed
// mails never reads as sent without them.
namespace AvisoCampaign {

// `porEnviar`: To recipients still to send; `enviados`, `errores`: recipients sent and failed.
QString Texto(const QString &nombre, int porEnviar, int enviados, int errores);

} // namespace AvisoCampaign
