#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The server certificate a TLS peer presents. Trusted: signed by the peer's test CA for
// localhost and 127.0.0.1; WrongHost: signed by it for another name; SelfSigned: by nobody.
enum class PeerCertificate { Trusted, WrongHost, SelfSigned };
// The peers' --cert argument for it.
QString peerCertificateArgument(PeerCertificate certificate);

// One test server script of tests/peers, running for the life of the object. The script
// prints one JSON line when it is ready and stops when its standard input closes.
class PeerProcess
{
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // Runs tests/peers/`script` with `arguments` and waits for its ready line; an empty
    // object when it did not get ready (errorString() says why).
    QJsonObject start(const QString &script, const QStringList &arguments);
    QString errorString() const { return m_error; }

    // tests/peers in the source tree.
    static QString peersDir();
    // The system interpreter, which has the Debian packages the peers import.
    static QString python();
    // Generous: peers make their certificates with openssl before they listen.
    static constexpr int kStartMs = 60'000;

private:
    QProcess m_process;
    QString m_error;
};
