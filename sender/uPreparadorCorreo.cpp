#include "uPreparadorCorreo.h"

#include <QtConcurrent/QtConcurrentRun>

TPreparadorCorreo::TPreparadorCorreo(int hilos)
{
    m_hilos.setMaxThreadCount(hilos);
    m_hilos.setExpiryTimeout(-1); // the same threads for the whole run
}

TPreparadorCorreo::~TPreparadorCorreo()
{
    Descartar();
}

QString TPreparadorCorreo::UltimoEncargo() const
{
    return m_encargos.empty() ? QString() : m_encargos.back().first.Correo;
}

void TPreparadorCorreo::Encargar(const ConstructorCorreo::TCorreo &correo)
{
    m_encargos.emplace_back(correo,
                            QtConcurrent::run(&m_hilos, [correo] { return ConstructorCorreo::Preparar(correo); }));
}

ConstructorCorreo::TCorreoListo TPreparadorCorreo::Recoger(const ConstructorCorreo::TCorreo &correo)
{
    if (m_encargos.empty() || !(m_encargos.front().first == correo)) {
        Descartar();
        return ConstructorCorreo::Preparar(correo);
    }
    // result(), not takeResult(): a future whose result was taken never reports finished again.
    const QFuture<ConstructorCorreo::TCorreoListo> listo = std::move(m_encargos.front().second);
    m_encargos.pop_front();
    return listo.result();
}

void TPreparadorCorreo::Descartar()
{
    for (auto &encargo : m_encargos)
        encargo.second.waitForFinished();
    m_encargos.clear();
}
