// An update with one 200 MB archive from a local HTTP server: the whole reneva run (download,
// signature check, unpacking, replacement) against a shell pipeline doing the same work with
// curl, openssl cms -verify and unzip, in the same run. Figures: both times, their ratio
// (target at most 1.3) and the peak memory of the reneva run (target under 64 MiB).
// Usage: bench_reneva [MiB]
#include "fMainUpdate.h"

#include "FirmaPrueba.h"
#include "HttpPeer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <stdexcept>

#include <sys/resource.h>

namespace {

// Size in MiB of the generated archive when no argument is given. crearArchivo splits it evenly
// between the files, so 200 gives 50 MiB in each of the four.
constexpr int PorOmisionMiB = 200;
constexpr double ObjetivoRazon = 1.3;
constexpr double ObjetivoMiB = 64;
// This count is tied to text that spells the names out: the [Bin] section written in main and the
// loop in the shell script both list datos0.bin to datos3.bin. Changing it alone would leave them
// naming the wrong set of files.
constexpr int Archivos = 4; // the archive's content, in files of equal size

// Throws instead of exiting, so main's catch prints the message and the temporary folder and the
// other local objects are destroyed on the way out.
[[noreturn]] void fallar(const QString &mensaje)
{
    throw std::runtime_error(mensaje.toStdString());
}

// An archive of `mib` MiB of data that does not compress, like a release of programs would.
void crearArchivo(const QString &zip, const QString &trabajo, int mib)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        fallar(QStringLiteral("No se pudo crear %1").arg(zip));
    // One 1 MiB buffer is refilled for each block, so memory use stays the same whatever the
    // archive size. It starts uninitialized because fillRange overwrites it whole: 1048576 / 4 =
    // 262144 quint32 values.
    QByteArray bloque(1 << 20, Qt::Uninitialized);
    for (int f = 0; f < Archivos; ++f) {
        const QString datos = QDir(trabajo).filePath(QStringLiteral("datos%1.bin").arg(f));
        QFile out(datos);
        if (!out.open(QIODevice::WriteOnly))
            fallar(datos);
        // Integer division drops the remainder: asking for 10 MiB gives 10 / 4 = 2 blocks per
        // file, 8 MiB in all.
        for (int m = 0; m < mib / Archivos; ++m) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bloque.data()), bloque.size() / 4);
            out.write(bloque);
        }
        // Closed here so that the buffered bytes are on disk before libzip reads the file by its
        // path.
        out.close();
        // The source only refers to the file, from offset 0 to its end (-1). libzip reads the data
        // in zip_close, so the file has to stay on disk until then.
        zip_source_t *fuente = zip_source_file(z, QFile::encodeName(datos).constData(), 0, -1);
        const zip_int64_t i = zip_file_add(z, QStringLiteral("datos/datos%1.bin").arg(f).toUtf8().constData(), fuente, ZIP_FL_OVERWRITE);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0); // it would not shrink
        // For Unix entries the high 16 bits of the attributes hold the file mode: 0100644 is a
        // regular file, readable by all and writable by its owner. The script entry below gets
        // 0100755, which makes it executable.
        zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, (0100644u) << 16);
    }
    const QByteArray script("#!/bin/sh\n");
    // The buffer is not copied, and the final 0 tells libzip not to free it, so `script` must
    // outlive zip_close.
    zip_source_t *fuente = zip_source_buffer(z, script.constData(), static_cast<zip_uint64_t>(script.size()), 0);
    const zip_int64_t i = zip_file_add(z, "marcador", fuente, ZIP_FL_OVERWRITE);
    zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, (0100755u) << 16);
    // The archive is really written here, from the files and the buffer added above. Only after
    // this can the loose data files be removed.
    if (zip_close(z) != 0)
        fallar(QStringLiteral("No se pudo escribir %1").arg(zip));
    for (int f = 0; f < Archivos; ++f)
        QFile::remove(QDir(trabajo).filePath(QStringLiteral("datos%1.bin").arg(f)));
}

void escribir(const QString &ruta, const QByteArray &bytes)
{
    // A short write counts as a failure too, not just a file that does not open.
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        fallar(ruta);
}

