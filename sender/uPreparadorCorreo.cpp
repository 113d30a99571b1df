/*
 * Builds mails ahead on a thread pool and hands them back in the order they were queued. Encargar
 * adds to the queue and Recoger takes from its front; the queue has no lock, so these calls belong
 * on one thread.
 */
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
    return m_encargos.empty() ? QString() : m_encargos.back().correo.Correo;
}

void TPreparadorCorreo::Encargar(const ConstructorCorreo::TCorreo &correo)
{
    m_encargos.push_back(
        {correo, QtConcurrent::run(&m_hilos, [this, correo] { return ConstructorCorreo::Preparar(correo, &m_cuerpos); })});
}

ConstructorCorreo::TCorreoListo TPreparadorCorreo::Recoger(const ConstructorCorreo::TCorreo &correo)
{
    // Only an equal mail at the front will do; otherwise all prepared work is dropped and this
    // mail is built on the calling thread.
    if (m_encargos.empty() || !(m_encargos.front().correo == correo)) {
        Descartar();
        return ConstructorCorreo::Preparar(correo, &m_cuerpos);
    }
    TEncargo encargo = std::move(m_encargos.front());
    m_encargos.pop_front();
    // result(), not takeResult(): a future whose result was taken never reports finished again.
    return encargo.futuro.result();
}

const ConstructorCorreo::TCorreo *TPreparadorCorreo::Siguiente() const
{
    return m_encargos.empty() ? nullptr : &m_encargos.front().correo;
}

void TPreparadorCorreo::Descartar()
{
    // The tasks use m_cuerpos, so they must end before this object goes.
    for (auto &encargo : m_encargos)
        encargo.futuro.waitForFinished();
    m_encargos.clear();
}
