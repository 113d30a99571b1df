// Pictures of the reneva window for docs/: at rest, during a download and after an error.
// Usage: capturas_reneva <folder for the PNGs>
#include "fMainUpdate.h"

#include "FirmaPrueba.h"
#include "Fixtures.h"
#include "HttpPeer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

bool guardar(QWidget &ventana, const QString &archivo)
{
    // Pending layout and paint events must run first, or the picture would show the window's
    // previous state.
    QApplication::processEvents();
    const bool ok = ventana.grab().save(archivo);
    std::printf("%s %s\n", ok ? "escrita" : "NO escrita", qPrintable(archivo));
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("ORLIMO Software Update"));
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    const QDir docs(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));

    FirmaPrueba firma;
    HttpPeer peer;
    if (!firma.isReady() || !peer.isReady()) {
        std::fprintf(stderr, "%s %s\n", qPrintable(firma.errorString()), qPrintable(peer.errorString()));
        return 1;
    }
    const QDir raiz(peer.root());
    Fixtures::writeFile(raiz.filePath("fijo/updates/renup.zip"), QByteArray());
    // CrearZip truncates an existing archive, so the empty file written just before is replaced.
    CrearZip(raiz.filePath("fijo/updates/renup.zip"), {{"renup", "#!/bin/sh\n", 0755}});
    firma.firmar(raiz.filePath("fijo/updates/renup.zip"));
    Fixtures::writeFile(raiz.filePath("upd/reneva.ini"), "[Update]\r\nFecha=16/12/2026\r\nVersion=3.0.0.30\r\n[Bin]\r\n"
                                               "tesdra=tesdra.zip\r\ncxsp.ini=tesdra.zip\r\n[EXE]\r\nMain=tesdra\r\n");
    firma.firmar(raiz.filePath("upd/reneva.ini"));
    // 40 << 20 is 41,943,040 bytes, filled as 10,485,760 random 32-bit values. Random data does
    // not compress, so the archive stays about this large and its download lasts long enough to be
    // pictured halfway.
    QByteArray grande(40 << 20, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(grande.data()), grande.size() / 4);
    CrearZip(raiz.filePath("upd/tesdra.zip"), {{"tesdra", grande, 0755}});
    firma.firmar(raiz.filePath("upd/tesdra.zip"), FirmaPrueba::Firmante::OtraCA); // the run ends in an error
    qputenv("DRAVIK_SERVIDOR_ACTUALIZACIONES", peer.httpUrl("/fijo").toUtf8());

    QTemporaryDir programa;
    const QDir p(programa.path());
    Fixtures::writeFile(p.filePath("renup.dat"), peer.httpUrl("/upd/").toUtf8());
    // The trust file holds only the first test CA, so the signatures on renup.zip and reneva.ini
    // chain to it and the one on tesdra.zip does not.
    QFile::copy(firma.archivoConfianza(), p.filePath("firmantes.pem"));

    TfrmMainUpdate ventana(programa.path());
    ventana.show();
    bool ok = guardar(ventana, docs.filePath("reneva-reposo.png"));

    // During the archive's download: taken from the window's own event processing.
    bool enCorrida = false;
    // An interval of 0 fires whenever events are processed. click() calls the connected slot
    // directly, so the ticks come from inside the run, before click() returns.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!enCorrida && ventana.Msg().startsWith(QStringLiteral("Descargando tesdra.zip"))
            && ventana.pbrUpdate->value() >= 40 && ventana.pbrUpdate->value() <= 80) {
            // Set before guardar, which processes events itself; later ticks find it set and take
            // no second picture.
            enCorrida = true;
            ok = guardar(ventana, docs.filePath("reneva-corriendo.png")) && ok;
        }
    });
    vigia.start(0);
    ventana.xbtIniciar->click();
    vigia.stop();
    // A run whose progress was never seen between 40 and 80 during that download leaves no middle
    // picture and counts as a failure, so the program ends with 1.
    ok = enCorrida && ok;
    ok = guardar(ventana, docs.filePath("reneva-error.png")) && ok;
    return ok ? 0 : 1;
}
