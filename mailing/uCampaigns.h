#pragma once

#include "uDatosCorreo.h"
#include "uPersonas.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>
#include <QVariant>

#include <array>
#include <map>
#include <memory>
#include <optional>

class QWidget;
class TdmBase;
class TdmCampaigns;
class TIndiceCorreos;
class TVentanasCampaign;
namespace Db {
class Connection;
class DataSet;
}

// Sending state of a whole campaign (column Campaigns.Status).
enum TCampaignStatus : int { csPendiente = 0, csEnviando = 1, csEnviada = 2, csEnviadaConError = 3 };

// Display text of each TCampaignStatus, by value.
inline constexpr std::array<QStringView, 4> CampaignStatusTexto = {u"Pendiente", u"Enviando", u"Enviado",
                                                                   u"Enviado / Error"};

// A campaign reads as sent (with or without errors) only once no To row is left to send;
// until then it is pending. `status` is the stored one, `paraSinEnviar` its To rows to send.
constexpr TCampaignStatus StatusSegunPendientes(TCampaignStatus status, int paraSinEnviar)
{
    const bool enviada = status == csEnviada || status == csEnviadaConError;
    return enviada && paraSinEnviar > 0 ? csPendiente : status;
}

// The Correos rows a sending run can still send: To rows with status 0. CC and BCC rows are
// never sent on their own; a row without a kind loads as a To recipient.
inline constexpr QStringView CondicionParaSinEnviar = u"Status = 0 and ifnull(Tipo_Mail, 0) = 0";

// Merge tags, and the Correos column each one stands for, position by position.
inline constexpr std::array<QStringView, 7> EtiquetasPersonalizacion = {
    u"[RAZON_SOCIAL]", u"[RAZON_COMERCIAL]", u"[TITULO]", u"[NOMBRE]", u"[APELLIDO]", u"[PUESTO]", u"[GIRO]"};
inline constexpr std::array<QStringView, 7> ColumnasPersonalizacion = {
    u"Razon_Social", u"Razon_Comercial", u"Titulo", u"Nombre", u"Apellido", u"Puesto", u"Giro"};

// Accented letters and their HTML entities, position by position.
inline constexpr std::array<QStringView, 12> Acentos = {u"Á", u"É", u"Í", u"Ó", u"Ú", u"á",
                                                        u"é", u"í", u"ó", u"ú", u"Ñ", u"ñ"};
inline constexpr std::array<QStringView, 12> AcentosHTML = {
    u"&Aacute;", u"&Eacute;", u"&Iacute;", u"&Oacute;", u"&Uacute;", u"&aacute;",
    u"&eacute;", u"&iacute;", u"&oacute;", u"&uacute;", u"&Ntilde;", u"&ntilde;"};

// One campaign: the file <campaigns folder>/<name>.cam (tables Campaigns and Correos), its
// subject, HTML body, attachments, chosen contact persons and To/CC/BCC recipients.
// The body file "{UID}.html" and picture folder "{UID}_files/" beside it are not touched here.
//
// After Cargar or Guardar the file stays open for the row operations until Cerrar. The sending
// thread uses FindPara, getCorreoValor, setCorreoValor, CorreoPost, the counts, Texto and the
// Status and FechaEnviado setters while the main thread leaves the campaign alone.
class TCampaign
{
public:
    TCampaign(TdmBase *owner, const QString &nombre);
    ~TCampaign();
    TCampaign(const TCampaign &) = delete;
    TCampaign &operator=(const TCampaign &) = delete;

    TdmBase *Owner() const { return FOwner; }
    // The recipient rows, for grids (wrap in Db::DataSetModel).
    Db::DataSet *DataSourceCorreos() const;

