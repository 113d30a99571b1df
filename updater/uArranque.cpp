/*
 * Starts other programs as detached processes, so they keep running after this one ends.
 */
#include "uArranque.h"

#include "uNombres.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

bool AbrirPrograma(const QString &programa, const QString &carpeta)
{
    return QProcess::startDetached(programa, {}, carpeta);
}

bool AbrirRenup(const QString &carpeta)
{
    const QDir dir(carpeta);
    const QString renup = dir.filePath(Nombres::Renup);
    const QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
    // An installed terminal is no use without an X display, so both are needed before choosing it.
    if (!terminal.isEmpty() && !qEnvironmentVariableIsEmpty("DISPLAY"))
        return QProcess::startDetached(terminal, {QStringLiteral("-e"), renup}, carpeta);

    QProcess proceso;
    proceso.setProgram(renup);
    proceso.setWorkingDirectory(carpeta);
    // Without a terminal nobody can press Enter: a read from the null device ends at once instead
    // of waiting.
    proceso.setStandardInputFile(QProcess::nullDevice());
    proceso.setStandardOutputFile(dir.filePath(Nombres::LogRenup));
    proceso.setStandardErrorFile(dir.filePath(Nombres::LogRenup), QIODevice::Append);
    return proceso.startDetached();
}
