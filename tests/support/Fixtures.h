#pragma once

#include <QByteArray>
#include <QString>

namespace Fixtures {

// A file of the source tree's tests/fixtures folder.
QString fixturePath(const QString &name);

// Creates a main database with its tables and one Opciones row (values given or zero).
// A non-empty key makes it page-encrypted.
void createMainDatabase(const QString &path, const QByteArray &key = {});

// Writes bytes to a file, creating folders as needed.
void writeFile(const QString &path, const QByteArray &bytes);

// A loopback port where nothing listens: connecting is refused at once. 0 when none was free.
quint16 closedPort();

} // namespace Fixtures
