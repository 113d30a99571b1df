#pragma once

#include <QString>

#include <cstdio>

// The run of renup: ends every reneva, fetches the new one from the fixed update host, checks
// its signature, moves the old one aside, puts the new one in place and starts it. On a
// failure everything moved is put back and the failure is reported on the console.
class TdmRenup
{
public:
    // `carpeta`: the program folder.
    explicit TdmRenup(QString carpeta);

    // Writes the run's text to `salida` and, after a failure, waits for a line of `entrada`.
    // Returns the program's exit code.
    int Ejecutar(FILE *salida, FILE *entrada);

    // Seconds a download may go without a byte before it fails.
    void setEsperaMaxima(int segundos) { m_esperaMaxima = segundos; }

private:
    QString m_carpeta;
    int m_esperaMaxima = 60;
};
