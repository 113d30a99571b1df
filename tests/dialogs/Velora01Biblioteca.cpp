/*
 * Opens the shared library, resolves its six entry points through Buscar into typed function
 * pointers, and closes the handle in the destructor, so those pointers are valid only while the
 * object lives.
 */
#include "Velora01Biblioteca.h"

#include <QFile>

#include <dlfcn.h>
#include <stdexcept>

Velora01Biblioteca::Velora01Biblioteca(const QString &archivo)
{
    // RTLD_NOW makes an unresolved symbol fail here and not at the first call into the library.
    FManejador = dlopen(QFile::encodeName(archivo).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!FManejador)
        throw std::runtime_error(std::string("No se pudo cargar la biblioteca: ") + dlerror());
    try {
        EditarEmpresa = reinterpret_cast<Velora01::EditarEmpresa>(Buscar("EditarEmpresa"));
        EditarPlantilla = reinterpret_cast<Velora01::EditarPlantilla>(Buscar("EditarPlantilla"));
        EditarFirma = reinterpret_cast<Velora01::EditarFirma>(Buscar("EditarFirma"));
        EditarCampaign = reinterpret_cast<Velora01::EditarCampaign>(Buscar("EditarCampaign"));
        SeleccionarPersonas = reinterpret_cast<Velora01::SeleccionarPersonas>(Buscar("SeleccionarPersonas"));
        CambiarEmailStatus = reinterpret_cast<Velora01::CambiarEmailStatus>(Buscar("CambiarEmailStatus"));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the handle is
        // released here before the exception goes on.
        dlclose(FManejador);
        throw;
    }
}

Velora01Biblioteca::~Velora01Biblioteca()
{
    dlclose(FManejador);
}

QString Velora01Biblioteca::RutaPorOmision()
{
    const QString variable = qEnvironmentVariable("VELORA01_LIB");
    return variable.isEmpty() ? QStringLiteral(VELORA01_LIB_PATH) : variable;
}

void *Velora01Biblioteca::Buscar(const char *nombre) const
{
    void *funcion = dlsym(FManejador, nombre);
    if (!funcion)
        throw std::runtime_error(std::string("La biblioteca no exporta ") + nombre);
    return funcion;
}
