#pragma once

#include "SmtpSettings.h"

#include <QList>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

#include <optional>

// TLS policy of the SMTP client: which versions can be asked for, what is trusted,
// and how a failed verification is told to a person.
namespace Smtp::Tls {

// A Spanish explanation when `version` cannot be offered; nothing when it can.
std::optional<QString> unsupportedVersionMessage(TlsVersion version);

// Peer verification on, system store plus the caller's extra CA certificates.
QSslConfiguration configuration(const Settings &settings);

// One readable sentence naming the causes, e.g. a host name mismatch.
QString describeVerificationErrors(const QList<QSslError> &errors, const QString &host);

} // namespace Smtp::Tls
