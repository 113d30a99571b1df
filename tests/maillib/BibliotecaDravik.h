/*
 * Gives tests the exported functions of the mail library as ordinary methods, looking each one up
 * by name at the call. The library stays loaded as long as the object lives, so the object must
 * outlast anything that came from it. A failed load is kept as a text, and isLoaded has to be true
 * before any of the calls.
 */
#pragma once

#include "DravikKorr.h"

#include <QByteArray>
#include <QString>

#include <dlfcn.h>

// libDravikKorr.so loaded by file name for the life of the object, as a host loads it.
class BibliotecaDravik
{
public:
    BibliotecaDravik()
        : m_handle(dlopen(DRAVIKKORR_PATH, RTLD_NOW | RTLD_LOCAL))
    {
        // dlerror describes the latest failure only, so its text is saved at once.
        if (!m_handle)
            m_error = QString::fromLocal8Bit(dlerror());
    }
    ~BibliotecaDravik()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    // A copy would close the same handle a second time.
    BibliotecaDravik(const BibliotecaDravik &) = delete;
    BibliotecaDravik &operator=(const BibliotecaDravik &) = delete;

    bool isLoaded() const { return m_handle != nullptr; }
    QString errorString() const { return m_error; }

    void ConfigurarCorreo(quintptr ventana = 0) const { fn<TFnConfigurarCorreo>("ConfigurarCorreo")(ventana); }
    bool NuevoMensaje(quintptr ventana = 0) const { return fn<TFnNuevoMensaje>("NuevoMensaje")(ventana); }
    QString EnviarMensaje(TDravikMensaje &mensaje) const
    {
        // The marker shows whether the library assigned the result. The returned pointer must also
        // be the address passed in, otherwise the other text is returned.
        QString resultado = QStringLiteral("sin asignar");
        QString *devuelto = fn<TFnEnviarMensaje>("EnviarMensaje")(&resultado, 0, &mensaje);
        return devuelto == &resultado ? resultado : QStringLiteral("otra dirección");
    }
    bool CuentaCorreo(TDravikCuentaCorreo &cuenta) const
    {
        TDravikCuentaCorreo *referencia = &cuenta;
        const bool resultado = fn<TFnCuentaCorreo>("CuentaCorreo")(0, referencia);
        return resultado && referencia == &cuenta;
    }
    TDravikCuentaCorreo Cuenta() const
    {
        TDravikCuentaCorreo cuenta;
        CuentaCorreo(cuenta);
        return cuenta;
    }

private:
    template <typename Fn>
    Fn fn(const char *nombre) const
    {
        // An unknown name gives null, which the callers would then call, so the names must match
        // the exported ones exactly.
        return reinterpret_cast<Fn>(dlsym(m_handle, nombre));
    }

    void *m_handle;
    QString m_error;
};
