#pragma once

// The benchmarks' printed figures, one line each beside its target.

#include <QString>

#include <cstdio>

namespace Banco {

// One figure beside its target.
inline void informe(const char *que, double valor, const char *unidad, const QString &objetivo, bool cumple)
{
    std::printf("%-52s %12.1f %-10s objetivo: %-22s %s\n", que, valor, unidad, objetivo.toUtf8().constData(),
                cumple ? "CUMPLE" : "NO CUMPLE");
    std::fflush(stdout);
}

} // namespace Banco
