/*
 * Replaces the installed reneva in one console run. It ends running copies, lets TIntercambio
 * recover an exchange left by an earlier run, downloads the signed archive into a staging folder,
 * unpacks it, swaps the files step by step and opens the new program. An exception during that
 * work undoes the exchange if one exists and reports the error. A termination signal held by the
 * exchange ends the run without opening reneva, and Ejecutar returns 0 on each of its paths.
 */
#include "dRenup.h"

#include "uArranque.h"
#include "uDescargas.h"
#include "uErrores.h"
#include "uFuncionesXE.h"
#include "uIntercambio.h"
#include "uMyMessage.h"
#include "uNombres.h"
#include "uVersionInfo.h"

#include "archive/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Writes to a stream it does not own or close. Each text is flushed at once, because the progress
// dots are written without a line end and could otherwise stay in the buffer.
class Consola
{
public:
    explicit Consola(FILE *salida) : m_salida(salida) {}
    void texto(const QString &t) const
    {
        std::fputs(t.toLocal8Bit().constData(), m_salida);
        std::fflush(m_salida);
    }
    void linea(const QString &t = QString()) const { texto(t + u'\n'); }
    // The original's CR LF written as a line: two line ends.
    void pausa() const { texto(QStringLiteral("\n\n")); }

private:
    FILE *m_salida;
};

const QChar kPunto(0x00B7);

// A termination signal held while files were moving: the folder is whole, the run ends here.
int detenido(const Consola &consola, int senal)
{
    consola.linea(QStringLiteral("Se recibió la señal %1; %2 se cierra sin abrir %3.")
                      .arg(QString::fromLatin1(HeldSignals::name(senal)), Nombres::Renup, Nombres::Reneva));
    return 0;
}

} // namespace

// cleanPath drops a trailing slash, so "/opt/x" and "/opt/x/" both end up as "/opt/x/". Other code
// here appends file names directly and relies on that slash.
TdmRenup::TdmRenup(QString carpeta)
    : m_carpeta(QDir::cleanPath(carpeta) + u'/')
{
}

