/*
 * Translates between the numeric codes stored in a mail account and the SMTP client's types, and
 * turns the client's errors into a text and a code to show. AplicarCodigos checks both account
 * codes through Seguridad and Version before it changes the settings. The two Fallo overloads give
 * SMTP and MIME errors the same shape.
 */
#include "uCuentaSmtp.h"

namespace CuentaSmtp {

namespace {

Smtp::Error codigoInvalido(const QString &mensaje)
{
    Smtp::Error error;
    error.kind = Smtp::Error::Kind::SettingsError;
    error.message = mensaje;
    return error;
}

} // namespace

std::optional<Smtp::Security> Seguridad(int useTls)
{
    switch (useTls) {
    case 0: return Smtp::Security::None;
    case 1: return Smtp::Security::ImplicitTls;
    case 2: return Smtp::Security::StartTlsRequired;
    case 3: return Smtp::Security::StartTlsWhenOffered;
    default: return std::nullopt;
    }
}

// This numbering does not follow protocol age: 1 is the general SecureProtocols choice and sits
// between SSL 2 and SSL 3. A number outside 0 to 5 gives no value.
std::optional<Smtp::TlsVersion> Version(int encriptacion)
{
    switch (encriptacion) {
    case 0: return Smtp::TlsVersion::SslV2;
    case 1: return Smtp::TlsVersion::SecureProtocols;
    case 2: return Smtp::TlsVersion::SslV3;
    case 3: return Smtp::TlsVersion::TlsV1_0;
    case 4: return Smtp::TlsVersion::TlsV1_1;
    case 5: return Smtp::TlsVersion::TlsV1_2;
    default: return std::nullopt;
    }
}

std::optional<Smtp::Error> AplicarCodigos(Smtp::Settings &ajustes, int useTls, int encriptacion)
{
    const std::optional<Smtp::Security> seguridad = Seguridad(useTls);
    if (!seguridad)
        return codigoInvalido(QStringLiteral("La cuenta tiene un uso de TLS/SSL que no es válido (%1).").arg(useTls));
    // A plain connection has no protocol to ask for; the client's default stays.
    std::optional<Smtp::TlsVersion> version = Smtp::Settings().tlsVersion;
    // The encryption code is only looked at when TLS may be used. An account with useTls 0 and
    // encriptacion 99 is accepted, whereas useTls 1 with 99 is an error.
    if (*seguridad != Smtp::Security::None) {
        version = Version(encriptacion);
        if (!version)
            return codigoInvalido(
                QStringLiteral("La cuenta tiene un tipo de encriptación que no es válido (%1).").arg(encriptacion));
    }
    // Both fields are set only after both codes have passed, so a failure leaves the caller's
    // settings untouched.
    ajustes.security = *seguridad;
    ajustes.tlsVersion = *version;
    return std::nullopt;
}

// The code that goes with the text depends on where the error arose: the server's reply code, the
// system's error number for a socket, or the name of the kind for the rest.
TFalloSmtp Fallo(const Smtp::Error &error)
{
    switch (error.kind) {
    case Smtp::Error::Kind::ReplyError:
        // A bare code without text still says something.
        return {error.replyText.isEmpty() ? error.message : error.replyText, QString::number(error.replyCode)};
    case Smtp::Error::Kind::SocketError:
        return {error.message, QString::number(error.systemError)};
    default:
        return {error.message, error.kindName()};
    }
}

TFalloSmtp Fallo(const Mime::Error &error)
{
    return {error.message(), error.kindName()};
}

} // namespace CuentaSmtp
