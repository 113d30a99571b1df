/*
 * Reads and writes the small files that steer an update and tells whether a newer version is
 * offered. The list is reached through m_iniUpdate; its version, date and Bin keys are copied into
 * fields, so Refresh must run before Bin or TotalBins mean anything. The version file is not
 * cached: getters read it anew, and setters read it whole, change one line and write it back.
 * ExisteActualizacion joins both sides, installing a freshly downloaded list and comparing its
 * version with the recorded one.
 */
#include "uUpdater.h"

#include "uArranque.h"
#include "uDescargas.h"
#include "uNombres.h"

#include "OsError.h"
#include "db/Values.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <stdexcept>

namespace {

// Blanks and control characters off both ends, as the address file may carry them.
QString recortar(QString texto)
{
    // Works on code units up to 0x20, so tabs, line ends and NULs go while wider Unicode spaces
    // stay. A text of blanks only ends with both indexes equal and gives an empty result.
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto.at(inicio).unicode() <= 0x20)
        ++inicio;
    while (fin > inicio && texto.at(fin - 1).unicode() <= 0x20)
        --fin;
    return texto.mid(inicio, fin - inicio);
}

QString linea(const QStringList &lineas, int indice)
{
    // QList::at does not report a bad index in release builds; this check turns a short file or a
    // stale index into an exception callers can catch.
    if (indice < 0 || indice >= lineas.size())
        throw std::out_of_range(QStringLiteral("Índice de lista fuera de los límites (%1)").arg(indice).toStdString());
    return lineas.at(indice);
}

} // namespace

TDravikUpdater::TDravikUpdater(const QString &carpeta, QObject *parent)
    : QObject(parent)
    , m_carpeta(QDir::cleanPath(carpeta) + u'/')
    , m_iniUpdate(std::make_unique<IniFile>(m_carpeta + Nombres::Lista))
    , m_versionFile(Nombres::Version)
{
}

TDravikUpdater::TDravikUpdater()
    : TDravikUpdater(Nombres::CarpetaPrograma())
{
}

QDate TDravikUpdater::FechaMinima()
{
    return QDate(100, 1, 1);
}

QDate TDravikUpdater::FechaCero()
{
    return QDate(1899, 12, 30);
}

QString TDravikUpdater::FormatoFecha()
{
    QString formato = QLocale().dateFormat(QLocale::ShortFormat);
    // "dd/MM/yy" becomes "dd/MM/yyyy"; without the test, a "yyyy" already there would double to
    // eight letters.
    if (!formato.contains(QLatin1String("yyyy")))
        formato.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return formato;
}

void TDravikUpdater::setListaActualizacion(const QString &archivo)
{
    // Only the source changes: m_bins, m_versionINI and m_fechaINI keep the former list's values
    // until Refresh.
    m_iniUpdate = std::make_unique<IniFile>(archivo.isEmpty() ? m_carpeta + Nombres::Lista : archivo);
}

void TDravikUpdater::Refresh()
{
    m_bins.clear();
    CargarVersionINI();
    m_bins = m_iniUpdate->keys(QStringLiteral("Bin"));
}

void TDravikUpdater::CargarVersionINI()
{
    // A missing date leaves the minimum date, an unreadable one gives FechaCero, so the two cases
    // stay distinguishable. The form is fixed day first, independent of the user's locale.
    m_fechaINI = FechaMinima();
    m_versionINI.clear();
    const QString fecha = m_iniUpdate->readString(QStringLiteral("Update"), QStringLiteral("Fecha"));
    if (!fecha.isEmpty()) {
        const QDate leida = QDate::fromString(fecha.trimmed(), QStringLiteral("d/M/yyyy"));
        m_fechaINI = leida.isValid() ? leida : FechaCero();
    }
    m_versionINI = m_iniUpdate->readString(QStringLiteral("Update"), QStringLiteral("Version"));
}

QString TDravikUpdater::Bin(int AIndex) const
{
    const QString clave = linea(m_bins, AIndex);
    const QString archivo = m_iniUpdate->readString(QStringLiteral("Bin"), clave);
    return archivo.isEmpty() ? clave : archivo;
}

QString TDravikUpdater::Ejecutable() const
{
    return m_iniUpdate->readString(QStringLiteral("EXE"), QStringLiteral("Main"));
}

QString TDravikUpdater::DireccionActualizacion() const
{
    const QString ruta = m_carpeta + Nombres::Direccion;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw EOSError::fromErrno(archivo.exists() ? EACCES : ENOENT, ruta);
    return recortar(Db::Values::decodeTextFile(archivo.readAll()));
}

QString TDravikUpdater::rutaVersion() const
{
    return m_carpeta + m_versionFile;
}

