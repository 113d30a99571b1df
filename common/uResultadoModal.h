#pragma once

// A dialog's close counts as positive when its modal result is OK, Yes, Continue, All or
// Yes to all (the Windows identifiers 1, 6, 11, 12, 14); QDialog::Accepted is 1.
constexpr bool ResultadoPositivo(int resultado)
{
    return resultado == 1 || resultado == 6 || resultado == 11 || resultado == 12 || resultado == 14;
}
