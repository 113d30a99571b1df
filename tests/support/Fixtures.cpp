/*
 * Helpers that prepare files, databases and ports for tests. Those that write create the parent
 * folders first and report a file they can't open by throwing std::runtime_error.
 */
#include "Fixtures.h"

#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include <stdexcept>

namespace Fixtures {

QString fixturePath(const QString &name)
{
    QString root = qEnvironmentVariable("VELORA_SOURCE_DIR");
    if (root.isEmpty())
        root = QStringLiteral(VELORA_SOURCE_DIR_FALLBACK);
    return root + QStringLiteral("/tests/fixtures/") + name;
}

// The schema is opened before anything is created, so a missing maindb.sql leaves no database
// behind.
void createMainDatabase(const QString &path, const QByteArray &key)
{
    QFile schema(fixturePath(QStringLiteral("maindb.sql")));
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("maindb.sql missing");
    QDir().mkpath(QFileInfo(path).absolutePath());
    Db::Connection db;
    db.open(path, Db::Connection::OpenMode::Create, key);
    db.exec(QString::fromUtf8(schema.readAll()));
    db.exec(QStringLiteral("insert into Opciones values ('Empresa de Prueba', 0, 0, 0, 0, 0, 0, 0, 0, 0, '', 0)"));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write fixture file");
}

quint16 closedPort()
{
    // The system picks the port; the server closes on return, after its number was read.
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
}

} // namespace Fixtures
