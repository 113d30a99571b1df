#include "SmtpTls.h"

#include <QSslSocket>
#include <QStringList>

namespace Smtp::Tls {

namespace {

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

QSsl::SslProtocol protocolFor(TlsVersion version)
{
    switch (version) {
    case TlsVersion::Any: return QSsl::AnyProtocol;
    case TlsVersion::TlsV1_2: return QSsl::TlsV1_2;
    case TlsVersion::TlsV1_3: return QSsl::TlsV1_3;
    default: return QSsl::SecureProtocols;
    }
}

QString cause(const QSslError &error, const QString &host)
{
    switch (error.error()) {
    case QSslError::HostNameMismatch:
        return QStringLiteral("el certificado no corresponde al nombre %1").arg(host);
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return QStringLiteral("el certificado es autofirmado y no es de confianza");
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
        return QStringLiteral("el certificado lo emitió una autoridad que no es de confianza");
    case QSslError::CertificateExpired:
        return QStringLiteral("el certificado está caducado");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("el certificado aún no es válido");
    case QSslError::CertificateRevoked:
        return QStringLiteral("el certificado fue revocado");
    case QSslError::InvalidPurpose:
        return QStringLiteral("el certificado no sirve para un servidor");
    case QSslError::NoPeerCertificate:
        return QStringLiteral("el servidor no presentó un certificado");
    default:
        return error.errorString();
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
        return QStringLiteral("La versión de seguridad %1 ya no es compatible; elija TLS 1.2 o superior.")
            .arg(versionName(version));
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
    const QString trustFile = qEnvironmentVariable("SSL_CERT_FILE");
    if (!trustFile.isEmpty())
        roots += QSslCertificate::fromPath(trustFile, QSsl::Pem);
    config.setCaCertificates(roots + settings.extraCaCertificates);
    return config;
}

QString describeVerificationErrors(const QList<QSslError> &errors, const QString &host)
{
    QStringList causes;
    for (const QSslError &error : errors) {
        const QString text = cause(error, host);
        if (!causes.contains(text))
            causes << text;
    }
    return QStringLiteral("No se pudo verificar el certificado del servidor %1: %2.")
        .arg(host, causes.join(QStringLiteral("; ")));
}

} // namespace Smtp::Tls
