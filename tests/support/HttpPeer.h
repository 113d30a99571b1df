#pragma once

#include "PeerProcess.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A real HTTP and HTTPS server (tests/peers/http_peer.py) on 127.0.0.1 for the life of
// the object. Both sides serve the files of root() and the peer's test routes:
//   /redirect/N/<path>[?scheme=http|https], /gzip/<path>, /deflate/<path>,
//   /status/<code>, /stall, /trickle?bytes=N&every=MS, /large?size=N[&nolength=1],
//   /cookie/set?name=value, /headers (the request's headers as JSON).
// The HTTPS side's certificate comes from a test CA, whose PEM file is caFile().
class HttpPeer
{
public:
    using Certificate = PeerCertificate;

    struct Options
    {
        Certificate certificate = Certificate::Trusted;
        bool oldTlsOnly = false; // HTTPS offers TLS 1.0 and 1.1 only
    };

    HttpPeer();
    explicit HttpPeer(const Options &options);

    // False when the peer could not start; errorString() says why.
    bool isReady() const { return m_httpPort != 0 && m_httpsPort != 0; }
    QString errorString() const { return m_error; }

    // "http://127.0.0.1:N" and "https://127.0.0.1:N", followed by `path` ("/a.txt").
    QString httpUrl(const QString &path = QString()) const;
    QString httpsUrl(const QString &path = QString()) const;
    // The test CA as a PEM file: for Http::Client::setCaFile or SSL_CERT_FILE.
    QString caFile() const { return m_caFile; }

    // The folder served; empty at start.
    QString root() const { return m_root.path(); }
    // Puts a file under root() (sub-folders made as needed); its full path.
    QString addFile(const QString &relativePath, const QByteArray &content) const;

private:
    QTemporaryDir m_root;
    PeerProcess m_peer;
    quint16 m_httpPort = 0;
    quint16 m_httpsPort = 0;
    QString m_caFile;
    QString m_error;
};
