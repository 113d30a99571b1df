/*
 * Holds the report lines in memory and signals each change once it is made. Saving joins the lines
 * into one text and reports failure by exception.
 */
#include "uLogEnvio.h"

#include "OsError.h"

#include <QSaveFile>
#include <QThread>

#include <cerrno>

TLogEnvio::TLogEnvio(QObject *parent)
    : QObject(parent)
{
}

void TLogEnvio::Agregar(const QString &linea)
{
    Q_ASSERT_X(thread() == QThread::currentThread(), "TLogEnvio::Agregar", "lines arrive through the main thread");
    FLineas.append(linea);
    emit LineaAgregada(linea);
}

void TLogEnvio::Limpiar()
{
    FLineas.clear();
    emit Limpiado();
}

void TLogEnvio::Guardar(const QString &archivo) const
{
    GuardarLineas(FLineas, archivo);
}

void TLogEnvio::GuardarLineas(const QStringList &lineas, const QString &archivo)
{
    QByteArray texto;
    for (const QString &linea : lineas)
        texto += linea.toUtf8() + '\n';

    // Renamed into place once complete, so a failed write never replaces an older report.
    QSaveFile file(archivo);
    // A permissions error becomes EACCES, anything else EIO.
    const auto fallar = [&file, &archivo] {
        throw EOSError::fromErrno(file.error() == QFileDevice::PermissionsError ? EACCES : EIO, archivo);
    };
    if (!file.open(QIODevice::WriteOnly))
        fallar();
    // A short write counts as failure too; without a successful commit() the temporary file is
    // dropped and the old one stays.
    if (file.write(texto) != texto.size() || !file.commit())
        fallar();
}
