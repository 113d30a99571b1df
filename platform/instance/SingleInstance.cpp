/*
 * Lets one process per name own a lock file and has later starts wake that owner through a local
 * socket. tryClaim takes the lock and then listens; when the lock is held elsewhere, it connects
 * to the owner's socket, sends a short message and reports Running. The owner turns that message
 * into activationRequested. Lock and socket share one folder and name, so every copy must arrive
 * at the same folder.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // The result is not checked here: a folder that cannot be created shows up in tryClaim as a
    // lock error other than LockFailedError.
    QDir().mkpath(folder);
    return folder;
}

constexpr int ConnectTimeoutMs = 2000;
constexpr QByteArrayView ActivateMessage = "activate\n";

} // namespace

// m_lock's path is built from m_folder, so m_folder must be declared before m_lock in the class.
SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_folder(runtimeFolder())
    , m_lock(m_folder + u'/' + name + QStringLiteral(".lock"))
{
    m_lock.setStaleLockTime(0); // only a dead owner makes the lock stale
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const
{
    return m_folder + u'/' + m_name + QStringLiteral(".socket");
}

SingleInstance::Claim SingleInstance::tryClaim()
{
    // A live server marks this object as the owner, so repeated calls answer First without
    // touching the lock again.
    if (m_server)
        return Claim::First;
    m_error.clear();
    // A start racing another start: retry briefly until one holds the lock or answers.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (m_lock.tryLock(0))
            return listen() ? Claim::First : Claim::Failed;
        if (m_lock.error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("No se puede crear el archivo de bloqueo \"%1\" en la carpeta de ejecución "
                                     "\"%2\": revise que exista y que sea suya y escribible.")
                          .arg(m_lock.fileName(), m_folder);
            return notifyRunning() ? Claim::Running : Claim::Failed;
        }
        if (notifyRunning())
            return Claim::Running;
        m_lock.removeStaleLockFile();
        // Twenty rounds of 100 ms give about 2 s of sleeping, plus the time spent connecting; this
        // covers an owner that holds the lock but is not listening yet.
        QThread::msleep(100);
    }
    m_error = QStringLiteral("Otra copia del programa tiene el bloqueo \"%1\" pero no responde; ciérrela e "
                             "inténtelo de nuevo.")
                  .arg(m_lock.fileName());
    return Claim::Failed;
}

bool SingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Must come after the lock is taken: without it, this could remove the socket of a running
    // owner.
    QLocalServer::removeServer(socketPath()); // left by a crashed owner; we hold the lock now
    if (!m_server->listen(socketPath())) {
        m_error = QStringLiteral("No se puede escuchar en \"%1\" para las siguientes aperturas del programa: %2")
                      .arg(socketPath(), m_server->errorString());
        // Dropping both server and lock lets a later tryClaim, here or in another process, start
        // afresh.
        m_server.reset();
        m_lock.unlock();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(ActivateMessage.data()))
                    emit activationRequested();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

// True means a connection was made, not that the message was confirmed as read.
bool SingleInstance::notifyRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    socket.write(ActivateMessage.data(), ActivateMessage.size());
    socket.waitForBytesWritten(ConnectTimeoutMs);
    // The owner disconnects after reading, so this wait keeps the socket open until then, or for 2
    // s at most.
    socket.waitForDisconnected(ConnectTimeoutMs);
    return true;
}
