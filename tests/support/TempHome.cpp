/*
 * Redirects the home variables on construction and puts the previous values back on destruction. A
 * null QByteArray in a saved member means the variable was not set, so setOrUnset removes it
 * instead of leaving it empty. The environment is shared by the whole process, so nested objects
 * must end in reverse order of creation.
 */
#include "TempHome.h"

#include <QDir>
#include <QStandardPaths>

namespace {
void setOrUnset(const char *name, const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}
} // namespace

TempHome::TempHome()
    : m_oldHome(qgetenv("HOME"))
    , m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    , m_oldData(qgetenv("XDG_DATA_HOME"))
{
    if (!qEnvironmentVariableIsSet("HOME"))
        m_oldHome = QByteArray();
    if (!qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        m_oldConfig = QByteArray();
    if (!qEnvironmentVariableIsSet("XDG_DATA_HOME"))
        m_oldData = QByteArray();
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + "/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + "/.local/share"));
}

TempHome::~TempHome()
{
    setOrUnset("HOME", m_oldHome);
    setOrUnset("XDG_CONFIG_HOME", m_oldConfig);
    setOrUnset("XDG_DATA_HOME", m_oldData);
}

QString TempHome::documents() const
{
    // The fresh config folder has no user-dirs.dirs, so Qt falls back to its default folder under
    // HOME.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString TempHome::dataFolder() const
{
    return documents() + QStringLiteral("/Dravik/Velora/");
}
