/*
 * Runs renup on the folder that CarpetaPrograma gives, over standard input and output; Ejecutar's
 * result becomes the exit code.
 */
#include "dRenup.h"
#include "uNombres.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("renup"));
    TdmRenup renup(Nombres::CarpetaPrograma());
    return renup.Ejecutar(stdout, stdin);
}
