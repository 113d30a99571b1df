/*
 * Counts and lists the contact persons of a set kept as bits of one byte.
 */
#include "uPersonas.h"

#include <bit>

int TPersonaSeleccionados::Count() const
{
    return std::popcount(FPersonas.toByte());
}

void TPersonaSeleccionados::Seleccionados(TArrayPersona &personas) const
{
    const quint8 bits = FPersonas.toByte();
    for (int k = 0; k < 8; ++k) {
        // Bit k stands for person k + 1: bits 0 and 2 set add 1 and 3.
        if (bits & (1u << k))
            personas << k + 1;
    }
}
