#pragma once

#include "SmtpSettings.h"

#include <QList>
#include <QSslConfiguration>
#include <QString>

#include <optional>

// TLS policy of the SMTP client: which versions can be asked for and what is trusted.
namespace Smtp::Tls {

// A Spanish explanation when `version` cannot be offered; nothing when it can.
std::optional<QString> unsupportedVersionMessage(TlsVersion version);

// Peer verification on, system store plus the caller's extra CA certificates.
QSslConfiguration configuration(const Settings &settings);

} // namespace Smtp::Tls
