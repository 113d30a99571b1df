/*
 * Supplies the shared trust file list and the Spanish sentences that explain TLS failures.
 * Certificate errors are first reduced to short causes, which are then joined into one sentence;
 * the other messages only insert a name into fixed text.
 */
#include "TlsPolicy.h"

namespace TlsPolicy {

namespace {

// Returns a fragment without capital or full stop, since the caller places it inside a sentence.
// Errors that mean the same to a reader share one text.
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
    // Qt's own description stands in here, so this part of the sentence may be in another
    // language.
    default:
        return error.errorString();
    }
}

} // namespace

// An unset variable and an empty one are treated alike: no extra file.
QStringList extraTrustFiles()
{
    const QString trustFile = qEnvironmentVariable("SSL_CERT_FILE");
    return trustFile.isEmpty() ? QStringList() : QStringList{trustFile};
}

QString outdatedVersionMessage(const QString &versionName)
{
    return QStringLiteral("La versión de seguridad %1 ya no es compatible; elija TLS 1.2 o superior.")
        .arg(versionName);
}

QString serverVersionTooOldMessage(const QString &host)
{
    return QStringLiteral("El servidor %1 solo ofrece versiones de seguridad anteriores a TLS 1.2, "
                          "que ya no son compatibles.").arg(host);
}

// The errors should hold at least one entry, or the sentence ends without a cause. Causes keep the
// order in which they were reported.
QString verificationFailureMessage(const QList<QSslError> &errors, const QString &host)
{
    QStringList causes;
    for (const QSslError &error : errors) {
        const QString text = cause(error, host);
        // One untrusted chain often raises several errors. UnableToGetLocalIssuerCertificate
        // followed by UnableToVerifyFirstCertificate yields the same text twice, and it is listed
        // once.
        if (!causes.contains(text))
            causes << text;
    }
    // The two-argument arg() fills both places in one pass, so a percent sign in the host name is
    // not taken for a placeholder.
    return QStringLiteral("No se pudo verificar el certificado del servidor %1: %2.")
        .arg(host, causes.join(QStringLiteral("; ")));
}

} // namespace TlsPolicy
