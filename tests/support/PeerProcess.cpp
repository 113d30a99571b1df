/*
 * Runs a Python test server as a child process and talks to it through its standard streams.
 * start() launches the script and blocks until one line of JSON arrives on standard output; the
 * destructor closes standard input and uses stronger means step by step if the script stays alive.
 */
#include "PeerProcess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

// Milliseconds for each step of stopping; with three steps the destructor can block for about 30
// seconds.
constexpr int kStopMs = 10'000;

} // namespace

QString peerCertificateArgument(PeerCertificate certificate)
{
    switch (certificate) {
    case PeerCertificate::Trusted: return QStringLiteral("trusted");
    case PeerCertificate::WrongHost: return QStringLiteral("wrong-host");
    case PeerCertificate::SelfSigned: return QStringLiteral("self-signed");
    }
    return QString();
}

PeerProcess::~PeerProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing its standard input is the peer's cue to stop.
    m_process.closeWriteChannel();
    if (m_process.waitForFinished(kStopMs))
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(kStopMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopMs);
    }
}

QJsonObject PeerProcess::start(const QString &script, const QStringList &arguments)
{
    // Errors go straight to the test's own output, which leaves standard output to the ready line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python(), QStringList{peersDir() + u'/' + script} + arguments);
    if (!m_process.waitForStarted(kStartMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(python(), m_process.errorString());
        return QJsonObject();
    }
    // One deadline for the whole line: output arriving in pieces doesn't start the time afresh.
    const QDeadlineTimer deadline(kStartMs);
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            // The wait fails both on a timeout and when the script ends, and the process state
            // tells which it was.
            m_error = m_process.state() == QProcess::NotRunning
                ? QStringLiteral("%1 exited with code %2 (see its output above)").arg(script).arg(m_process.exitCode())
                : QStringLiteral("%1 did not get ready in time").arg(script);
            return QJsonObject();
        }
    }
    // Text that isn't a JSON object parses to an empty one, and so does "{}"; both count as no
    // ready line.
    const QJsonObject ready = QJsonDocument::fromJson(m_process.readLine()).object();
    if (ready.isEmpty())
        m_error = QStringLiteral("%1 printed no ready line").arg(script);
    return ready;
}

QString PeerProcess::peersDir()
{
    const QString source = qEnvironmentVariable("VELORA_SOURCE_DIR");
    if (!source.isEmpty())
        return source + QStringLiteral("/tests/peers");
    // Outside ctest: the source tree this was built from.
    return QStringLiteral(VELORA_SOURCE_DIR_FALLBACK "/tests/peers");
}

QString PeerProcess::python()
{
    // Debian's python3-aiosmtpd is installed for the system interpreter only.
    const QString system = QStringLiteral("/usr/bin/python3");
    if (QFileInfo(system).isExecutable())
        return system;
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}
