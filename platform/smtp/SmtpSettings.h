#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>

namespace Smtp {

// How the connection is secured.
enum class Security {
    None,                // plain text throughout
    ImplicitTls,         // TLS from the first byte (usually port 465)
    StartTlsRequired,    // STARTTLS after EHLO; fails when the server does not offer it
    StartTlsWhenOffered  // STARTTLS when offered, plain text otherwise
};

// TLS protocol the caller asks for. The old ones are kept so saved settings still load,
// but OpenSSL 3 cannot offer them at its default security level: connecting with them
// fails before any byte is sent, and the level is never lowered to make them work.
enum class TlsVersion {
    SecureProtocols, // TLS 1.2 or later
    Any,
    SslV2,
    SslV3,
    TlsV1_0,
    TlsV1_1,
    TlsV1_2,
    TlsV1_3
};

struct Settings
{
    QString host;
    quint16 port = 25;
    Security security = Security::None;
    TlsVersion tlsVersion = TlsVersion::SecureProtocols;
    // Trusted besides the system store. The chain and the host name are always verified.
    QList<QSslCertificate> extraCaCertificates;
    // Name given in EHLO/HELO; empty: this machine's name, or its address literal.
    QString helloName;

    std::chrono::milliseconds connectTimeout{30'000}; // TCP connect plus TLS handshake
    std::chrono::milliseconds replyTimeout{60'000};   // each reply of the server
    // Longest time without progress while the message goes out, and for the reply to it.
    std::chrono::milliseconds dataTimeout{60'000};
};

} // namespace Smtp
