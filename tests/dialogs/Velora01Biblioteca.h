#pragma once

#include "Velora01.h"

#include <QString>

// libVelora01.so loaded by file name at run time, as a host program loads it, and unloaded
// again on destruction. Throws std::runtime_error when the file or an export is missing.
class Velora01Biblioteca
{
public:
    explicit Velora01Biblioteca(const QString &archivo = RutaPorOmision());
    ~Velora01Biblioteca();
    Velora01Biblioteca(const Velora01Biblioteca &) = delete;
    Velora01Biblioteca &operator=(const Velora01Biblioteca &) = delete;

    // VELORA01_LIB when set, else the library of this build.
    static QString RutaPorOmision();

    Velora01::EditarEmpresa EditarEmpresa = nullptr;
    Velora01::EditarPlantilla EditarPlantilla = nullptr;
    Velora01::EditarFirma EditarFirma = nullptr;
    Velora01::EditarCampaign EditarCampaign = nullptr;
    Velora01::SeleccionarPersonas SeleccionarPersonas = nullptr;
    Velora01::CambiarEmailStatus CambiarEmailStatus = nullptr;

private:
    void *Buscar(const char *nombre) const;

    void *FManejador = nullptr;
};