// An installation to update: the old files, the address, the trust file.
void instalacion(const QString &carpeta, const QString &base, const QString &confianza)
{
    QDir().mkpath(carpeta + QStringLiteral("/datos"));
    const QDir p(carpeta);
    escribir(p.filePath(QStringLiteral("renup.dat")), base.toUtf8());
    QFile::copy(confianza, p.filePath(QStringLiteral("firmantes.pem")));
    // The old contents are five bytes per file, enough for both contenders to have an existing
    // file to replace at each path.
    for (int f = 0; f < Archivos; ++f)
        escribir(p.filePath(QStringLiteral("datos/datos%1.bin").arg(f)), "viejo");
}

// The reneva run, in this process (started for it alone, so its peak memory is the run's).
int correrReneva(const QString &carpeta)
{
    TfrmMainUpdate ventana(carpeta);
    ventana.show();
    ventana.xbtIniciar->click();
    // The message is read as soon as click() returns, with no event loop started here, so the
    // measurement relies on the whole update running inside the click.
    if (!ventana.Msg().startsWith(QStringLiteral("Actualización terminada"))) {
        std::fprintf(stderr, "%s\n", qPrintable(ventana.Msg()));
        return 1;
    }
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    // The parent converts its entire captured output to a number, so nothing else may be printed
    // to stdout in this mode.
    std::printf("%ld\n", uso.ru_maxrss); // KiB
    return 0;
}

// The same work by the usual tools.
const char *const Tuberia = R"SH(set -euo pipefail
cd "$1"; base="$2"; fijo="$3"; stage=$(mktemp -d .tuberia-XXXXXX)
get() { curl -sSf --compressed -L --max-redirs 35 -o "$stage/$2" "$1"; curl -sSf -L -o "$stage/$2.sig" "$1.sig";
        openssl cms -verify -binary -inform DER -in "$stage/$2.sig" -content "$stage/$2" -CAfile firmantes.pem -purpose any -out /dev/null 2>/dev/null; }
