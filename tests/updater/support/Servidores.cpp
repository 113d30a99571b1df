/*
 * Prepares the surroundings of an update test and runs console programs in them.
 * PrepararServidores comes first: it creates the two objects ServirZipFirmado takes and changes
 * this process's environment. CorrerConsola passes on only the given entorno, so one captured
 * earlier lacks those changes.
 */
#include "Servidores.h"

#include "HttpPeer.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

bool PrepararServidores(std::unique_ptr<FirmaPrueba> &firma, std::unique_ptr<HttpPeer> &peer, QString &error)
{
    firma = std::make_unique<FirmaPrueba>();
    if (!firma->isReady()) {
        error = firma->errorString();
        return false;
    }
    peer = std::make_unique<HttpPeer>();
    if (!peer->isReady()) {
        error = peer->errorString();
        return false;
    }
    qputenv("SSL_CERT_FILE", peer->caFile().toUtf8());
    qunsetenv("DISPLAY");
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    return true;
}

QString ServirZipFirmado(const HttpPeer &peer, const FirmaPrueba &firma, const QString &relativo, const QList<EntradaZip> &entradas)
{
    const QString ruta = QDir(peer.root()).filePath(relativo);
    QDir().mkpath(QFileInfo(ruta).path());
    return CrearZip(ruta, entradas) && firma.firmar(ruta) ? ruta : QString();
}

CorridaConsola CorrerConsola(const QString &programa, const QStringList &argumentos, const QProcessEnvironment &entorno)
{
    QProcess proceso;
    proceso.setProcessEnvironment(entorno);
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start(programa, argumentos);
    proceso.waitForStarted();
    // The newline waits in the pipe until the program reads it; closing the channel then gives any
    // further read an end of file instead of a wait.
    proceso.write("\n");
    proceso.closeWriteChannel();
    proceso.waitForFinished(120000);
    return {QString::fromLocal8Bit(proceso.readAll()), proceso.exitCode(), proceso.exitStatus() == QProcess::CrashExit};
}
