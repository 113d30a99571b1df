/*
 * Turns the TLS part of the client's settings into what a Qt socket needs. One function tells
 * whether the requested version can be used at all, the other builds the configuration with
 * protocol, verification and trusted roots. Neither keeps any state.
 */
#include "SmtpTls.h"

#include "tls/TlsPolicy.h"

#include <QSslSocket>

namespace Smtp::Tls {

namespace {

// SecureProtocols and Any stand for ranges, not one version, so they have no name here and give an
// empty string.
QString versionName(TlsVersion version)
{
    switch (version) {
    case TlsVersion::SslV2: return QStringLiteral("SSL 2");
    case TlsVersion::SslV3: return QStringLiteral("SSL 3");
    case TlsVersion::TlsV1_0: return QStringLiteral("TLS 1.0");
    case TlsVersion::TlsV1_1: return QStringLiteral("TLS 1.1");
    case TlsVersion::TlsV1_2: return QStringLiteral("TLS 1.2");
    case TlsVersion::TlsV1_3: return QStringLiteral("TLS 1.3");
    case TlsVersion::SecureProtocols:
    case TlsVersion::Any: break;
    }
    return QString();
}

// TLS 1.2 and 1.3 each select exactly that version. The outdated ones fall to the default, so a
// configuration built from them still asks for SecureProtocols.
QSsl::SslProtocol protocolFor(TlsVersion version)
{
    switch (version) {
    case TlsVersion::Any: return QSsl::AnyProtocol;
    case TlsVersion::TlsV1_2: return QSsl::TlsV1_2;
    case TlsVersion::TlsV1_3: return QSsl::TlsV1_3;
    default: return QSsl::SecureProtocols;
    }
}

} // namespace

std::optional<QString> unsupportedVersionMessage(TlsVersion version)
{
    switch (version) {
    case TlsVersion::SslV2:
    case TlsVersion::SslV3:
    case TlsVersion::TlsV1_0:
    case TlsVersion::TlsV1_1:
        return TlsPolicy::outdatedVersionMessage(versionName(version));
    default:
        return std::nullopt;
    }
}

QSslConfiguration configuration(const Settings &settings)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(protocolFor(settings.tlsVersion));
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // An explicit list turns off Qt's on-demand loading of the system roots, so they go in too.
    // SSL_CERT_FILE, OpenSSL's own variable for a trust file, is honoured as OpenSSL would.
    QList<QSslCertificate> roots = QSslConfiguration::systemCaCertificates();
    // fromPath gives an empty list when nothing matches the path, so a missing trust file adds no
    // roots.
    for (const QString &trustFile : TlsPolicy::extraTrustFiles())
        roots += QSslCertificate::fromPath(trustFile, QSsl::Pem);
    // The call replaces the configuration's list, so all three sources must be joined first.
    config.setCaCertificates(roots + settings.extraCaCertificates);
    return config;
}

} // namespace Smtp::Tls
