#include "Instalacion.h"

#include "Fixtures.h"

#include <QDir>

QByteArray ListaDeActualizacion(const QByteArray &bin, const QByteArray &main)
{
    // Each line in bin must bring its own "\r\n", because [EXE] follows directly.
    return "[Update]\r\nFecha=16/12/2026\r\nVersion=3.0.0.30\r\n[Bin]\r\n" + bin + "[EXE]\r\nMain=" + main + "\r\n";
}

QList<EntradaZip> PaqueteNuevo(const QByteArray &marcador)
{
    return {{"tesdra", "tesdra nuevo", 0755},
            {"datos/config.txt", "config nueva"},
            {"datos/nuevo/extra.txt", "extra"},
            {"marcador", marcador, 0755}};
}

void EscribirInstalacionVieja(const QString &carpeta)
{
    const QDir p(carpeta);
    Fixtures::writeFile(p.filePath("version.dat"), "3.0.0.29\r\n01/12/2026\r\n");
    Fixtures::writeFile(p.filePath("renup"), "renup viejo");
    Fixtures::writeFile(p.filePath("tesdra"), "tesdra viejo");
    Fixtures::writeFile(p.filePath("datos/config.txt"), "config vieja");
    Fixtures::writeFile(p.filePath("paquete.zip"), "archivo de la actualización anterior");
}
