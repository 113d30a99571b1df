#pragma once

#include "FirmaPrueba.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The update the window tests apply and the installation it finds.

// The text of an update list to version 3.0.0.30 with the given [Bin] lines and [EXE] Main.
QByteArray ListaDeActualizacion(const QByteArray &bin, const QByteArray &main = "marcador");
// The package: a new tesdra, a changed and a new data file, and `marcador`, the program
// started at the end, with the given script.
QList<EntradaZip> PaqueteNuevo(const QByteArray &marcador);
// The old version's files in a program folder: version.dat, renup, tesdra, datos/config.txt
// and the previous update's archive.
void EscribirInstalacionVieja(const QString &carpeta);
