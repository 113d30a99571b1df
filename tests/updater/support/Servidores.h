#pragma once

#include "FirmaPrueba.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class HttpPeer;

// The peers of an update test: the code-signing certificates and the HTTPS server, whose CA
// is trusted through SSL_CERT_FILE from then on; and the users' setting: Mexican Spanish, no X
// display (the product program is ended by name). False (with `error`) when a peer did not start.
bool PrepararServidores(std::unique_ptr<FirmaPrueba> &firma, std::unique_ptr<HttpPeer> &peer, QString &error);

// Puts a signed ZIP archive of `entradas` at `relativo` of the server; its full path, empty
// when it could not be made or signed.
QString ServirZipFirmado(const HttpPeer &peer, const FirmaPrueba &firma, const QString &relativo, const QList<EntradaZip> &entradas);

// A console program run to its end: what it wrote (both channels) and how it ended. The Enter
// that renup waits for after a failure is typed in advance.
struct CorridaConsola
{
    QString salida;
    int codigo = -1;
    bool matado = false; // ended by a signal
};
CorridaConsola CorrerConsola(const QString &programa, const QStringList &argumentos, const QProcessEnvironment &entorno);