int TdmRenup::Ejecutar(FILE *salida, FILE *entrada)
{
    const Consola consola(salida);
    QDir::setCurrent(m_carpeta);
    // The result is ignored, since finding no running copy is a normal start.
    TerminarProceso(Nombres::Reneva);

    QString version;
    try {
        version = TDravikFileVersion(QCoreApplication::applicationFilePath()).Version();
    } catch (const std::exception &) {
        // a build without a version stamp
    }
    const QString raya(80, kPunto);
    consola.linea(raya);
    consola.linea(QStringLiteral("%1 Actualización de %2").arg(kPunto).arg(Nombres::Reneva));
    consola.linea(QStringLiteral("%1 Renup version %2").arg(kPunto).arg(version));
    consola.linea(QStringLiteral("%1 Dravik Software - software de actualización").arg(kPunto));
    consola.linea(raya);
    consola.linea();

    // Before anything is fetched: the folder holds a whole set of files again.
    int senal = 0;
    // An error here is printed and the run goes on; the exchange created after the download
    // reports its own recovery and stops the update if that is incomplete. This first object is
    // gone before the second one is built on the same folder.
    try {
        const TIntercambio recuperacion(m_carpeta);
        for (const QString &linea : recuperacion.Recuperado().lineas)
            consola.linea(linea);
        senal = recuperacion.Senal();
    } catch (const std::exception &e) {
        consola.linea(TextoError(e));
    }
    if (senal != 0)
        return detenido(consola, senal);

    // Staging sits inside the program folder, which normally keeps it on the same file system as
    // the files it will replace. Declared before the exchange, it is also destroyed after it.
    QTemporaryDir preparacion(m_carpeta + QStringLiteral(".renup-XXXXXX"));
    // Lives outside the try block so that the handler can undo the steps; while it is null, no
    // exchange has been set up.
    std::unique_ptr<TIntercambio> intercambio;
    try {
        if (!preparacion.isValid())
            throw EActualizacion(QStringLiteral("No se pudo crear la carpeta de preparación en %1: %2").arg(m_carpeta, preparacion.errorString()));
        const QDir preparada(preparacion.path());
        const QString paquete = preparada.filePath(Nombres::ZipReneva);
        const QString contenido = preparada.filePath(QStringLiteral("contenido"));

        const QString url = Nombres::ServidorActualizaciones() + QStringLiteral("/updates/") + Nombres::ZipReneva;
        consola.linea(QStringLiteral("Iniciando descarga de %1 (%2)").arg(Nombres::ZipReneva, url));
        consola.texto(QStringLiteral("Descargando, espere"));
        {
            TDescargador descargador(m_carpeta + Nombres::Confianza);
            descargador.setEsperaMaxima(m_esperaMaxima);
            // Starting at -1 lets a first report of 0 bytes print a dot too. Reports of 0, 4096
            // and 4096 give two dots, as the repeated count is skipped.
            qint64 ultimo = -1;
            descargador.setProgreso([&](qint64 recibidos, qint64) {
                if (recibidos != ultimo) { // one dot for each piece that arrives
                    consola.texto(QString(kPunto));
                    ultimo = recibidos;
                }
                return true;
            });
            try {
                // Unpacking comes second, so a download that throws leaves nothing unpacked.
                descargador.BajarFirmado(url, paquete);
                ZipArchive::extractAll(paquete, contenido);
            } catch (...) {
                // Ends the line of dots before the error goes on to the outer handler, which
                // prints the message.
                consola.linea(QStringLiteral("Listo"));
                consola.pausa();
                throw;
            }
        }
        consola.linea(QStringLiteral("Listo"));
        consola.pausa();
        // Checked before any installed file moves; otherwise the old reneva would be put aside
        // with nothing to take its place.
        if (!QFileInfo(QDir(contenido).filePath(Nombres::Reneva)).isFile())
            throw EActualizacion(QStringLiteral("El archivo %1 no contiene %2.").arg(Nombres::ZipReneva, Nombres::Reneva));

        intercambio = std::make_unique<TIntercambio>(m_carpeta);
        for (const QString &linea : intercambio->Recuperado().lineas)
            consola.linea(linea);
        if (intercambio->Recuperado().resultado == TIntercambio::Recuperacion::Resultado::Incompleta)
            throw EActualizacion(intercambio->Recuperado().lineas.last());
        intercambio->setTrasRegistro(m_trasRegistro);
        intercambio->setPreparacion(preparacion.path());
        intercambio->Apartar(Nombres::Reneva, Nombres::NombreRespaldo(Nombres::Reneva));
        // The step count is taken between the two registrations, so it marks where the backup
        // ends. If putting reneva aside adds one step, the count is 1 and EjecutarHasta(1) stops
        // before the new files are placed.
        const int respaldo = intercambio->Pasos();
        intercambio->ColocarCarpeta(contenido);
        // Called once all steps are registered and before the first of them runs.
        intercambio->Comenzar();

        consola.linea(QStringLiteral("Respaldando %1 actual\n").arg(Nombres::Reneva));
        intercambio->EjecutarHasta(respaldo);
        consola.linea(QStringLiteral("Extrayendo %1 nuevo\n").arg(Nombres::Reneva));
        intercambio->Terminar();
        consola.linea(QStringLiteral("Limpiando\n")); // the archive goes with the staging folder
        // Read before the reset, which destroys the object that holds the signal.
        senal = intercambio->Senal();
        // With the pointer null, a failure to open the new program below is reported without
        // undoing the finished update.
        intercambio.reset();
        if (senal != 0)
            return detenido(consola, senal);
        consola.linea(QStringLiteral("Abriendo %1").arg(Nombres::Reneva));
        if (!AbrirPrograma(m_carpeta + Nombres::Reneva, m_carpeta))
            throw EActualizacion(QStringLiteral("No se pudo abrir %1.").arg(Nombres::Reneva));
        return 0;
    } catch (const std::exception &e) {
        const QStringList restaurados = intercambio ? intercambio->Deshacer() : QStringList();
        // Steps still pending may need files from staging, so the folder is kept on disk for a
        // later recovery.
        if (intercambio && intercambio->Pendiente())
            preparacion.setAutoRemove(false); // what the journal still needs
        senal = intercambio ? intercambio->Senal() : 0;
        intercambio.reset();
        consola.linea();
        consola.linea();
        consola.linea(QStringLiteral("Ocurrio un problema al descargar el software de actualizacion: "));
        consola.linea(QStringLiteral("%1: %2").arg(NombreClase(e), TextoError(e)));
        for (const QString &linea : restaurados)
            consola.linea(linea);
        // After a signal the run ends here and does not wait at the prompt.
        if (senal != 0)
            return detenido(consola, senal);
        consola.linea();
        consola.linea(QStringLiteral("Presione Enter para salir..."));
        char respuesta[256];
        // Waits for a line, or returns at once at end of input; what was typed is not used.
        std::fgets(respuesta, sizeof respuesta, entrada);
        return 0;
    }
}