    // The campaigns folder followed by the name and ".cam". A name that is no plain file name
    // (path separators, "..", control characters) throws ECampaignError.
    QString ArchivoCampaign() const;
    QUuid UID() const { return FUID; }
    // Braced, upper-case: the name of the body file and the picture folder.
    QString UIDTexto() const { return TextoUID(FUID); }
    TPersonas Personas() const { return FPersonas; }
    void setPersonas(TPersonas personas) { FPersonas = personas; }
    TCampaignStatus Status() const { return FStatus; }
    // Stored in the file at once while it is open.
    void setStatus(TCampaignStatus status);
    QDateTime Fecha() const { return FFecha; }
    void setFecha(const QDateTime &fecha) { FFecha = fecha; }
    QDateTime FechaEnviado() const { return FFechaEnviado; }
    // Stored in the file at once while it is open.
    void setFechaEnviado(const QDateTime &fecha);
    QString NombreCampaign() const { return FNombreCampaign; }
    // An empty subject takes the name too.
    void setNombreCampaign(const QString &nombre);
    QString Asunto() const { return FAsunto; }
    void setAsunto(const QString &asunto) { FAsunto = asunto; }
    // The HTML body, line by line.
    const QStringList &Body() const { return FBody; }
    QStringList &Body() { return FBody; }
    void setBody(const QStringList &lineas) { FBody = lineas; }
    // The body as plain text.
    QString Texto() const;
    // Name and address only. A campaign carries no sender of its own (the sending account
    // gives it), so From and Sender are empty; ReplyTo is empty when there is none.
    TDatosCorreo From() const { return {}; }
    TDatosCorreo Sender() const { return {}; }
    TDatosCorreo ReplyTo() const { return FReplyTo; }
    // Empty clears it.
    void setReplyTo(const QString &correo);
    const TListaCorreos &CCList() const { return FCCList; }
    TListaCorreos &CCList() { return FCCList; }
    const TListaCorreos &BCCList() const { return FBCCList; }
    TListaCorreos &BCCList() { return FBCCList; }
    const TListaCorreos &Recipients() const { return FRecipients; }
    TListaCorreos &Recipients() { return FRecipients; }
    // Full paths, in order.
    const QStringList &Attachments() const { return FAttachments; }
    QStringList &Attachments() { return FAttachments; }
    // The main database's file name, as TDatosBase::NombreBase gives it.
    QString Base() const { return FBase; }
    void setBase(const QString &base) { FBase = base; }

    // Counted by the open file on every call.
    int TotalCorreos() const;
    int TotalCorreosSinEnviar() const;
    int TotalCorreosEnviados() const;
    int TotalCorreosError() const;
    // Rows of kind To still to send: what a sending run can still send (CC and BCC rows are
    // never sent on their own).
    int TotalParaSinEnviar() const;

    // Resets the object to a new, unsaved campaign "Nueva campaña" of the main database `base`.
    bool Nueva(const QString &base);
    // True when the campaign's file does not exist.
    bool EsNueva() const;
    // Reads the file into this object, replacing its recipients and attachments. A missing
    // file or table, a bad UID or an address repeated within one kind throws.
    void Cargar();
    // Writes the object to its file, creating it when missing, in one transaction: on a
    // failure nothing changes and the error is thrown. Rows already in the file are matched
    // on kind and address; they keep their status and sending results.
    bool Guardar();
    void Cerrar();

    // Row operations on Correos; the current row is the current recipient.
    // Moves to the first row whose address is `correo` exactly, case and all (saving stores
    // A to Z in lower case), of any kind; false, staying put, when there is none. Looked up in
    // an index of the rows, as FindPara.
    bool Find(const QString &correo);
    // The sender's way to a recipient's row: the first To row whose address, with A to Z
    // lowered, is `clave`, a key of Recipients(). A CC or BCC row of the same address may come
    // first, and a file written elsewhere may hold capitals. Looked up in an index of the rows,
    // so a run over every recipient stays linear.
    bool FindPara(const QString &clave);
    // Null while the file is closed. An unknown column throws Db::Error.
    QVariant getCorreoValor(const QString &campo) const;
    // The current row's Status as the file holds it now: the loaded rows may be older than
    // another program's writes. Null when there is no such row.
    QVariant StatusEnArchivo();
    // Written only by CorreoPost.
    void setCorreoValor(const QString &campo, const QVariant &valor);
    void CorreoPost();
    // Marks the current row to be sent again; its sending results stay.
    void CorreoReenviar();
    void CorreoEliminar();
    void CorreosActualizar();
    // Straight on the file: the rows shown and the maps see it after CorreosActualizar or Cargar.
    bool CambiarStatus(qint64 rowid, TCorreoStatus status);
    // Every row whose address is `correo` exactly, case and all.
    bool CambiarStatus(const QString &correo, TCorreoStatus status);

