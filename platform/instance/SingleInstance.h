#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One running instance per user and program name. The first instance holds a lock file and
// listens on a local socket; a later one finds the lock taken, asks the first to come to the
// front, and is told to quit. Files live in the user's runtime folder.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        First,   // this process is the first instance and now listens for later ones
        Running, // another instance runs and has been asked to come to the front
        Failed   // neither: the lock cannot be taken nor the running instance reached
    };
    Claim tryClaim();
    // tryClaim() == Claim::First.
    bool claim() { return tryClaim() == Claim::First; }
    // Why the last tryClaim failed, in Spanish.
    QString errorString() const { return m_error; }

    QString socketPath() const;

signals:
    void activationRequested();

private:
    bool listen();
    bool notifyRunning() const;

    QString m_name;
    QString m_folder;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    QString m_error;
};
