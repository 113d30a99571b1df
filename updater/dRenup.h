#pragma once

#include <QString>

#include <cstdio>
#include <functional>

// The run of renup: ends every reneva, finishes what an interrupted update left in the folder,
// fetches the new reneva from the fixed update host, checks its signature, moves the old one
// aside, puts the new one in place and starts it. On a failure everything moved is put back
// and the failure is reported on the console.
class TdmRenup
{
public:
    // `carpeta`: the program folder.
    explicit TdmRenup(QString carpeta);

    // Writes the run's text to `salida` and, after a failure, waits for a line of `entrada`.
    // Returns the program's exit code.
    int Ejecutar(FILE *salida, FILE *entrada);

    // Seconds a download may run below 1 KB/s (or without a byte) before it fails.
    void setEsperaMaxima(int segundos) { m_esperaMaxima = segundos; }
    // Tests only: runs after every record of the swap's journal (see TIntercambio).
    void setTrasRegistro(std::function<void(int)> tras) { m_trasRegistro = std::move(tras); }

private:
    QString m_carpeta;
    int m_esperaMaxima = 60;
    std::function<void(int)> m_trasRegistro;
};
