/*
 * Downloads files through one shared HTTP client and checks their detached signatures against a
 * trust file. BajarFirmado joins both: it fetches the file, then its signature, then calls
 * Verificar. Failures leave as EActualizacion.
 */
#include "uDescargas.h"

#include "uErrores.h"
#include "uNombres.h"

#include "signature/CodeSignature.h"

#include <QFileInfo>

namespace {

// The client settings both updaters use.
constexpr int kRedireccionesMaximas = 35;
constexpr const char *kAccept = "text/html, */*";
constexpr const char *kUserAgent = "Mozilla/5.0 (Windows NT 5.1; rv:2.0b8) Gecko/20100101 Firefox/4.0b8";
// A server that trickles below this for the wait time fails the download instead of holding the run.
constexpr int kBytesPorSegundoMinimos = 1024;

} // namespace

TDescargador::TDescargador(QString confianza)
    : m_confianza(std::move(confianza))
{
}

void TDescargador::Bajar(const QString &url, const QString &archivo)
{
    Http::Request request;
    request.url = url;
    request.maxRedirects = kRedireccionesMaximas;
    request.accept = kAccept;
    request.userAgent = kUserAgent;
    request.decompress = true;
    // Works together with the minimum rate below: by default a download fails after 60 seconds
    // under 1024 bytes per second. Neither setting limits the total time of a slow but steady
    // download.
    request.stallTimeoutSeconds = m_esperaMaxima;
    request.minBytesPerSecond = kBytesPorSegundoMinimos;
    request.progress = m_progreso;
    const Http::Result result = m_http.download(request, archivo);
    if (!result.ok())
        throw EActualizacion(QStringLiteral("No se pudo descargar %1: %2").arg(QFileInfo(archivo).fileName(), result.text()));
}

void TDescargador::BajarFirmado(const QString &url, const QString &archivo)
{
    Bajar(url, archivo);
    Bajar(url + Nombres::ExtensionFirma, archivo + Nombres::ExtensionFirma);
    // The file already has its final name when it is checked, and nothing here removes it on
    // failure, so a caller must not use it after an exception.
    Verificar(archivo);
}

void TDescargador::Verificar(const QString &archivo) const
{
    const CodeSignature::Result firma = CodeSignature::verify(archivo, archivo + Nombres::ExtensionFirma, m_confianza);
    if (!firma.ok)
        throw EActualizacion(firma.error);
}
