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

    // True when this process is the first instance (and now listens for later ones).
    // False when another instance runs; that instance has been asked to activate.
    bool claim();

    QString socketPath() const;

signals:
    void activationRequested();

private:
    void listen();
    bool notifyRunning() const;

    QString m_name;
    QString m_folder;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
