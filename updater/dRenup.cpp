#include "dRenup.h"

#include "uArranque.h"
#include "uCambios.h"
#include "uDescargas.h"
#include "uErrores.h"
#include "uFuncionesXE.h"
#include "uMyMessage.h"
#include "uNombres.h"
#include "uVersionInfo.h"

#include "archive/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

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

} // namespace

TdmRenup::TdmRenup(QString carpeta)
    : m_carpeta(QDir::cleanPath(carpeta) + u'/')
{
}

int TdmRenup::Ejecutar(FILE *salida, FILE *entrada)
{
    const Consola consola(salida);
    QDir::setCurrent(m_carpeta);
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

    const QTemporaryDir preparacion(m_carpeta + QStringLiteral(".renup-XXXXXX"));
    TCambios cambios(m_carpeta, QDir(preparacion.path()).filePath(QStringLiteral("guardados")));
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
            qint64 ultimo = -1;
            descargador.setProgreso([&](qint64 recibidos, qint64) {
                if (recibidos != ultimo) { // one dot for each piece that arrives
                    consola.texto(QString(kPunto));
                    ultimo = recibidos;
                }
                return true;
            });
            try {
                descargador.BajarFirmado(url, paquete);
                ZipArchive::extractAll(paquete, contenido);
            } catch (...) {
                consola.linea(QStringLiteral("Listo"));
                consola.pausa();
                throw;
            }
        }
        consola.linea(QStringLiteral("Listo"));
        consola.pausa();
        if (!QFileInfo(QDir(contenido).filePath(Nombres::Reneva)).isFile())
            throw EActualizacion(QStringLiteral("El archivo %1 no contiene %2.").arg(Nombres::ZipReneva, Nombres::Reneva));

        consola.linea(QStringLiteral("Respaldando %1 actual\n").arg(Nombres::Reneva));
        cambios.Apartar(Nombres::Reneva, Nombres::NombreRespaldo(Nombres::Reneva));
        consola.linea(QStringLiteral("Extrayendo %1 nuevo\n").arg(Nombres::Reneva));
        cambios.ColocarCarpeta(contenido);
        consola.linea(QStringLiteral("Limpiando\n")); // the archive goes with the staging folder
        cambios.Confirmar();
        consola.linea(QStringLiteral("Abriendo %1").arg(Nombres::Reneva));
        if (!AbrirPrograma(m_carpeta + Nombres::Reneva, m_carpeta))
            throw EActualizacion(QStringLiteral("No se pudo abrir %1.").arg(Nombres::Reneva));
        return 0;
    } catch (const std::exception &e) {
        const QStringList restaurados = cambios.Deshacer();
        consola.linea();
        consola.linea();
        consola.linea(QStringLiteral("Ocurrio un problema al descargar el software de actualizacion: "));
        consola.linea(QStringLiteral("%1: %2").arg(NombreClase(e), TextoError(e)));
        for (const QString &linea : restaurados)
            consola.linea(linea);
        consola.linea();
        consola.linea(QStringLiteral("Presione Enter para salir..."));
        char respuesta[256];
        std::fgets(respuesta, sizeof respuesta, entrada);
        return 0;
    }
}
