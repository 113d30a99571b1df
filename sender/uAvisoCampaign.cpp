/*
 * Builds the closing notice from the counts alone, choosing among four sentences by whether mails
 * failed and whether any are still to send.
 */
#include "uAvisoCampaign.h"

namespace AvisoCampaign {

namespace {

QString correos(int n, const char *uno, const char *varios)
{
    return n == 1 ? QString::fromUtf8(uno) : QString::fromUtf8(varios).arg(n);
}

} // namespace

QString Texto(const QString &nombre, int porEnviar, int enviados, int errores)
{
    // Without failures the sent count plays no part in the text.
    if (errores <= 0)
        return porEnviar == 0
            ? QStringLiteral("La campaña %1 ha enviado todos los correos.").arg(nombre)
            : QStringLiteral("A la campaña %1 le quedan %2 correos pendientes.").arg(nombre).arg(porEnviar);
    const QString cuenta = QStringLiteral("%1 y %2").arg(correos(enviados, "1 correo enviado", "%1 correos enviados"),
                                                         correos(errores, "1 con error", "%1 con error"));
    // With 0 to send, 1 sent and 2 failed, the notice ends "terminó con errores: 1 correo enviado
    // y 2 con error."
    return porEnviar == 0
        ? QStringLiteral("La campaña %1 terminó con errores: %2.").arg(nombre, cuenta)
        : QStringLiteral("A la campaña %1 le quedan %2 correos pendientes; %3.").arg(nombre).arg(porEnviar).arg(cuenta);
}

} // namespace AvisoCampaign
