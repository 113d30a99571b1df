#include "uConstructorCorreo.h"

#include "OsError.h"
#include "db/Values.h"
#include "files/FileNames.h"
#include "uCampaigns.h"
#include "uListaTexto.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace ConstructorCorreo {

namespace {

constexpr QChar Comilla = u'"';
constexpr QLatin1String EsquemaCid("cid:");
constexpr QLatin1String SufijoImagenes("_files/");
// Read-receipt requests: the standard header and the older one some programs still honour.
constexpr const char *EncabezadosAcuse[] = {"Disposition-Notification-To", "Return-Receipt-To"};

// Characters at or below the space removed from both ends; `quitadosInicio` tells how many
// went from the start.
QString recortar(const QString &texto, qsizetype &quitadosInicio)
{
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto.at(inicio).unicode() <= u' ')
        ++inicio;
    while (fin > inicio && texto.at(fin - 1).unicode() <= u' ')
        --fin;
    quitadosInicio = inicio;
    return texto.mid(inicio, fin - inicio);
}

// `texto` with every line break (CR LF, CR or LF) as CR LF and one after its last line, as a
// line list would give it back.
void anexarPorLineas(QString &salida, QStringView texto)
{
    for (qsizetype p = 0; p < texto.size(); ++p) {
        const QChar c = texto.at(p);
        if (c == u'\r' || c == u'\n') {
            salida += QStringLiteral("\r\n");
            if (c == u'\r' && p + 1 < texto.size() && texto.at(p + 1) == u'\n')
                ++p;
        } else {
            salida += c;
        }
    }
    if (!texto.isEmpty() && texto.back() != u'\r' && texto.back() != u'\n')
        salida += QStringLiteral("\r\n");
}

// Every `etiqueta` in `texto` becomes " valor ", the whole text trimmed. With `porLineas` the
// text before each tag goes through a line list first, so the value starts a new line. The
// search goes on behind the value, so a value holding the tag is not replaced again.
//
// One pass: the text before a tag is what the previous replacements left (already in line
// form) plus the original text since the last tag. Trimming at each replacement only ever
// removes blanks from the ends, so it is done once at the end with the same result.
bool reemplazar(QString &texto, QStringView etiqueta, const QString &valor, bool porLineas)
{
    qsizetype p = texto.indexOf(etiqueta);
    if (p < 0)
        return false;
    QString salida;
    salida.reserve(texto.size() + texto.size() / 4);
    qsizetype desde = 0;       // the original text not yet copied
    qsizetype enLineas = 0;    // salida before this is in line form already
    while (p >= 0) {
        const QStringView tramo = QStringView(texto).mid(desde, p - desde);
        if (porLineas) {
            QString pendiente = salida.mid(enLineas);
            pendiente += tramo;
            salida.truncate(enLineas);
            anexarPorLineas(salida, pendiente);
            enLineas = salida.size();
        } else {
            salida += tramo;
        }
        salida += u' ';
        salida += valor;
        salida += u' ';
        desde = p + etiqueta.size();
        p = texto.indexOf(etiqueta, desde);
    }
    salida += QStringView(texto).mid(desde);
    qsizetype quitados = 0;
    texto = recortar(salida, quitados);
    return true;
}

bool reemplazarEtiquetas(QString &texto, const TValoresPersonalizacion &valores, bool porLineas)
{
    bool cambiado = false;
    for (size_t k = 0; k < EtiquetasPersonalizacion.size(); ++k)
        cambiado |= reemplazar(texto, EtiquetasPersonalizacion[k], valores[k], porLineas);
    return cambiado;
}

QString nombreCompleto(const TDatosCorreo &datos)
{
    return datos.Nombre() + u' ' + datos.Apellido();
}

// The position of the double quote that closes a reference starting at `p`; -1 when its
// line has none.
qsizetype cierreReferencia(const QString &texto, qsizetype p)
{
    for (qsizetype q = p; q < texto.size(); ++q) {
        const QChar c = texto.at(q);
        if (c == Comilla)
            return q;
        if (c == u'\r' || c == u'\n')
            break;
    }
    return -1;
}

// A byte-order mark names the encoding; without one, UTF-8 when the bytes are valid UTF-8,
// else Windows-1252 (files saved by older editors). Nothing when there is no such file.
std::optional<QString> leerTextoHtml(const QString &archivo)
{
    // Opened without blocking and read only when it is a plain file: a FIFO would hang the run.
    const int fd = ::open(QFile::encodeName(archivo).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw EOSError::fromErrno(errno, archivo);
    }
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat datos;
    if (::fstat(fd, &datos) != 0)
        throw EOSError::fromErrno(errno, archivo);
    if (!S_ISREG(datos.st_mode))
        throw EOSError::fromErrno(EINVAL, archivo);
    return Db::Values::decodeTextFile(file.readAll());
}

} // namespace

