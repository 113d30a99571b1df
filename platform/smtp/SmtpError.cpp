/*
 * Turns failure values into plain forms a caller can log or pass on: an error kind becomes a fixed
 * name, and a Qt socket error becomes an errno value. Both are stateless switches without a
 * default label, so a compiler that checks enum switches can point out an unhandled enumerator.
 */
#include "SmtpError.h"

#include <cerrno>

namespace Smtp {

// The names are not translated. A value outside the enumerators gives an empty string.
QString Error::kindName(Kind kind)
{
    switch (kind) {
    case Kind::NoError: return QStringLiteral("NoError");
    case Kind::SettingsError: return QStringLiteral("SettingsError");
    case Kind::NotConnected: return QStringLiteral("NotConnected");
    case Kind::SocketError: return QStringLiteral("SocketError");
    case Kind::Timeout: return QStringLiteral("Timeout");
    case Kind::TlsError: return QStringLiteral("TlsError");
    case Kind::ProtocolError: return QStringLiteral("ProtocolError");
    case Kind::ReplyError: return QStringLiteral("ReplyError");
    }
    return QString();
}

// Several Qt errors share one errno, so the mapping can't be reversed: a refusing proxy and a
// refusing server both give ECONNREFUSED. The result is never 0.
int Error::errnoFor(QAbstractSocket::SocketError error)
{
    using S = QAbstractSocket;
    switch (error) {
    case S::ConnectionRefusedError:
    case S::ProxyConnectionRefusedError: return ECONNREFUSED;
    case S::RemoteHostClosedError:
    case S::ProxyConnectionClosedError: return ECONNRESET;
    case S::HostNotFoundError:
    case S::ProxyNotFoundError: return EHOSTUNREACH;
    case S::SocketAccessError:
    case S::ProxyAuthenticationRequiredError: return EACCES;
    case S::SocketResourceError: return ENOBUFS;
    case S::SocketTimeoutError:
    case S::ProxyConnectionTimeoutError: return ETIMEDOUT;
    case S::DatagramTooLargeError: return EMSGSIZE;
    case S::NetworkError: return ENETUNREACH;
    case S::AddressInUseError: return EADDRINUSE;
    case S::SocketAddressNotAvailableError: return EADDRNOTAVAIL;
    case S::UnsupportedSocketOperationError: return EOPNOTSUPP;
    case S::UnfinishedSocketOperationError: return EINPROGRESS;
    case S::TemporaryError: return EAGAIN;
    // Proxy protocol and TLS faults have no errno of their own and are grouped as protocol errors.
    case S::ProxyProtocolError:
    case S::SslHandshakeFailedError:
    case S::SslInternalError: return EPROTO;
    case S::SslInvalidUserDataError:
    case S::OperationError: return EINVAL;
    case S::UnknownSocketError: return EIO;
    }
    return EIO;
}

} // namespace Smtp
