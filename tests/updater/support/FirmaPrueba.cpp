/*
 * Makes signed test material with the openssl command line and libzip, and reads folders back for
 * comparison. The constructor creates two CAs and three signers in a temporary folder, and firmar
 * picks one of those signers by its file name. The keys vanish with the object, while the .sig
 * files stay beside what they sign. The free functions need no FirmaPrueba; an archive must be
 * complete before it is signed, since any later change to its bytes breaks the signature.
 */
#include "FirmaPrueba.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QtDebug>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

FirmaPrueba::FirmaPrueba()
{
    const QDir d(m_dir.path());
    // The order matters: each signer needs the key and certificate of its CA on disk. The chain
    // stops at the first failure, so m_error keeps the output of the openssl command that failed.
    m_ready = m_dir.isValid()
        && openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Prueba CA",
                    "-keyout", d.filePath("ca.key"), "-out", d.filePath("ca.pem"),
                    "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"})
        && openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Otra CA",
                    "-keyout", d.filePath("otra.key"), "-out", d.filePath("otra.pem"),
                    "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"})
        && hacerFirmante("codigo", "ca", "codeSigning")
        && hacerFirmante("correo", "ca", "emailProtection")
        && hacerFirmante("ajeno", "otra", "codeSigning");
}

bool FirmaPrueba::openssl(const QStringList &args)
{
    QProcess p;
    // openssl reports errors on stderr; merging the channels brings that text into m_error.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2").arg(args.join(u' '), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

bool FirmaPrueba::hacerFirmante(const QString &nombre, const QString &ca, const QString &uso)
{
    const QDir d(m_dir.path());
    QFile ext(d.filePath(nombre + ".ext"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    // The usage given here is what sets the signers apart: "codigo" gets codeSigning and "correo"
    // emailProtection under the same CA.
    ext.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=" + uso.toLatin1() + "\n");
    // Closing flushes the text to disk, where the second openssl command below reads it.
    ext.close();
    // Two steps: a new key with a certificate request, then a certificate issued from it by the
    // CA. -CAcreateserial creates the CA's serial number file when there is none yet.
    return openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=Firmante " + nombre,
                    "-keyout", d.filePath(nombre + ".key"), "-out", d.filePath(nombre + ".csr")})
        && openssl({"x509", "-req", "-in", d.filePath(nombre + ".csr"), "-CA", d.filePath(ca + ".pem"),
                    "-CAkey", d.filePath(ca + ".key"), "-CAcreateserial", "-days", "2",
                    "-extfile", d.filePath(nombre + ".ext"), "-out", d.filePath(nombre + ".pem")});
}

QString FirmaPrueba::archivoConfianza() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("ca.pem"));
}

bool FirmaPrueba::firmar(const QString &archivo, Firmante firmante) const
{
    const QString nombre = firmante == Firmante::CodigoValido ? QStringLiteral("codigo")
        : firmante == Firmante::SinUsoCodigo                  ? QStringLiteral("correo")
                                                              : QStringLiteral("ajeno");
    const QDir d(m_dir.path());
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Without -nodetach the content stays out of the signature, and -binary keeps openssl from
    // translating line ends, which would change the bytes of an archive. For "a.zip" the result is
    // "a.zip.sig".
    p.start(QStringLiteral("openssl"), {"cms", "-sign", "-binary", "-in", archivo, "-signer", d.filePath(nombre + ".pem"),
                                        "-inkey", d.filePath(nombre + ".key"), "-outform", "DER", "-out", archivo + ".sig"});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        qWarning() << "openssl cms -sign:" << p.readAll();
        return false;
    }
    return true;
}

bool CrearZip(const QString &ruta, const QList<EntradaZip> &entradas)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const EntradaZip &e : entradas) {
        const QByteArray nombre = e.nombre.toUtf8();
        zip_int64_t indice = -1;
        // A name ending in '/' makes a folder entry, and its contenido is ignored.
        if (nombre.endsWith('/')) {
            indice = zip_dir_add(zip, nombre.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip keeps the buffer until the archive is closed: give it its own copy.
            void *copia = std::malloc(std::max<qsizetype>(e.contenido.size(), 1));
            std::memcpy(copia, e.contenido.constData(), e.contenido.size());
            // The final 1 hands the copy over to libzip, which frees it. The allocation above asks
            // for at least one byte because malloc(0) may return null.
            zip_source_t *fuente = zip_source_buffer(zip, copia, e.contenido.size(), 1);
            // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry instead of failing.
            indice = zip_file_add(zip, nombre.constData(), fuente, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        }
        if (indice < 0) {
            // Drops the archive without writing any of the entries added so far.
            zip_discard(zip);
            return false;
        }
        const zip_uint32_t tipo = e.enlace ? S_IFLNK : (nombre.endsWith('/') ? S_IFDIR : S_IFREG);
        // For Unix entries the high 16 bits hold the file mode, type included: a regular file with
        // 0755 gives 0100755, or 0x81ED, stored as 0x81ED0000.
        zip_file_set_external_attributes(zip, indice, 0, ZIP_OPSYS_UNIX, (tipo | e.modo) << 16);
    }
    // libzip writes the archive only on closing, so write errors show up here.
    return zip_close(zip) == 0;
}

QMap<QString, QByteArray> SumasDeCarpeta(const QString &carpeta, const QStringList &omitir)
{
    QMap<QString, QByteArray> sumas;
    const QDir base(carpeta);
    // Hidden and System bring in dot files and broken links, so leftovers of that kind show in a
    // comparison too.
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        const QString relativo = base.relativeFilePath(ruta);
        // Only an exact relative path is left out. Naming the folder "datos" drops its own entry,
        // but "datos/config.txt" is still listed.
        if (omitir.contains(relativo))
            continue;
        // isDir() follows links, so a link to a folder is listed as a folder, but the iterator
        // does not descend into it.
        if (it.fileInfo().isDir()) {
            sumas.insert(relativo + u'/', QByteArray());
            continue;
        }
        QFile f(ruta);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (f.open(QIODevice::ReadOnly))
            hash.addData(&f);
        sumas.insert(relativo, hash.result().toHex());
    }
    return sumas;
}

QByteArray LeerArchivo(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void CopiarPrograma(const QString &programa, const QString &destino)
{
    // QFile::copy does not overwrite, so destino must not exist yet.
    QFile::copy(programa, destino);
    QFile::setPermissions(destino, QFile::permissions(programa));
}