TValoresPersonalizacion ValoresPersonalizacion(const TDatosCorreo &datos)
{
    // In the order of ColumnasPersonalizacion.
    return {datos.RazonSocial(), datos.RazonComercial(), datos.Titulo(), datos.Nombre(),
            datos.Apellido(),    datos.Puesto(),         datos.Giro()};
}

TCorreo CorreoDeCampaign(const TCampaign &campaign)
{
    TCorreo correo;
    correo.Asunto = campaign.Asunto();
    correo.UID = campaign.UIDTexto();
    correo.Body = campaign.Body();
    correo.TextoPlano = campaign.Texto();
    correo.Attachments = campaign.Attachments();
    for (auto cc = campaign.CCList().cbegin(); cc != campaign.CCList().cend(); ++cc)
        correo.CC << Mime::Mailbox{nombreCompleto(cc.value()), cc.key()};
    return correo;
}

TCorreo CorreoPara(TCorreo base, const TDatosCorreo &para, const TValoresPersonalizacion &valores,
                   const TDatosEnvio &datos)
{
    base.Correo = para.Correo();
    base.NombrePara = nombreCompleto(para);
    base.Valores = valores;
    base.Datos = datos;
    return base;
}

namespace {

QString archivoCuerpo(const TCorreo &correo)
{
    return correo.Datos.RutaCampaigns + correo.UID + QStringLiteral(".html");
}

} // namespace

QStringList CuerpoHtml(const TCorreo &correo)
{
    const std::optional<QString> texto = leerTextoHtml(archivoCuerpo(correo));
    return texto ? ListaTexto::Lineas(*texto) : correo.Body;
}

QStringList TCuerpos::Leer(const TCorreo &correo)
{
    const QString archivo = archivoCuerpo(correo);
    // Looked at before it is read: a change in between only makes the next mail read it again.
    const std::optional<FileStamp> estampa = FileStamp::of(archivo);
    if (!estampa)
        return CuerpoHtml(correo);
    QMutexLocker candado(&m_mutex);
    const auto leido = m_leidos.constFind(archivo);
    if (leido != m_leidos.cend() && leido->estampa == *estampa)
        return leido->lineas;
    candado.unlock();
    QStringList lineas = CuerpoHtml(correo);
    candado.relock();
    m_leidos.insert(archivo, {*estampa, lineas});
    return lineas;
}

TCorreoListo Preparar(const TCorreo &correo, TCuerpos *cuerpos)
{
    TCorreoListo listo;
    try {
        listo.Html = cuerpos ? cuerpos->Leer(correo) : CuerpoHtml(correo);
        listo.Texto = ListaTexto::Lineas(correo.TextoPlano);
        try {
            listo.Adjuntos = ConstruirCorreo(listo.Msg, correo, listo.Html, listo.Texto, &listo.ImagenesOmitidas);
        } catch (const Mime::Error &e) {
            listo.ErrorEncabezado = e;
            return listo;
        }
        try {
            listo.Bytes = listo.Msg.toBytes(); // reads the pictures and attachments
        } catch (const Mime::Error &e) {
            listo.ErrorArchivo = e;
        }
    } catch (...) {
        listo.Error = std::current_exception();
    }
    return listo;
}

TValoresPersonalizacion ValoresPersonalizacion(const TCampaign &campaign)
{
    TValoresPersonalizacion valores;
    for (size_t k = 0; k < ColumnasPersonalizacion.size(); ++k)
        valores[k] = campaign.getCorreoValor(ColumnasPersonalizacion[k].toString()).toString();
    return valores;
}

QString PersonalizacionAsunto(QString asunto, const TValoresPersonalizacion &valores)
{
    reemplazarEtiquetas(asunto, valores, false);
    return asunto;
}

QStringList PersonalizacionContenido(QStringList lineas, const TValoresPersonalizacion &valores)
{
    QString texto = ListaTexto::Texto(lineas);
    if (reemplazarEtiquetas(texto, valores, true))
        lineas = ListaTexto::Lineas(texto);
    return lineas;
}

