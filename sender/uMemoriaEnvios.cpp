#include "uMemoriaEnvios.h"

#include <QMutexLocker>

#include <algorithm>

void TMemoriaEnvios::GuardarResultado(const QString &archivo, const TResultado &resultado)
{
    QMutexLocker candado(&m_mutex);
    QList<TResultado> &lista = m_resultados[archivo];
    lista.removeIf([&resultado](const TResultado &r) { return r.Correo == resultado.Correo; });
    lista << resultado;
}

QList<TMemoriaEnvios::TResultado> TMemoriaEnvios::Resultados(const QString &archivo) const
{
    QMutexLocker candado(&m_mutex);
    return m_resultados.value(archivo);
}

bool TMemoriaEnvios::TieneResultado(const QString &archivo, const QString &correo) const
{
    QMutexLocker candado(&m_mutex);
    const auto lista = m_resultados.constFind(archivo);
    return lista != m_resultados.cend()
        && std::any_of(lista->cbegin(), lista->cend(), [&correo](const TResultado &r) { return r.Correo == correo; });
}

void TMemoriaEnvios::QuitarResultado(const QString &archivo, const QString &correo)
{
    QMutexLocker candado(&m_mutex);
    const auto lista = m_resultados.find(archivo);
    if (lista == m_resultados.end())
        return;
    lista->removeIf([&correo](const TResultado &r) { return r.Correo == correo; });
    if (lista->isEmpty())
        m_resultados.erase(lista);
}

int TMemoriaEnvios::RechazoTemporal(const QString &archivo, const QString &correo)
{
    QMutexLocker candado(&m_mutex);
    return ++m_rechazos[archivo][correo];
}

void TMemoriaEnvios::OlvidarRechazos(const QString &archivo, const QString &correo)
{
    QMutexLocker candado(&m_mutex);
    const auto rechazos = m_rechazos.find(archivo);
    if (rechazos != m_rechazos.end())
        rechazos->remove(correo);
}
