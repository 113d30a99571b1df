#pragma once

#include <QIcon>

// The library's small pictures, drawn so that no theme is needed.
namespace Iconos {

enum class Figura { Agregar, Quitar, QuitarTodos, Sobre };

QIcon Icono(Figura figura, int lado = 16);

} // namespace Iconos