QStringList CambiarAcentos(QStringList lineas)
{
    // One pass over the text; every letter of Acentos is a single UTF-16 unit.
    const QString texto = ListaTexto::Texto(lineas);
    QString resultado;
    resultado.reserve(texto.size() + texto.size() / 8);
    for (const QChar c : texto) {
        const auto acento = c.unicode() < 0xC0 ? Acentos.cend()
                                               : std::find(Acentos.cbegin(), Acentos.cend(), QStringView(&c, 1));
        if (acento == Acentos.cend())
            resultado.append(c);
        else
            resultado.append(AcentosHTML[size_t(acento - Acentos.cbegin())]);
    }
    return ListaTexto::Lineas(resultado);
}

namespace {

// Calls `cada(inicio, cierre, nombre)` for every picture reference "{UID}_files/<name>" of
// `texto` that ends on its line and names a plain file.
template <typename Cada>
void referenciasImagenes(const QString &texto, const QString &prefijo, Cada &&cada)
{
    qsizetype p = texto.indexOf(prefijo);
    while (p >= 0) {
        const qsizetype q = cierreReferencia(texto, p);
        if (q < 0) {
            p = texto.indexOf(prefijo, p + prefijo.size());
            continue;
        }
        const QString nombre = texto.mid(p, q - p).remove(prefijo);
        // The name comes from the body file: never a path out of the picture folder.
        if (FileNames::isPlainFileName(nombre))
            cada(p, q, nombre);
        p = texto.indexOf(prefijo, q);
    }
}

// A text built from another with some of its ranges replaced, in order; the rest is copied
// as it is, and only when something was replaced.
class TEmpalme
{
public:
    explicit TEmpalme(const QString &texto)
        : m_texto(texto)
    {
    }
    // The range [inicio, fin) goes; returns the result, for the caller to append what replaces it.
    QString &Reemplazar(qsizetype inicio, qsizetype fin)
    {
        m_resultado.append(QStringView(m_texto).mid(m_copiado, inicio - m_copiado));
        m_copiado = fin;
        m_cambiado = true;
        return m_resultado;
    }
    // Puts the result into `destino` (which may be the text itself); false, leaving it alone,
    // when nothing was replaced.
    bool Aplicar(QString &destino)
    {
        if (!m_cambiado)
            return false;
        m_resultado.append(QStringView(m_texto).mid(m_copiado));
        destino = std::move(m_resultado);
        return true;
    }

private:
    const QString &m_texto;
    QString m_resultado;
    qsizetype m_copiado = 0;
    bool m_cambiado = false;
};

// ProcesarImagenes on the HTML as one text, CR LF after each line.
bool procesarImagenes(Mime::MessageBuilder &msg, QString &texto, const QString &uid, const QString &rutaCampaigns)
{
    const QString prefijo = uid + SufijoImagenes;
    const QString carpeta = rutaCampaigns + prefijo;
    QHash<QString, QString> cids; // file name -> Content-ID
    TEmpalme empalme(texto);
    referenciasImagenes(texto, prefijo, [&](qsizetype p, qsizetype q, const QString &nombre) {
        auto cid = cids.constFind(nombre);
        if (cid == cids.cend())
            cid = cids.insert(nombre, msg.addInlinePicture(carpeta + nombre));
        empalme.Reemplazar(p, q).append(EsquemaCid).append(*cid);
    });
    return empalme.Aplicar(texto);
}

} // namespace

bool ProcesarImagenes(Mime::MessageBuilder &msg, QStringList &html, const QString &uid, const QString &rutaCampaigns)
{
    QString texto = ListaTexto::Texto(html);
    if (!procesarImagenes(msg, texto, uid, rutaCampaigns))
        return false;
    html = ListaTexto::Lineas(texto);
    return true;
}

QStringList ArchivosDeCampaign(const TCorreo &correo)
{
    const QString prefijo = correo.UID + SufijoImagenes;
    const QString carpeta = correo.Datos.RutaCampaigns + prefijo;
    // As the mails refer to them: after the accented letters became entities.
    const QString texto = ListaTexto::Texto(CambiarAcentos(CuerpoHtml(correo)));
    QStringList archivos;
    referenciasImagenes(texto, prefijo, [&](qsizetype, qsizetype, const QString &nombre) {
        if (!archivos.contains(carpeta + nombre))
            archivos << carpeta + nombre;
    });
    for (const QString &adjunto : correo.Attachments) {
        if (!archivos.contains(adjunto))
            archivos << adjunto;
    }
    return archivos;
}

