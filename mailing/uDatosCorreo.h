#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>

// Sending state of one recipient row (column Correos.Status).
enum TCorreoStatus : int { csPorEnviar = 0, csEnviados = 1, csError = 2 };
// Kind of address of a recipient row (column Correos.Tipo_Mail).
enum TTipoDireccion : int { tdPara = 0, tdCC = 1, tdCCO = 2 };
// Display text of each TTipoDireccion, by value.
inline constexpr std::array<QStringView, 3> TipoDireccionTexto = {u"Para", u"CC", u"CCO"};
// What the recipient frame tells its listeners.
enum TDestinatarioAccion : int { daAgregar = 0, daQuitar = 1, daLimpiar = 2 };
// The recipient frame's change event: the frame, and what happened.
using TDestinatariosChangeEvent = std::function<void(QObject *Sender, TDestinatarioAccion ADestinatarioAccion)>;

// Characters an e-mail address may not hold. Only the lower-case letters are listed.
inline constexpr std::array<QStringView, 25> CaracteresInvalidos = {
    u" ", u"(", u")", u"<", u">", u",", u";", u":", u"\"", u"[", u"]", u"ç", u"%",
    u"&", u"ñ", u"á", u"é", u"ó", u"í", u"ú", u"ä", u"ë", u"ï", u"ö", u"ü"};

// One recipient of a campaign. A value: copied on assignment.
class TDatosCorreo
{
public:
    QString Titulo() const { return FTitulo; }
    void setTitulo(const QString &valor) { FTitulo = valor; }
    // The row in Correos as last loaded; 0 when not loaded from a file.
    qint64 rowid() const { return Frowid; }
    void setRowid(qint64 valor) { Frowid = valor; }
    QString RazonComercial() const { return FRazonComercial; }
    void setRazonComercial(const QString &valor) { FRazonComercial = valor; }
    QString Giro() const { return FGiro; }
    void setGiro(const QString &valor) { FGiro = valor; }
    QString Correo() const { return FCorreo; }
    // Stores the address with the letters A to Z lowered; every other character stays.
    void SetCorreo(const QString &correo) { FCorreo = MinusculasAZ(correo); }
    QString RazonSocial() const { return FRazonSocial; }
    void setRazonSocial(const QString &valor) { FRazonSocial = valor; }
    QString Apellido() const { return FApellido; }
    void setApellido(const QString &valor) { FApellido = valor; }
    // A TCorreoStatus, kept as stored.
    int Status() const { return FStatus; }
    void setStatus(int valor) { FStatus = valor; }
    TTipoDireccion TipoMail() const { return FTipoMail; }
    void setTipoMail(TTipoDireccion valor) { FTipoMail = valor; }
    QString Nombre() const { return FNombre; }
    void setNombre(const QString &valor) { FNombre = valor; }
    QString Puesto() const { return FPuesto; }
    void setPuesto(const QString &valor) { FPuesto = valor; }

    // Copies the eight person fields; row id, status and kind stay.
    void Asignar(const TDatosCorreo &otro);

    // The address rule: not empty, exactly one at sign, none of CaracteresInvalidos, no
    // control character (a line break in an address would end up in the mail's headers), and
    // one mailbox (Mime::isMailbox: a list passed as one address would reach other people).
    static bool Validar(const QString &correo);
    bool Validar() const { return Validar(FCorreo); }

    // The letters A to Z lowered, nothing else: the form addresses are stored and keyed in.
    static QString MinusculasAZ(const QString &texto);

private:
    QString FTitulo;
    qint64 Frowid = 0;
    QString FRazonComercial;
    QString FGiro;
    QString FCorreo;
    QString FRazonSocial;
    QString FApellido;
    int FStatus = csPorEnviar;
    TTipoDireccion FTipoMail = tdPara;
    QString FNombre;
    QString FPuesto;
};

// Recipients of one kind keyed by address (A to Z lowered). Iterates in key order.
using TListaCorreos = QMap<QString, TDatosCorreo>;