    static QString TextoUID(const QUuid &uid);

    // The windows on a campaign (through the owner's TCampaigns::Ventanas).
    // The campaign dialog of the dialog library on the campaigns folder; true when confirmed.
    bool ShowEditCampaign();
    // The message window on a campaign of its own, loaded from this one's file when it
    // exists; this object is not changed. Modal: true when it closed positively. Otherwise it
    // is shown without waiting and frees itself when closed: false.
    bool ShowEditor(bool modal);
    // A new message window of `dm`, shown without waiting and in front, with the contact
    // persons and To recipients given. It frees itself when closed, or with `dm`.
    static QWidget *ShowMailEditor(TdmBase *dm);
    static QWidget *ShowMailEditor(TdmBase *dm, const TPersonaSeleccionados *personas);
    static QWidget *ShowMailEditor(TdmBase *dm, const TPersonaSeleccionados *personas,
                                   const TListaCorreos *recipients);

    // The open campaign file, for a sender that tunes how its writes reach the disk.
    Db::Connection &Conexion();

private:
    void GuardarEnCampaign(const QString &columna, const QVariant &valor);
    void EscribirCampaign();
    void EscribirCorreos();
    void AgregarCorreo(TDatosCorreo datos);
    int ContarCorreos(std::optional<TCorreoStatus> status) const;
    TListaCorreos &Lista(TTipoDireccion tipo);

    TdmBase *FOwner;
    std::unique_ptr<TdmCampaigns> FdmCampaigns;
    std::unique_ptr<TIndiceCorreos> FIndice;
    QString FNombreCampaign;
    QDateTime FFecha;
    QUuid FUID;
    TCampaignStatus FStatus = csPendiente;
    QDateTime FFechaEnviado;
    QStringList FAttachments;
    TPersonas FPersonas;
    TListaCorreos FCCList;
    TListaCorreos FRecipients;
    TListaCorreos FBCCList;
    QString FBase;
    QString FAsunto;
    QStringList FBody;
    TDatosCorreo FReplyTo;
};

// The campaign files of a folder, one unloaded TCampaign per file. Listing again replaces
// every object, so pointers taken from Items are valid until the next listing.
class TCampaigns
{
public:
    using TItems = std::map<QString, std::unique_ptr<TCampaign>>;

    explicit TCampaigns(TdmBase *owner);
    ~TCampaigns();
    TCampaigns(const TCampaigns &) = delete;
    TCampaigns &operator=(const TCampaigns &) = delete;

    TdmBase *Owner() const { return FOwner; }
    // Full paths, sorted by file name.
    const QStringList &Archivos() const { return FArchivos; }
    // Keyed by file name without ".cam".
    const TItems &Items() const { return FItems; }
    QString Ruta() const { return FRuta; }

    // Lists every "*.cam" (exactly, with case) directly in `ruta`. A missing folder throws
    // EOSError, the list left empty.
    void CargarCampaigns(const QString &ruta);
    // Lists the campaigns folder.
    void CargarCampaigns();
    void Actualizar() { CargarCampaigns(); }
    // Deletes a campaign file given by full path; true when it is gone afterwards. A path
    // outside the campaigns folder is refused (false).
    bool Eliminar(const QString &nombre) const;

    // The campaign windows. They come from the window layer through the TVentanasCampaign
    // this store is given; without one they throw.
    void setVentanas(std::unique_ptr<TVentanasCampaign> ventanas);
    const TVentanasCampaign &Ventanas() const;

private:
    void Limpiar();

    TdmBase *FOwner;
    QStringList FArchivos;
    TItems FItems;
    QString FRuta;
    std::unique_ptr<TVentanasCampaign> FVentanas;
};

