#pragma once

#include "db/Values.h"
#include "ini/IniFile.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// The three small files that steer an update, all in the program folder: "renup.dat" (base
// address of the update server), the update list "reneva.ini" (sections Update, Bin, EXE) and
// "version.dat" (version and date of the last applied update).
class TDravikUpdater : public QObject
{
    Q_OBJECT

public:
    // `carpeta`: the program folder, with or without a trailing '/'. Reads no file.
    explicit TDravikUpdater(const QString &carpeta, QObject *parent = nullptr);
    TDravikUpdater();

    QString Carpeta() const { return m_carpeta; }

    // Reads the list again: version and date, then the keys of section Bin in file order.
    void Refresh();
    // Version and date of the list (section Update).
    void CargarVersionINI();
    // Reads the list from another file (an update run checks the new list before it replaces
    // the installed one); an empty text goes back to the program folder's list.
    void setListaActualizacion(const QString &archivo);

    // Archive that carries the file of key `AIndex` of section Bin (the key itself when the
    // value is empty). Throws std::out_of_range outside 0 .. TotalBins() - 1.
    QString Bin(int AIndex) const;
    const IniFile &iniUpdate() const { return *m_iniUpdate; }
    // Section EXE, key Main.
    QString Ejecutable() const;
    QString VersionFile() const { return m_versionFile; }
    // "renup.dat" read anew at every call, trimmed. Throws EOSError when it cannot be read.
    QString DireccionActualizacion() const;
    QStringList Bins() const { return m_bins; }
    int TotalBins() const { return static_cast<int>(m_bins.size()); }

    // Line 2 of "version.dat" in the user's short date form with a four-digit year; the
    // minimum date when the file is missing or the text is no date. Throws std::out_of_range
    // when the file has fewer than two lines.
    QDate FechaUltimaActualizacion() const;
    void setFechaUltimaActualizacion(const QDate &fecha);
    // Line 1 of "version.dat"; "0" when the file is missing. Throws std::out_of_range for an
    // empty file.
    QString VersionUltimaActualizacion() const;
    void setVersionUltimaActualizacion(const QString &version);

    QDate FechaINI() const { return m_fechaINI; }
    QString VersionINI() const { return m_versionINI; }

    // Fetches the list again (signed, like every download) and tells whether its version,
    // read as a number without its dots, is above the installed one.
    bool ExisteActualizacion();
    // Starts renup and ends this program.
    void AbrirReneva();

    // 1 January of year 100: "never".
    static QDate FechaMinima();
    // The date a text that is no date stands for: 30 December 1899.
    static QDate FechaCero();
    // The user's short date form, with the year always in four digits.
    static QString FormatoFecha();

private:
    // The lines of "version.dat" and the form they were read in, to be written back in it.
    struct ArchivoVersion
    {
        QStringList lineas;
        Db::Values::TextEncoding codificacion = Db::Values::TextEncoding::Windows1252;
    };

    QString rutaVersion() const;
    ArchivoVersion leerVersion() const;
    void escribirVersion(const ArchivoVersion &version) const;

    QString m_carpeta;
    std::unique_ptr<IniFile> m_iniUpdate;
    QStringList m_bins;
    QString m_versionFile;
    QString m_versionINI;
    QDate m_fechaINI;
};
