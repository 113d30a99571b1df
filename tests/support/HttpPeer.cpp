/*
 * Starts http_peer.py on a temporary folder and builds URLs from the ports in its ready line. The
 * constructor stores the ports last, after its checks, so any failure leaves both at 0 and
 * isReady() false. The folder is declared before the process, so the peer stops before its files
 * are deleted.
 */
#include "HttpPeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A missing, non-numeric or out-of-range port gives 0, which the constructor rejects: 70000
// becomes 0 instead of wrapping to 4464.
quint16 portOf(const QJsonObject &ready, const char *key)
{
    const int port = ready.value(QLatin1String(key)).toInt();
    return port > 0 && port <= 65535 ? quint16(port) : 0;
}

} // namespace

HttpPeer::HttpPeer()
    : HttpPeer(Options())
{
}

HttpPeer::HttpPeer(const Options &options)
{
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary folder to serve: %1").arg(m_root.errorString());
        return;
    }
    QStringList arguments{QStringLiteral("--root"), m_root.path(),
                          QStringLiteral("--cert"), peerCertificateArgument(options.certificate)};
    if (options.oldTlsOnly)
        arguments << QStringLiteral("--old-tls");
    const QJsonObject ready = m_peer.start(QStringLiteral("http_peer.py"), arguments);
    if (ready.isEmpty()) {
        m_error = m_peer.errorString();
        return;
    }
    m_caFile = ready.value(QStringLiteral("ca")).toString();
    const quint16 http = portOf(ready, "http");
    const quint16 https = portOf(ready, "https");
    // The CA file must exist already, as tests hand its path to their clients.
    if (!http || !https || !QFileInfo::exists(m_caFile)) {
        m_error = QStringLiteral("the HTTP peer's ready line is not usable");
        return;
    }
    m_httpPort = http;
    m_httpsPort = https;
}

QString HttpPeer::httpUrl(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_httpPort).arg(path);
}

QString HttpPeer::httpsUrl(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_httpsPort).arg(path);
}

QString HttpPeer::addFile(const QString &relativePath, const QByteArray &content) const
{
    // A failed write only warns; the path is returned all the same.
    const QString path = QDir(m_root.path()).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qWarning("HttpPeer: cannot write %s", qPrintable(path));
    return path;
}
