// The spreadsheet import of a 100,000-row, 20-column .xlsx into Empresas, against Python's
// openpyxl (read-only mode) with sqlite3 doing the same import into a copy of the same database;
// once clean, once with a cell that does not convert every 1,000 rows (those rows logged).
//   bench_importar [filas]
#include "Fixtures.h"
#include "PeerProcess.h"
#include "PicoMemoria.h"
#include "VeloraFixture.h"

#include "dImportar.h"
#include "db/Statement.h"
#include "uGral.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr double TopeProporcion = 0.3;
constexpr double TopeMemoriaMiB = 200;

QString script()
{
    return QStringLiteral(VELORA_SOURCE_DIR "/bench/banco_importar.py");
}

QByteArray correr(const QStringList &argumentos)
{
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proceso.start(PeerProcess::python(), QStringList{script()} + argumentos);
    if (!proceso.waitForFinished(-1) || proceso.exitCode() != 0)
        throw std::runtime_error("banco_importar.py " + argumentos.join(u' ').toStdString() + " falló");
    return proceso.readAllStandardOutput().trimmed();
}

// "filas|suma de trabajadores|importados|largo total de razones sociales": the same import gives the same.
QString huella(const QString &base)
{
    return Fixture::filas(base, QStringLiteral(
        "select count(*) || '|' || sum(NUMERO_TRABAJADORES) || '|' || sum(ORIGEN = 'Importado' and "
        "EJECUTIVO_EMAIL_STATUS_6 = 1) || '|' || sum(length(RAZON_SOCIAL)) || '|' || max(FECHA_ACTUALIZACION) "
        "from Empresas")).value(0);
}

// One import of `filas` rows, every `cadaError`-th with a cell that does not convert (0: none),
// against Python's; prints the figures beside their targets. True when both sides wrote the
// same rows.
bool caso(int filas, int cadaError, QTextStream &salida)
{
    // Cached beside the benchmark: writing it takes longer than importing it.
    const QString libro = QCoreApplication::applicationDirPath()
        + (cadaError > 0 ? QStringLiteral("/banco_%1_errores_%2.xlsx").arg(filas).arg(cadaError)
                         : QStringLiteral("/banco_%1.xlsx").arg(filas));
    if (!QFileInfo::exists(libro)) {
        salida << "Escribiendo " << libro << " ..." << Qt::endl;
        correr({QStringLiteral("generar"), libro, QString::number(filas), QString::number(cadaError)});
    }

    Fixture::Entorno entorno;
    QDir().mkpath(entorno.dm.RutaDocumentos());
    const QString plantilla = entorno.dm.RutaDocumentos() + QStringLiteral("Plantilla.sdb");
    Fixtures::createMainDatabase(plantilla);
    const QString basePython = entorno.dm.RutaDocumentos() + QStringLiteral("Python.sdb");
    const QString baseVelora = entorno.dm.RutaDocumentos() + QStringLiteral("Velora.sdb");
    QFile::copy(plantilla, basePython);
    QFile::copy(plantilla, baseVelora);

    const double memoriaAntes = Banco::picoMemoriaMiB();
    entorno.dm.AbrirBase(baseVelora);
    TdmImportar &importar = *entorno.dm.Importador()->dmImportar();
    QElapsedTimer reloj;
    reloj.start();
    importar.AbrirExcel(libro);
    importar.AbrirHojaExcel(QStringLiteral("Empresas"));
    const double segundosAbrir = reloj.nsecsElapsed() / 1e9;
    QStringList campos;
    importar.ObtenerCamposHojaExcel(campos);
    importar.memImportar()->Llenar(ColumnasEmpresas());
    importar.memImportar()->AsignarCamposIguales(campos);
    const TResumenImportacion resumen = importar.ImportarFilas({});
    const double segundosVelora = reloj.nsecsElapsed() / 1e9;
    const double memoria = Banco::picoMemoriaMiB();
    importar.CerrarExcel();
    entorno.dm.CerrarBase();

    const double segundosPython = correr({QStringLiteral("importar"), libro, basePython}).toDouble();
    const QString huellaVelora = huella(baseVelora);
    const QString huellaPython = huella(basePython);

    const double proporcion = segundosVelora / segundosPython;
    salida << QStringLiteral("bench_importar: %1 filas x %2 columnas de .xlsx a Empresas%3\n")
                  .arg(filas)
                  .arg(campos.size())
                  .arg(cadaError > 0 ? QStringLiteral(", una celda mala cada %1 filas").arg(cadaError) : QString());
    salida << QStringLiteral("  Velora:            %1 s (%2; abrir el libro y contar sus filas %3 s)\n")
                  .arg(segundosVelora, 0, 'f', 3).arg(resumen.Texto()).arg(segundosAbrir, 0, 'f', 3);
    salida << QStringLiteral("  openpyxl+sqlite3:  %1 s\n").arg(segundosPython, 0, 'f', 3);
    salida << QStringLiteral("  proporción:        %1 (objetivo <= %2) %3\n")
                  .arg(proporcion, 0, 'f', 3).arg(TopeProporcion)
                  .arg(proporcion <= TopeProporcion ? QStringLiteral("ok") : QStringLiteral("FUERA"));
    salida << QStringLiteral("  memoria pico:      %1 MiB (antes de importar %2 MiB; objetivo < %3 MiB) %4\n")
                  .arg(memoria, 0, 'f', 1).arg(memoriaAntes, 0, 'f', 1).arg(TopeMemoriaMiB)
                  .arg(memoria < TopeMemoriaMiB ? QStringLiteral("ok") : QStringLiteral("FUERA"));
    salida << QStringLiteral("  mismas filas:      %1 (%2)\n")
                  .arg(huellaVelora == huellaPython ? QStringLiteral("sí") : QStringLiteral("NO"), huellaVelora);
    if (huellaVelora != huellaPython)
        salida << QStringLiteral("  Python:            %1\n").arg(huellaPython);
    salida.flush();
    return huellaVelora == huellaPython;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int filas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTextStream salida(stdout);
    try {
        // Clean, then with rows that go to the log instead of into the table.
        const bool limpio = caso(filas, 0, salida);
        const bool conErrores = caso(filas, 1000, salida);
        return limpio && conErrores ? 0 : 1;
    } catch (const std::exception &e) {
        salida << "bench_importar: " << e.what() << Qt::endl;
        return 1;
    }
}
