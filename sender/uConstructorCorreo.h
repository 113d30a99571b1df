#pragma once

#include "files/FileStamp.h"
#include "mime/MessageBuilder.h"
#include "uDatosCorreo.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <array>
#include <exception>
#include <optional>

class TCampaign;

// Turns a campaign and one of its To recipients into the mail for that recipient. Plain
// values in, no GUI: the sending thread calls these on its own thread.
namespace ConstructorCorreo {

// The merge values of one recipient, by position of EtiquetasPersonalizacion (a null
// column reads as empty).
using TValoresPersonalizacion = std::array<QString, 7>;

// What a mail needs besides the campaign and the recipient; the caller reads it from the
// account store, the options and the base data module.
struct TDatosEnvio
{
    QString Nombre;            // the sending account's display name
    QString CorreoElectronico; // and its address
    QString RespuestaMail;     // Reply-To; empty for none
    bool RespuestaLectura = false;
    QString Empresa;           // Organization
    QString RutaCampaigns;     // the campaigns folder, with its trailing separator

    bool operator==(const TDatosEnvio &otro) const = default;
};

// The merge columns of the campaign's current recipient row.
TValoresPersonalizacion ValoresPersonalizacion(const TCampaign &campaign);
// The same fields of a recipient as the campaign's lists hold them.
TValoresPersonalizacion ValoresPersonalizacion(const TDatosCorreo &datos);

// All that one mail is made of, copied out of the campaign, so that it can be built on any
// thread. Two equal values make the same mail.
struct TCorreo
{
    QString Correo;          // the To recipient, a key of Recipients
    QString NombrePara;      // its name, as the To header shows it
    TValoresPersonalizacion Valores;
    QString Asunto;
    QString UID;             // the campaign's, naming its body file and picture folder
    QStringList Body;        // the campaign's stored body, used when there is no body file
    QString TextoPlano;
    QStringList Attachments;
    QList<Mime::Mailbox> CC;
    TDatosEnvio Datos;

    bool operator==(const TCorreo &otro) const = default;
};

// The campaign's part of every mail of a run; Correo, NombrePara, Valores and Datos are left empty.
TCorreo CorreoDeCampaign(const TCampaign &campaign);
// `base` made into the mail to `para`.
TCorreo CorreoPara(TCorreo base, const TDatosCorreo &para, const TValoresPersonalizacion &valores,
                   const TDatosEnvio &datos);

// A built mail, or why it could not be built.
struct TCorreoListo
{
    Mime::MessageBuilder Msg;
    QByteArray Bytes;         // the message as sent
    QStringList Html;         // the bodies as sent: personalised, with entities and picture ids
    QStringList Texto;
    bool Adjuntos = false;    // carries file parts
    std::optional<Mime::Error> ErrorEncabezado; // a header value refused: nothing was written
    std::optional<Mime::Error> ErrorArchivo;    // a picture or attachment could not be read
    std::exception_ptr Error; // anything else, such as an unreadable body file
    QStringList ImagenesOmitidas; // local picture references left out of the HTML
};

// The body file <RutaCampaigns>{UID}.html when there is one (its byte-order mark, else
// UTF-8 when valid, else Windows-1252), else the stored body. Throws EOSError when the file
// is there but cannot be read.
QStringList CuerpoHtml(const TCorreo &correo);
// The body files of a run, each read again only when it changed (a run wants the body for
// every mail). Thread-safe.
class TCuerpos
{
public:
    // As CuerpoHtml.
    QStringList Leer(const TCorreo &correo);

private:
    struct TCuerpo
    {
        FileStamp estampa;
        QStringList lineas;
    };
    QMutex m_mutex;
    QHash<QString, TCuerpo> m_leidos; // by file
};

// Loads the bodies (through `cuerpos` when given), builds and writes the mail. Never throws:
// failures are in the result.
TCorreoListo Preparar(const TCorreo &correo, TCuerpos *cuerpos = nullptr);

// Each tag, case-sensitive, becomes " value " and the result is trimmed of characters at
// or below the space. A value holding its own tag is not searched again.
QString PersonalizacionAsunto(QString asunto, const TValoresPersonalizacion &valores);
// The same over the lines joined with CR LF; each value starts a new line. Lines without
// any tag come back untouched.
QStringList PersonalizacionContenido(QStringList lineas, const TValoresPersonalizacion &valores);
// The twelve accented letters of Acentos become their AcentosHTML entities.
QStringList CambiarAcentos(QStringList lineas);

// Every double-quoted reference "{UID}_files/<name>" in the HTML lines becomes "cid:<id>"
// of an inline picture <rutaCampaigns>{UID}_files/<name> added to `msg`, one picture per
// file however often it is referred to. A reference with no closing quote on its line, or
// whose name is no plain file name, is left as it is. True when a picture was added.
bool ProcesarImagenes(Mime::MessageBuilder &msg, QStringList &html, const QString &uid,
                      const QString &rutaCampaigns);
// The files that every mail of the campaign carries, each once: the pictures its body refers
// to (the body read as for a mail, without merge values) and its attachments. `correo` needs
// the campaign's part and Datos.RutaCampaigns. Throws as CuerpoHtml.
QStringList ArchivosDeCampaign(const TCorreo &correo);
// Every picture element whose reference names a file of this machine (a path, absolute or
// relative, or a file: address) is left out of the HTML lines: such a reference would carry
// the sender's path and shows nothing to the recipient. Web, cid: and data: pictures stay.
// Returns the references left out, each once, in order.
QStringList QuitarImagenesLocales(QStringList &html);
// The report line for a reference QuitarImagenesLocales left out.
QString TextoImagenOmitida(const QString &referencia);
// One attached file; read when the message is written.
void AgregarAdjunto(Mime::MessageBuilder &msg, const QString &archivo);

// Replaces `msg` with the mail to the To recipient `correo` (a key of Recipients).
// `html` and `texto` are the bodies as loaded for this mail; they are left personalised
// (and the HTML with entities and picture ids), as sent. With pictures or attachments the
// message is multipart/mixed without a plain-text part; otherwise multipart/alternative.
// Local pictures that are not embedded are left out (QuitarImagenesLocales), their
// references added to `omitidas` when given.
// Returns whether it carries file parts. Header values the builder refuses throw
// Mime::Error; files are only read by msg.toBytes().
bool ConstruirCorreo(Mime::MessageBuilder &msg, const TCampaign &campaign, const QString &correo,
                     const TValoresPersonalizacion &valores, QStringList &html, QStringList &texto,
                     const TDatosEnvio &datos);
bool ConstruirCorreo(Mime::MessageBuilder &msg, const TCorreo &correo, QStringList &html, QStringList &texto,
                     QStringList *omitidas = nullptr);

} // namespace ConstructorCorreo
