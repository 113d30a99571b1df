#pragma once

// The contact-person set is exchanged with the hosts of the dialog library, so it is declared
// in that library's public header.
#include "Velora01Tipos.h"
