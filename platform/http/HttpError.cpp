/*
 * Turns failures into a kind, a Spanish message for the user and, where one exists, a technical
 * detail, all stored in the caller's result. libcurl failures go through one long switch, which
 * combines the return code with the context the transfer collected, because codes such as a
 * timeout or a write error cover several causes. Certificate problems are first translated to Qt's
 * error values, so that they can use the shared TLS wording. The other functions report what the
 * client itself finds wrong, such as a refused redirect.
 */
#include "HttpError.h"

#include "tls/TlsPolicy.h"

#include <openssl/x509_vfy.h>

#include <QSslError>

namespace Http {

QString Result::text() const
{
    return detail.isEmpty() ? message : QStringLiteral("%1 [%2]").arg(message, detail);
}

namespace Errors {

namespace {

using E = Result::Error;

// Replaces all three fields, so a detail from an earlier failure cannot remain; status, address
// and byte count are left as they were.
void fail(Result &result, E error, const QString &message, const QString &detail = QString())
{
    result.error = error;
    result.message = message;
    result.detail = detail;
}

// OpenSSL's verification codes in the terms the shared TLS texts speak.
QSslError::SslError sslErrorFor(long verifyResult, const QString &curlText)
{
    // The first two cases say nothing of the cause, so libcurl's text is searched: one that speaks
    // of the target host name gives HostNameMismatch, anything else stays unspecified.
    switch (verifyResult) {
    case X509_V_OK:
    case X509_V_ERR_UNSPECIFIED:
        // libcurl checks the host name itself, after a chain that verified.
        return curlText.contains(QLatin1String("host name"), Qt::CaseInsensitive)
            ? QSslError::HostNameMismatch : QSslError::UnspecifiedError;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return QSslError::HostNameMismatch;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT: return QSslError::SelfSignedCertificate;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN: return QSslError::SelfSignedCertificateInChain;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT: return QSslError::UnableToGetIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY: return QSslError::UnableToGetLocalIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE: return QSslError::UnableToVerifyFirstCertificate;
    case X509_V_ERR_CERT_NOT_YET_VALID: return QSslError::CertificateNotYetValid;
    case X509_V_ERR_CERT_HAS_EXPIRED: return QSslError::CertificateExpired;
    case X509_V_ERR_CERT_REVOKED: return QSslError::CertificateRevoked;
    case X509_V_ERR_INVALID_PURPOSE: return QSslError::InvalidPurpose;
    case X509_V_ERR_CERT_UNTRUSTED: return QSslError::CertificateUntrusted;
    case X509_V_ERR_CERT_REJECTED: return QSslError::CertificateRejected;
    default: return QSslError::UnspecifiedError;
    }
}

// OpenSSL's words when the server and we share no protocol version.
bool isVersionMismatch(const QString &curlText)
{
    return curlText.contains(QLatin1String("protocol version"), Qt::CaseInsensitive)
        || curlText.contains(QLatin1String("unsupported protocol"), Qt::CaseInsensitive);
}

// 2048 becomes 2 KB and 1500 stays 1500 bytes, so the stated limit is never rounded.
QString rateText(int bytesPerSecond)
{
    return bytesPerSecond % 1024 == 0 ? QStringLiteral("%1 KB").arg(bytesPerSecond / 1024)
                                      : QStringLiteral("%1 bytes").arg(bytesPerSecond);
}

} // namespace

void fromCurl(CURLcode code, const QString &curlText, const Context &c, Result &result)
{
    // libcurl's own text for this transfer says more than the general words for the code, which
    // serve when it left none.
    const QString detail = curlText.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : curlText;
    switch (code) {
    case CURLE_OK:
        return;
    case CURLE_ABORTED_BY_CALLBACK:
        return fail(result, E::Cancelled, QStringLiteral("Se canceló la descarga de %1.").arg(c.url));
    // onWrite() stops libcurl for two reasons that give the same code. Only a sink failure without
    // the size flag is a file error; an announced length over the limit arrives as
    // CURLE_FILESIZE_EXCEEDED with neither flag set and so counts as too large.
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WRITE_ERROR:
        if (c.writeFailed && !c.tooLarge)
            return fileFailed(c.target, c.writeError, result);
        return fail(result, E::TooLarge,
                    QStringLiteral("La descarga de %1 supera el tamaño máximo permitido de %2 bytes.")
                        .arg(c.url).arg(c.maxBytes), detail);
    // One code covers all timeouts, so the tests go in the order of a connection: connect,
    // handshake, total time, then stall. The total wins over the stall when both fit: with a limit
    // of 60 seconds, 59.6 elapsed plus 0.5 passes 60, while 45 elapsed goes on to the stall tests.
    case CURLE_OPERATION_TIMEDOUT:
        if (!c.connected)
            return fail(result, E::Timeout,
                        QStringLiteral("Se agotó el tiempo de espera al conectar con %1.").arg(c.host), detail);
        if (c.secure && !c.handshaken)
            return fail(result, E::Timeout,
                        QStringLiteral("Se agotó el tiempo de espera al establecer la conexión segura con %1.")
                            .arg(c.host), detail);
        // Half a second of slack: libcurl checks its clock between reads.
        if (c.totalTimeoutSeconds > 0 && c.elapsedMicroseconds + 500'000 >= qint64(c.totalTimeoutSeconds) * 1'000'000)
            return fail(result, E::Timeout,
                        QStringLiteral("La descarga de %1 no terminó en %2 segundos.").arg(c.url).arg(c.totalTimeoutSeconds),
                        detail);
        // Bytes that came within the window mean slow rather than silent. At a limit of 1 byte per
        // second the rate says nothing useful, so the next message is used.
        if (c.bytesInWindow && c.minBytesPerSecond > 1)
            return fail(result, E::Stalled,
                        QStringLiteral("La descarga desde el servidor %1 es demasiado lenta: recibió menos de %2 "
                                       "por segundo durante %3 segundos.")
                            .arg(c.host, rateText(c.minBytesPerSecond)).arg(c.stallTimeoutSeconds), detail);
        return fail(result, E::Stalled,
                    QStringLiteral("El servidor %1 dejó de enviar datos durante %2 segundos.")
                        .arg(c.host).arg(c.stallTimeoutSeconds), detail);
    case CURLE_COULDNT_RESOLVE_HOST:
        return fail(result, E::Connection, QStringLiteral("No se encontró el servidor %1.").arg(c.host), detail);
    case CURLE_COULDNT_CONNECT:
        return fail(result, E::Connection, QStringLiteral("No se pudo conectar con el servidor %1.").arg(c.host), detail);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return fail(result, E::Connection,
                    QStringLiteral("La conexión con el servidor %1 se interrumpió antes de terminar la descarga.")
                        .arg(c.host), detail);
    case CURLE_PEER_FAILED_VERIFICATION: {
        const QSslError::SslError error = sslErrorFor(c.verifyResult, detail);
        const QString message = error == QSslError::UnspecifiedError
            ? QStringLiteral("No se pudo verificar el certificado del servidor %1.").arg(c.host)
            : TlsPolicy::verificationFailureMessage({QSslError(error)}, c.host);
        return fail(result, E::Certificate, message, detail);
    }
    // Also what the client's onSslContext() returns when an extra trust file cannot be loaded.
    case CURLE_SSL_CACERT_BADFILE:
        return fail(result, E::Certificate, QStringLiteral("No se pudieron leer los certificados de confianza."), detail);
    case CURLE_SSL_CONNECT_ERROR:
        if (isVersionMismatch(detail))
            return fail(result, E::Tls, TlsPolicy::serverVersionTooOldMessage(c.host), detail);
        return fail(result, E::Tls,
                    QStringLiteral("No se pudo establecer la conexión segura con %1.").arg(c.host), detail);
    case CURLE_BAD_CONTENT_ENCODING:
        return fail(result, E::Other,
                    QStringLiteral("El servidor %1 envió datos comprimidos que no se pudieron descomprimir.")
                        .arg(c.host), detail);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        invalidAddress(c.url, result);
        // Set after the call, because invalidAddress() clears the detail.
        result.detail = detail;
        return;
    default:
        return fail(result, E::Other, QStringLiteral("No se pudo descargar %1.").arg(c.url), detail);
    }
}

void invalidAddress(const QString &url, Result &result)
{
    fail(result, E::InvalidRequest,
         QStringLiteral("La dirección «%1» no es válida; debe empezar con http:// o https://.").arg(url));
}

void invalidHeader(const QByteArray &name, Result &result)
{
    fail(result, E::InvalidRequest,
         QStringLiteral("El encabezado «%1» de la petición no es válido.").arg(QString::fromLatin1(name)));
}

// Used when maxRedirects is 0 or less; location is the absolute address libcurl worked out.
void redirectNotFollowed(const QString &url, int status, const QString &location, Result &result)
{
    fail(result, E::Redirect,
         QStringLiteral("El servidor redirigió %1 a %2 (HTTP %3) y esta descarga no sigue redirecciones.")
             .arg(url, location).arg(status));
}

// The address is the one first asked for, not the last hop. With a limit of 5, the sixth redirect
// brings this up.
void tooManyRedirects(const QString &url, int maxRedirects, Result &result)
{
    fail(result, E::Redirect,
         QStringLiteral("La descarga de %1 pasó por más de %2 redirecciones.").arg(url).arg(maxRedirects));
}

void insecureRedirect(const QString &from, const QString &to, Result &result)
{
    // Both addresses go in with one arg() call, so a percent escape in the first is not taken for
    // the marker of the second.
    fail(result, E::Redirect,
         QStringLiteral("Se rechazó la redirección de %1 a %2: una conexión segura no puede continuar "
                        "en una que no lo es.").arg(from, to));
}

void unsupportedRedirect(const QString &to, Result &result)
{
    fail(result, E::Redirect,
         QStringLiteral("Se rechazó la redirección a %1: solo se siguen direcciones http y https.").arg(to));
}

void badStatus(const QString &url, int status, const QString &reason, Result &result)
{
    // 404 with the words Not Found gives HTTP 404 Not Found; without words, as in HTTP/2, just
    // HTTP 404.
    const QString answer = reason.isEmpty() ? QString::number(status)
                                            : QStringLiteral("%1 %2").arg(status).arg(reason);
    fail(result, E::HttpStatus,
         QStringLiteral("El servidor respondió HTTP %1 al pedir %2.").arg(answer, url));
}

void fileFailed(const QString &path, const QString &why, Result &result)
{
    // The path is empty for a body kept in memory, which has no file to name.
    fail(result, E::File,
         path.isEmpty() ? QStringLiteral("No se pudo escribir el archivo descargado: %1.").arg(why)
                        : QStringLiteral("No se pudo escribir el archivo %1: %2.").arg(path, why));
}

// Written to the result of the refused call; the running one keeps its own.
void busy(Result &result)
{
    fail(result, E::Busy, QStringLiteral("Ya hay una descarga en curso."));
}

} // namespace Errors

} // namespace Http
