#pragma once

// Objects exchanged between the dialog library Velora01 and its host. Everything here is
// inline: a host compiles these classes from this header alone and links only Qt.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <bit>
#include <initializer_list>

// Contact person N of a company record: the EJECUTIVO_ columns ending in digit N.
enum class TPersona : quint8 { ePersona1, ePersona2, ePersona3, ePersona4, ePersona5, ePersona6 };

// A set of contact persons in one byte: bit k is person k + 1. Stored files and the host
// carry the byte unchanged, bits 6 and 7 included.
class TPersonas
{
public:
    constexpr TPersonas() = default;
    constexpr explicit TPersonas(quint8 bits) : FBits(bits) {}
    constexpr TPersonas(std::initializer_list<TPersona> personas)
    {
        for (const TPersona persona : personas)
            insert(persona);
    }

    constexpr quint8 toByte() const { return FBits; }
    constexpr bool isEmpty() const { return FBits == 0; }
    constexpr bool contains(TPersona persona) const { return FBits & bit(persona); }
    constexpr void insert(TPersona persona) { FBits |= bit(persona); }
    constexpr void remove(TPersona persona) { FBits &= quint8(~bit(persona)); }
    friend constexpr bool operator==(TPersonas, TPersonas) = default;

private:
    static constexpr quint8 bit(TPersona persona) { return quint8(1u << quint8(persona)); }

    quint8 FBits = 0;
};

// Contact-person numbers, 1 to 6 (7 and 8 from bits written elsewhere).
using TArrayPersona = QList<qint32>;

// Holds the contact persons chosen for a company; crosses to and from the host program.
class TPersonaSeleccionados
{
public:
    TPersonas Personas() const { return FPersonas; }

    void Assign(const TPersonaSeleccionados &persona) { FPersonas = persona.FPersonas; }
    void Assign(TPersonas personas) { FPersonas = personas; }
    // Set bits among all eight of the byte.
    int Count() const { return std::popcount(FPersonas.toByte()); }
    // Appends k + 1 for every set bit k, 0 to 7, in ascending order; keeps what the array held.
    void Seleccionados(TArrayPersona &personas) const
    {
        for (int k = 0; k < 8; ++k) {
            if (FPersonas.toByte() & (1u << k))
                personas << k + 1;
        }
    }

private:
    TPersonas FPersonas;
};

// What the campaign dialog exchanges: in, the folder to list; out, the chosen or typed name
// and contact persons.
class TDatosCampaign
{
public:
    TDatosCampaign() = default;
    TDatosCampaign(const TDatosCampaign &) = delete;
    TDatosCampaign &operator=(const TDatosCampaign &) = delete;

    bool EsNueva() const { return FEsNueva; }
    void setEsNueva(bool esNueva) { FEsNueva = esNueva; }
    QString Nombre() const { return FNombre; }
    void setNombre(const QString &nombre) { FNombre = nombre; }
    TPersonaSeleccionados &Personas() { return FPersonas; }
    const TPersonaSeleccionados &Personas() const { return FPersonas; }

private:
    QString FNombre;
    TPersonaSeleccionados FPersonas;
    bool FEsNueva = false;
};
