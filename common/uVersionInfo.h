#pragma once

#include <QString>
#include <QtGlobal>

struct TFileVersion
{
    quint16 Major = 0;
    quint16 Minor = 0;
    quint16 Release = 0;
    quint16 Build = 0;

    friend bool operator==(const TFileVersion &, const TFileVersion &) = default;
};

// The file version a deliverable carries (see velora_stamp_version), read from the file itself.
class TDravikFileVersion
{
public:
    TDravikFileVersion();
    // Reads at once; throws EOSError like Actualizar().
    explicit TDravikFileVersion(const QString &fileName);

    QString FileName() const { return m_fileName; }
    // Reads the new file at once; throws EOSError like Actualizar().
    void setFileName(const QString &fileName);

    TFileVersion FileVersion() const { return m_version; }

    QString Prefijo() const { return m_prefijo; }
    void setPrefijo(const QString &prefijo) { m_prefijo = prefijo; }

    // Prefix followed by "major.minor.release.build".
    QString Version() const;

    // Reads the version again. Throws EOSError when the file is missing, unreadable or carries
    // no version; the version read before is kept then.
    void Actualizar();

private:
    QString m_fileName;
    QString m_prefijo;
    TFileVersion m_version;
};
