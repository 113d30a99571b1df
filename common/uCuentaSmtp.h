#pragma once

#include "mime/MimeError.h"
#include "smtp/SmtpError.h"
#include "smtp/SmtpSettings.h"

#include <QString>

#include <optional>

// How the codes of an SMTP account (columns UseTLS and Encriptacion of Cuentas) become
// the SMTP client's settings, and how a failed SMTP step becomes the two texts that the
// account test, the sender and the campaign file keep. Shared by the sender's accounts and
// the mail library's one account.
namespace CuentaSmtp {

// UseTLS: 0 none, 1 implicit TLS, 2 STARTTLS required, 3 STARTTLS when offered.
std::optional<Smtp::Security> Seguridad(int useTls);
// Encriptacion (and the mail library's Cifrado, same codes): 0 SSL 2, 1 negotiated (the
// client's secure default), 2 SSL 3, 3 TLS 1.0, 4 TLS 1.1, 5 TLS 1.2. The old ones stay as
// asked: the client refuses them, so a saved account never gets a weaker connection than it
// names.
std::optional<Smtp::TlsVersion> Version(int encriptacion);

// Sets the security and TLS version of `ajustes` from both codes. With UseTLS 0 the
// connection is plain and Encriptacion is not looked at. A code out of range gives a
// settings error with a Spanish text and leaves `ajustes` as it was.
std::optional<Smtp::Error> AplicarCodigos(Smtp::Settings &ajustes, int useTls, int encriptacion);

// The reason of a failure as it is shown and stored.
struct TFalloSmtp
{
    QString MensajeError;
    QString TipoError; // reply code, errno value or the error kind's name, as text
};

// Server refusal: its reply text and code. Socket error: the client's message and the
// errno value (ECONNREFUSED gives "111"). Anything else: the message and the kind's name.
TFalloSmtp Fallo(const Smtp::Error &error);
// A message that could not be built (e.g. an unreadable attachment): the message and the
// kind's name.
TFalloSmtp Fallo(const Mime::Error &error);

} // namespace CuentaSmtp