TDravikUpdater::ArchivoVersion TDravikUpdater::leerVersion() const
{
    QFile archivo(rutaVersion());
    // A missing file gives no lines and the default encoding, which the setters then use to create
    // it.
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    auto [texto, codificacion] = Db::Values::decodeTextFileEncoding(archivo.readAll());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Drops just the final line end: "a\r\nb\r\n" gives two lines, not a third empty one.
    // Splitting an empty text would give one empty line, hence the separate case below.
    if (texto.endsWith(u'\n'))
        texto.chop(1);
    return {texto.isEmpty() ? QStringList() : texto.split(u'\n'), codificacion};
}

void TDravikUpdater::escribirVersion(const ArchivoVersion &version) const
{
    // The product's program reads the file too: it keeps the form it had, a new one is in the
    // desktop's code page. Letters that code page lacks go out as UTF-8 with its mark, which
    // both readers take, rather than be lost.
    const QString texto = version.lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    std::optional<QByteArray> bytes = Db::Values::encodeTextFile(texto, version.codificacion);
    if (!bytes)
        bytes = Db::Values::encodeTextFile(texto, Db::Values::TextEncoding::Utf8Bom);
    // The new content goes to a temporary file that replaces the old one on commit, so a failed
    // write leaves the previous file whole. Errors from write surface in commit.
    QSaveFile archivo(rutaVersion());
    if (!archivo.open(QIODevice::WriteOnly))
        throw EOSError::fromErrno(EACCES, rutaVersion());
    archivo.write(*bytes);
    if (!archivo.commit())
        throw EOSError(EIO, QStringLiteral("No se pudo escribir %1: %2").arg(rutaVersion(), archivo.errorString()));
}

QString TDravikUpdater::VersionUltimaActualizacion() const
{
    // Without this test a missing file would reach linea as an empty list and throw.
    if (!QFile::exists(rutaVersion()))
        return QStringLiteral("0");
    return linea(leerVersion().lineas, 0);
}

void TDravikUpdater::setVersionUltimaActualizacion(const QString &version)
{
    ArchivoVersion archivo = leerVersion();
    if (archivo.lineas.isEmpty())
        archivo.lineas << version;
    else
        archivo.lineas[0] = version;
    escribirVersion(archivo);
}

QDate TDravikUpdater::FechaUltimaActualizacion() const
{
    if (!QFile::exists(rutaVersion()))
        return FechaMinima();
    // Must use the same locale and format as setFechaUltimaActualizacion writes with.
    const QDate fecha = QLocale().toDate(linea(leerVersion().lineas, 1), FormatoFecha());
    return fecha.isValid() ? fecha : FechaMinima();
}

void TDravikUpdater::setFechaUltimaActualizacion(const QDate &fecha)
{
    ArchivoVersion archivo = leerVersion();
    QStringList &lineas = archivo.lineas;
    // Fills the lines before the date: a missing file becomes "0", "Fecha", and the second is
    // overwritten at once.
    if (lineas.isEmpty())
        lineas << QStringLiteral("0");
    if (lineas.size() == 1)
        lineas << QStringLiteral("Fecha");
    lineas[1] = QLocale().toString(fecha, FormatoFecha());
    escribirVersion(archivo);
}

bool TDravikUpdater::ExisteActualizacion()
{
    // The list is put in place only once its signature has verified.
    QTemporaryDir preparacion(m_carpeta + QStringLiteral(".lista-XXXXXX"));
    // The folder lies inside the program folder, which keeps the later rename on one file system,
    // and it is removed on every way out, exceptions included.
    if (!preparacion.isValid())
        throw EOSError::fromErrno(EACCES, m_carpeta);
    const QString nueva = QDir(preparacion.path()).filePath(Nombres::Lista);
    TDescargador descargador(m_carpeta + Nombres::Confianza);
    // Address and file name are joined as they are, so the address must end in its separator. An
    // exception here leaves the installed list untouched.
    descargador.BajarFirmado(DireccionActualizacion() + Nombres::Lista, nueva);
    // QFile::rename does not overwrite, so the old list must go first; a failed removal shows as a
    // failed rename.
    QFile::remove(m_carpeta + Nombres::Lista);
    if (!QFile::rename(nueva, m_carpeta + Nombres::Lista))
        throw EOSError::fromErrno(EACCES, m_carpeta + Nombres::Lista);
    CargarVersionINI();

    // For example "2.0.15" becomes 2015 and is above "2.0.14", 2014.
    const auto numero = [](QString version, bool *ok) { return version.remove(u'.').toULongLong(ok); };
    bool okLista = false;
    bool okLocal = false;
    const quint64 enLista = numero(m_versionINI, &okLista);
    // An empty or non-numeric version in the list means no update, decided before the version file
    // is read.
    if (!okLista)
        return false;
    const quint64 local = numero(VersionUltimaActualizacion(), &okLocal);
    return okLocal && enLista > local;
}

void TDravikUpdater::AbrirReneva()
{
    // Launch comes first, so an exception from it would leave this program running; quit only asks
    // the event loop to end.
    AbrirRenup(m_carpeta);
    QCoreApplication::quit();
}
