#include "uVersionInfo.h"

#include "uExcepciones.h"

#include "fileversion/ElfVersion.h"

TDravikFileVersion::TDravikFileVersion() = default;

TDravikFileVersion::TDravikFileVersion(const QString &fileName)
{
    setFileName(fileName);
}

void TDravikFileVersion::setFileName(const QString &fileName)
{
    m_fileName = fileName;
    Actualizar();
}

QString TDravikFileVersion::Version() const
{
    return m_prefijo + QStringLiteral("%1.%2.%3.%4")
                           .arg(m_version.Major)
                           .arg(m_version.Minor)
                           .arg(m_version.Release)
                           .arg(m_version.Build);
}

void TDravikFileVersion::Actualizar()
{
    const FileVersionResult leido = FileVersionReader::read(m_fileName);
    if (!leido.ok())
        throw EOSError(leido.error(), leido.errorString());
    const auto &p = leido.numbers().parts;
    m_version = TFileVersion{p[0], p[1], p[2], p[3]};
}
