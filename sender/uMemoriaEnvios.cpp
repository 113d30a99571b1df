/*
 * Keeps the outcomes of sent mails in a map in memory and in a reserve file beside the campaign,
 * and merges both on reading. A run calls Reservar first and Liberar last; a later run reads
 * Resultados and, once they are saved, calls QuitarResultados. The mutex guards the two maps,
 * while the file is used outside it. Refusal counts live in memory alone.
 */
#include "uMemoriaEnvios.h"

#include "OsError.h"
#include "files/ReservedFile.h"

#include <QDataStream>
#include <QIODevice>
#include <QMutexLocker>

#include <algorithm>
#include <optional>

namespace {

// Room for far more outcomes than a run leaves: a run stops at the first one it cannot save.
constexpr qint64 TamanoReserva = 32 * 1024;
constexpr quint32 VersionRegistro = 1;

ReservedFile reservaDe(const QString &archivo)
{
    return ReservedFile(TMemoriaEnvios::ArchivoReserva(archivo), TamanoReserva);
}

// Base64 holds no line breaks, so a record stays on one line whatever its values contain. The
// stream version and the field order must match leerRegistro.
QByteArray registro(const TMemoriaEnvios::TResultado &resultado)
{
    QByteArray bytes;
    QDataStream datos(&bytes, QIODevice::WriteOnly);
    datos.setVersion(QDataStream::Qt_6_0);
    datos << VersionRegistro << resultado.Correo << resultado.Valores << resultado.Contado << resultado.Dia;
    return bytes.toBase64();
}

std::optional<TMemoriaEnvios::TResultado> leerRegistro(const QByteArray &linea)
{
    const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(linea, QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    QDataStream datos(*bytes);
    datos.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    TMemoriaEnvios::TResultado resultado;
    datos >> version >> resultado.Correo >> resultado.Valores >> resultado.Contado >> resultado.Dia;
    // A cut-off record, another record version or an empty address yields nothing, and Resultados
    // then skips that line.
    if (datos.status() != QDataStream::Ok || version != VersionRegistro || resultado.Correo.isEmpty())
        return std::nullopt;
    return resultado;
}

// Keeps one entry per address, the latest winning and moving to the end: A, B and then a new A
// leave B, A.
void agregar(QList<TMemoriaEnvios::TResultado> &lista, const TMemoriaEnvios::TResultado &resultado)
{
    lista.removeIf([&resultado](const TMemoriaEnvios::TResultado &r) { return r.Correo == resultado.Correo; });
    lista << resultado;
}

} // namespace

QString TMemoriaEnvios::ArchivoReserva(const QString &archivo)
{
    return archivo + QStringLiteral(".enviados");
}

void TMemoriaEnvios::Reservar(const QString &archivo)
{
    reservaDe(archivo).reserve();
}

void TMemoriaEnvios::Liberar(const QString &archivo)
{
    reservaDe(archivo).removeIfEmpty();
}

// Memory is written first, so the outcome is held for this program run even when the file refuses
// it.
bool TMemoriaEnvios::GuardarResultado(const QString &archivo, const TResultado &resultado)
{
    {
        QMutexLocker candado(&m_mutex);
        agregar(m_resultados[archivo], resultado);
    }
    try {
        reservaDe(archivo).add(registro(resultado));
        return true;
    } catch (const EOSError &) {
        return false;
    }
}

QList<TMemoriaEnvios::TResultado> TMemoriaEnvios::Resultados(const QString &archivo) const
{
    QList<TResultado> lista;
    for (const QByteArray &linea : reservaDe(archivo).records()) {
        if (const std::optional<TResultado> resultado = leerRegistro(linea))
            agregar(lista, *resultado);
    }
    // Memory is merged after the file, so its entry wins for an address found in both.
    QMutexLocker candado(&m_mutex);
    for (const TResultado &resultado : m_resultados.value(archivo))
        agregar(lista, resultado);
    return lista;
}

// Asks memory alone; the file is not read here.
bool TMemoriaEnvios::TieneResultado(const QString &archivo, const QString &correo) const
{
    QMutexLocker candado(&m_mutex);
    const auto lista = m_resultados.constFind(archivo);
    return lista != m_resultados.cend()
        && std::any_of(lista->cbegin(), lista->cend(), [&correo](const TResultado &r) { return r.Correo == correo; });
}

void TMemoriaEnvios::QuitarResultados(const QString &archivo)
{
    // The file goes first: if clearing it throws, the outcomes in memory are still there.
    reservaDe(archivo).clear();
    QMutexLocker candado(&m_mutex);
    m_resultados.remove(archivo);
}

int TMemoriaEnvios::RechazoTemporal(const QString &archivo, const QString &correo)
{
    QMutexLocker candado(&m_mutex);
    // A missing count starts at zero, so the first refusal returns 1.
    return ++m_rechazos[archivo][correo];
}

void TMemoriaEnvios::OlvidarRechazos(const QString &archivo, const QString &correo)
{
    QMutexLocker candado(&m_mutex);
    // Looked up with find(), so an unknown campaign gets no empty entry.
    const auto rechazos = m_rechazos.find(archivo);
    if (rechazos != m_rechazos.end())
        rechazos->remove(correo);
}
