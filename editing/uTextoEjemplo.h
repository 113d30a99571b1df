#pragma once

#include <QString>

// The sample paragraph for a click count: 0 to 3 the first four, anything higher the fifth.
QString TextoEjemplo(int tag);
