// One update in a process of its own, for the tests of the journaled file swap:
//
//   actualizar_cortado reneva|renup <program folder> <action>
//
// reneva: the window's run, as if "Iniciar" were pressed (offscreen); renup: its console run.
// The action hooks every record of the swap's journal (the only switch of its kind, set
// through the classes' test setter, never read from the environment by the programs):
//   contar          prints "registros K" at the end: how many records the run wrote
//   matar:N         the process kills itself (SIGKILL) right after record N
//   senal:SIG:N     sends itself SIGTERM, SIGINT or SIGHUP right after record N and goes on
//   eco             prints "registro N" after every record, for a test that kills at random
#include "dRenup.h"
#include "fMainUpdate.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString programa = QString::fromLocal8Bit(argv[1]);
    const QString carpeta = QString::fromLocal8Bit(argv[2]);
    const QStringList accion = QString::fromLocal8Bit(argv[3]).split(u':');

    int registros = 0;
    const auto tras = [&](int registro) {
        registros = registro;
        if (accion.first() == QLatin1String("eco")) {
            std::printf("registro %d\n", registro);
            std::fflush(stdout);
        } else if (accion.first() == QLatin1String("matar") && registro == accion.value(1).toInt()) {
            ::kill(::getpid(), SIGKILL);
        } else if (accion.first() == QLatin1String("senal") && registro == accion.value(2).toInt()) {
            const QString senal = accion.value(1);
            ::kill(::getpid(), senal == QLatin1String("SIGINT") ? SIGINT : senal == QLatin1String("SIGHUP") ? SIGHUP : SIGTERM);
        }
    };

    int codigo = 0;
    if (programa == QLatin1String("renup")) {
        TdmRenup renup(carpeta);
        renup.setEsperaMaxima(20);
        renup.setTrasRegistro(tras);
        codigo = renup.Ejecutar(stdout, stdin);
    } else {
        TfrmMainUpdate ventana(carpeta);
        ventana.setEsperaMaxima(20);
        ventana.setTrasRegistro(tras);
        ventana.xbtIniciarClick();
        std::printf("%s\n", ventana.Msg().toLocal8Bit().constData());
    }
    if (accion.first() == QLatin1String("contar"))
        std::printf("registros %d\n", registros);
    return codigo;
}
