// The four exports of libDravikKorr.so. Everything else in the library stays hidden.
#include "DravikKorr.h"

#include "uDravikMailing.h"

#include <dlfcn.h>

#include <memory>

namespace {

// The facade, made by the first export and freed when the library is unloaded.
std::unique_ptr<TDravikMailing> g_mailing;

// The window the library's windows belong to, and the one it replaced last.
quintptr g_ventana = 0;
quintptr g_ventanaRecordada = 0;

// GLib's type system keeps what a library registered for the life of the process, so the
// GLib-based libraries this one brings in must stay loaded when it is unloaded and loaded
// again.
void FijarBibliotecasGLib()
{
    for (const char *nombre : {"libgmime-3.0.so.0", "libsecret-1.so.0", "libgio-2.0.so.0"})
        dlopen(nombre, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void AsignarHandle(quintptr AHandle)
{
    if (g_ventana == AHandle)
        return;
    g_ventanaRecordada = g_ventana;
    g_ventana = AHandle;
}

TDravikMailing &CrearMailing(quintptr AHandle)
{
    AsignarHandle(AHandle);
    if (!g_mailing) {
        FijarBibliotecasGLib();
        g_mailing = std::make_unique<TDravikMailing>();
    }
    g_mailing->setVentana(g_ventana);
    return *g_mailing;
}

// At unload: the facade goes first, then the window remembered last is the owner again.
struct Descarga
{
    ~Descarga()
    {
        g_mailing.reset();
        if (g_ventanaRecordada != 0)
            g_ventana = g_ventanaRecordada;
    }
} g_descarga;

} // namespace

void ConfigurarCorreo(quintptr AHandle)
{
    CrearMailing(AHandle).ConfigurarCorreo();
}

bool NuevoMensaje(quintptr AHandle)
{
    return CrearMailing(AHandle).NuevoMensaje();
}

QString *EnviarMensaje(QString *AResultado, quintptr AHandle, TDravikMensaje *AMensaje)
{
    *AResultado = CrearMailing(AHandle).EnviarMensaje(*AMensaje);
    return AResultado;
}

bool CuentaCorreo(quintptr AHandle, TDravikCuentaCorreo *&ACuentaCorreo)
{
    CrearMailing(AHandle).CuentaCorreo().Assign(*ACuentaCorreo);
    return true;
}
