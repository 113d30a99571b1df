#pragma once

// A modal result counts as positive for OK, Yes, Continue, All and Yes to all.
constexpr bool CierrePositivo(int resultado)
{
    return resultado == 1 || resultado == 6 || resultado == 11 || resultado == 12 || resultado == 14;
}
