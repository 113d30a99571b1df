#pragma once

#include <QByteArray>
#include <QMap>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// Test certificates made with openssl when the object is built: a test CA (its certificate is
// the trust file), a code-signing signer under it, a signer under it without code-signing
// usage, and a code-signing signer under another CA. sign() writes a detached DER signature.
class FirmaPrueba
{
public:
    enum class Firmante { CodigoValido, SinUsoCodigo, OtraCA };

    FirmaPrueba();
    bool isReady() const { return m_ready; }
    QString errorString() const { return m_error; }

    // The trust file to copy beside the programs (the test CA's certificate).
    QString archivoConfianza() const;
    // Writes `archivo`.sig. False (with a warning) when openssl fails.
    bool firmar(const QString &archivo, Firmante firmante = Firmante::CodigoValido) const;

private:
    bool openssl(const QStringList &args);
    bool hacerFirmante(const QString &nombre, const QString &ca, const QString &uso);

    QTemporaryDir m_dir;
    bool m_ready = false;
    QString m_error;
};

// Zip archives for the tests (libzip), entries written as given, also unsafe ones.
struct EntradaZip
{
    QString nombre;
    QByteArray contenido;
    int modo = 0644;   // Unix permissions stored with the entry
    bool enlace = false; // stored as a symbolic link to `contenido`
};
bool CrearZip(const QString &ruta, const QList<EntradaZip> &entradas);

// SHA-256 of every file below a folder, by relative path ("sub/a.txt" -> hex), skipping
// the names given; folders are listed with an empty sum so a new empty folder shows.
QMap<QString, QByteArray> SumasDeCarpeta(const QString &carpeta, const QStringList &omitir = {});

// The bytes of a file; empty when it cannot be read.
QByteArray LeerArchivo(const QString &ruta);
// Copies a program with its permissions, so the copy runs under its new name.
void CopiarPrograma(const QString &programa, const QString &destino);