get "$fijo/updates/renup.zip" renup.zip
unzip -q -o "$stage/renup.zip" -d "$stage/renup"
get "${base}reneva.ini" reneva.ini
get "${base}grande.zip" grande.zip
unzip -q -o "$stage/grande.zip" -d "$stage/contenido"
for f in datos/datos0.bin datos/datos1.bin datos/datos2.bin datos/datos3.bin; do mv "$f" "$f.bak"; done
(cd "$stage/contenido" && find . -type f) | while read -r f; do mkdir -p "$(dirname "$f")"; mv "$stage/contenido/$f" "$f"; done
mv "$stage/renup/renup" renup; mv "$stage/reneva.ini" reneva.ini; mv "$stage/grande.zip" grande.zip
rm -rf "$stage"
)SH";

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Checked before anything is prepared: the child must neither build an archive nor start a
    // server of its own, which would count in its time and memory.
    if (argc > 2 && QByteArray(argv[1]) == "--correr")
        return correrReneva(QString::fromLocal8Bit(argv[2]));
    const int mib = argc > 1 ? QByteArray(argv[1]).toInt() : PorOmisionMiB;
    try {
        FirmaPrueba firma;
        if (!firma.isReady())
            fallar(firma.errorString());
        HttpPeer peer;
        if (!peer.isReady())
            fallar(peer.errorString());
        const QDir raiz(peer.root());
        QDir().mkpath(raiz.filePath(QStringLiteral("fijo/updates")));
        QDir().mkpath(raiz.filePath(QStringLiteral("upd")));

        QTemporaryDir trabajo;
        const QString renupZip = raiz.filePath(QStringLiteral("fijo/updates/renup.zip"));
        CrearZip(renupZip, {{QStringLiteral("renup"), "#!/bin/sh\n", 0755}});
        // Signed once its bytes are final, as are reneva.ini and the large archive below. A change
        // made after signing would fail the check in both contenders.
        firma.firmar(renupZip);
        // All four [Bin] entries name the same archive, whose entries carry those very paths. Main
        // names the small script that crearArchivo adds last.
        escribir(raiz.filePath(QStringLiteral("upd/reneva.ini")),
                 "[Update]\r\nFecha=16/12/2026\r\nVersion=3.0.0.30\r\n[Bin]\r\ndatos/datos0.bin=grande.zip\r\ndatos/datos1.bin=grande.zip\r\n"
                 "datos/datos2.bin=grande.zip\r\ndatos/datos3.bin=grande.zip\r\n[EXE]\r\nMain=marcador\r\n");
        firma.firmar(raiz.filePath(QStringLiteral("upd/reneva.ini")));
        const QString grande = raiz.filePath(QStringLiteral("upd/grande.zip"));
        std::printf("Preparando un archivo de %d MiB...\n", mib);
        std::fflush(stdout);
        crearArchivo(grande, trabajo.path(), mib);
        if (!firma.firmar(grande))
            fallar(QStringLiteral("No se pudo firmar el archivo."));

        // The trailing slash matters: the shell script appends file names straight to this
        // address. The fixed address below has none, because the script adds "/updates/renup.zip"
        // itself.
        const QString base = peer.httpUrl(QStringLiteral("/upd/"));
        const QString fijo = peer.httpUrl(QStringLiteral("/fijo"));
        // Set in this process's environment so that the reneva child inherits it. The shell
        // pipeline receives the same address as an argument instead.
        qputenv("DRAVIK_SERVIDOR_ACTUALIZACIONES", fijo.toUtf8());

        // Starts above any time the ten-minute limits allow, so the first round always replaces
        // it.
        double mejorReneva = 1e9;
        double mejorTuberia = 1e9;
        double picoMiB = 0;
        // Each round runs both contenders one after the other on fresh folders. The fastest time
        // of each is kept, which discards rounds slowed by other load, while for memory the
        // highest peak counts.
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            const QString carpetaR = QDir(trabajo.path()).filePath(QStringLiteral("reneva%1").arg(vuelta));
            const QString carpetaT = QDir(trabajo.path()).filePath(QStringLiteral("tuberia%1").arg(vuelta));
            instalacion(carpetaR, base, firma.archivoConfianza());
            instalacion(carpetaT, base, firma.archivoConfianza());

            QElapsedTimer reloj;
            QProcess reneva;
            // Only stderr is passed through to the console. Stdout stays captured, since the
            // memory figure is read from it.
            reneva.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            reloj.start();
            // Starts this same executable again. Both timings include starting their process, as
            // the clock begins just before each start.
            reneva.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--correr"), carpetaR});
            // Waits up to 600000 ms, ten minutes. A child that cannot start makes the wait return
            // false, so it ends here as well.
            if (!reneva.waitForFinished(600000) || reneva.exitCode() != 0)
                fallar(QStringLiteral("La corrida de reneva falló."));
            mejorReneva = std::min(mejorReneva, reloj.elapsed() / 1000.0);
            // The child reports KiB: 51200 becomes 50.0 MiB.
            picoMiB = std::max(picoMiB, reneva.readAllStandardOutput().trimmed().toDouble() / 1024.0);

            QProcess tuberia;
            tuberia.setProcessChannelMode(QProcess::ForwardedChannels);
            // Restarted so that the pipeline is not charged for the reneva run before it.
            reloj.restart();
            // With bash -c the first argument after the script is $0. So "tuberia" is only the
            // name, and the folder, base address and fixed address arrive as $1, $2 and $3.
            tuberia.start(QStringLiteral("bash"), {QStringLiteral("-c"), QString::fromLatin1(Tuberia), QStringLiteral("tuberia"), carpetaT, base, fijo});
            if (!tuberia.waitForFinished(600000) || tuberia.exitCode() != 0)
                fallar(QStringLiteral("La tubería curl + openssl + unzip falló (scripts/install-deps.sh --bench instala curl y unzip)."));
            mejorTuberia = std::min(mejorTuberia, reloj.elapsed() / 1000.0);
            // Both clocks have been read by now, so the clean-up is not timed. It keeps the
            // unpacked copies from piling up on disk over the rounds.
            QDir(carpetaR).removeRecursively();
            QDir(carpetaT).removeRecursively();
        }
        const double razon = mejorReneva / mejorTuberia;
        std::printf("reneva (corrida completa)         %8.2f s\n", mejorReneva);
        std::printf("curl + openssl cms + unzip        %8.2f s\n", mejorTuberia);
        std::printf("razón reneva / tubería            %8.2f    objetivo <= %.1f  %s\n", razon, ObjetivoRazon, razon <= ObjetivoRazon ? "OK" : "NO");
        std::printf("memoria pico de reneva            %8.1f MiB objetivo < %.0f MiB %s\n", picoMiB, ObjetivoMiB, picoMiB < ObjetivoMiB ? "OK" : "NO");
        // Exit code 0 means both targets were met and 2 that one was missed, while 1 is kept for
        // errors. A ratio of 1.25 with a peak of 70 MiB gives 2.
        return razon <= ObjetivoRazon && picoMiB < ObjetivoMiB ? 0 : 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_reneva: %s\n", e.what());
        return 1;
    }
}