namespace {

// A reference to a file of this machine: no scheme (a path), a drive letter, or file:.
// Web addresses (also "//host/...") and embedded pictures are not.
bool esReferenciaLocal(const QString &referencia)
{
    const QString src = referencia.trimmed();
    if (src.startsWith(QLatin1String("//")) && !src.startsWith(QLatin1String("///")))
        return false;
    const QUrl url(src);
    const QString esquema = url.scheme();
    return esquema.isEmpty() || esquema.size() == 1 || esquema.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}

// The reference as the body file held it, for the report.
QString sinEntidades(QString texto)
{
    for (size_t i = 0; i < Acentos.size(); ++i)
        texto.replace(AcentosHTML[i].toString(), Acentos[i].toString());
    return texto.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// QuitarImagenesLocales on the HTML as one text.
QStringList quitarImagenesLocales(QString &texto)
{
    // Quoted values may hold a ">" of their own.
    static const QRegularExpression imagen(QStringLiteral("<img\\b(?:[^>\"']|\"[^\"]*\"|'[^']*')*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression src(QStringLiteral("\\ssrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList omitidas;
    TEmpalme empalme(texto);
    for (auto it = imagen.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRegularExpressionMatch r = src.match(m.captured());
        if (!r.hasMatch())
            continue;
        const QString referencia = sinEntidades(r.captured(1) + r.captured(2) + r.captured(3));
        if (!esReferenciaLocal(referencia))
            continue;
        if (!omitidas.contains(referencia))
            omitidas << referencia;
        empalme.Reemplazar(m.capturedStart(), m.capturedEnd());
    }
    empalme.Aplicar(texto);
    return omitidas;
}

} // namespace

QStringList QuitarImagenesLocales(QStringList &html)
{
    QString texto = ListaTexto::Texto(html);
    const QStringList omitidas = quitarImagenesLocales(texto);
    if (!omitidas.isEmpty())
        html = ListaTexto::Lineas(texto);
    return omitidas;
}

QString TextoImagenOmitida(const QString &referencia)
{
    return QStringLiteral("La imagen \"%1\" se quitó del correo: es un archivo de este equipo que no está en la "
                          "carpeta de imágenes de la campaña.")
        .arg(referencia);
}

void AgregarAdjunto(Mime::MessageBuilder &msg, const QString &archivo)
{
    msg.addAttachment(archivo);
}

bool ConstruirCorreo(Mime::MessageBuilder &msg, const TCampaign &campaign, const QString &correo,
                     const TValoresPersonalizacion &valores, QStringList &html, QStringList &texto,
                     const TDatosEnvio &datos)
{
    const TCorreo datosCorreo =
        CorreoPara(CorreoDeCampaign(campaign), campaign.Recipients().value(correo), valores, datos);
    return ConstruirCorreo(msg, datosCorreo, html, texto);
}

bool ConstruirCorreo(Mime::MessageBuilder &msg, const TCorreo &correo, QStringList &html, QStringList &texto,
                     QStringList *omitidas)
{
    const TValoresPersonalizacion &valores = correo.Valores;
    const TDatosEnvio &datos = correo.Datos;
    msg = Mime::MessageBuilder();
    msg.setSubject(PersonalizacionAsunto(correo.Asunto, valores));
    html = PersonalizacionContenido(std::move(html), valores);
    texto = PersonalizacionContenido(std::move(texto), valores);
    html = CambiarAcentos(std::move(html));

    // One text for the steps that follow, the lines again only when they changed it.
    QString cuerpo = ListaTexto::Texto(html);
    const bool imagenes = procesarImagenes(msg, cuerpo, correo.UID, datos.RutaCampaigns);
    const QStringList locales = quitarImagenesLocales(cuerpo);
    if (imagenes || !locales.isEmpty())
        html = ListaTexto::Lineas(cuerpo);
    if (omitidas)
        *omitidas << locales;
    const bool adjuntos = imagenes || !correo.Attachments.isEmpty();
    // Mail with files goes as multipart/mixed with the HTML alone; otherwise the plain text
    // comes first as its alternative.
    if (!adjuntos)
        msg.setTextBody(ListaTexto::Texto(texto));
    msg.setHtmlBody(cuerpo);
    msg.setForceMixed(adjuntos);
    for (const QString &archivo : correo.Attachments)
        AgregarAdjunto(msg, archivo);

    for (const Mime::Mailbox &cc : correo.CC)
        msg.addCc(cc);
    msg.setOrganization(datos.Empresa);
    const Mime::Mailbox remitente{datos.Nombre, datos.CorreoElectronico};
    msg.setFrom(remitente);
    if (!datos.RespuestaMail.isEmpty())
        msg.setReplyTo({QString(), datos.RespuestaMail});
    if (datos.RespuestaLectura) {
        for (const char *encabezado : EncabezadosAcuse)
            msg.addAddressHeader(encabezado, {remitente});
    }
    msg.addTo({correo.NombrePara, correo.Correo});
    return adjuntos;
}

} // namespace ConstructorCorreo
