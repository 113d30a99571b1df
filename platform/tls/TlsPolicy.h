#pragma once

#include <QList>
#include <QSslError>
#include <QString>
#include <QStringList>

// What every TLS client of the program shares: which extra trust files count besides
// the system store, and how version and certificate failures are told to a person.
namespace TlsPolicy {

// PEM files trusted besides the system store: SSL_CERT_FILE, OpenSSL's own variable,
// honoured as OpenSSL would.
QStringList extraTrustFiles();

// The protocol asked for is older than TLS 1.2, e.g. "SSL 3".
QString outdatedVersionMessage(const QString &versionName);
// The server offers nothing newer than TLS 1.1.
QString serverVersionTooOldMessage(const QString &host);
// One readable sentence naming the causes, e.g. a host name mismatch.
QString verificationFailureMessage(const QList<QSslError> &errors, const QString &host);

} // namespace TlsPolicy
