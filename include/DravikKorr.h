#pragma once

// Public interface of libDravikKorr.so, the mail library: one stored SMTP account, a compose
// window and the sending of messages that the host prepares.
//
// A host loads the library by file name (dlopen) and looks up the four exports below. Host
// and library are built with the same toolchain and Qt and share one heap: the two classes
// here are created and freed by the host; the library reads and writes their fields. Every
// export takes the host's native window id first (0: none); the library's windows are modal
// over it. Exports run synchronously on the host's GUI thread and are not reentrant.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtGlobal>

#include <memory>
#include <stdexcept>
#include <string>

// TLS protocol choice of an account.
enum TDravikCifrado : quint8 {
    cfSSLv2 = 0,
    cfSSLv23 = 1, // the highest version both sides support
    cfSSLv3 = 2,
    cfTLSv1 = 3,
    cfTLSv1_1 = 4,
    cfTLSv1_2 = 5
};

// Address texts: "Name <address>", a quoted name when it holds more than plain characters,
// or the bare address.
namespace DravikDireccion {

inline bool NombreSimple(const QString &nombre)
{
    static const QString signos = QStringLiteral(" !#$%&'*+-/=?_{}|~`");
    for (const QChar c : nombre) {
        const bool letraODigito = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (!letraODigito && !signos.contains(c))
            return false;
    }
    return true;
}

inline QString Formatear(const QString &nombre, const QString &correo)
{
    if (nombre.isEmpty() || nombre.compare(correo, Qt::CaseInsensitive) == 0)
        return correo;
    QString mostrado = nombre;
    if (!NombreSimple(nombre)) {
        mostrado.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        mostrado = u'"' + mostrado + u'"';
    }
    return mostrado + QStringLiteral(" <") + correo + u'>';
}

// Accepts what Formatear writes, a bare address and quoted names.
inline void Analizar(const QString &texto, QString &nombre, QString &correo)
{
    const QString t = texto.trimmed();
    const qsizetype abre = t.lastIndexOf(u'<');
    if (!t.endsWith(u'>') || abre < 0) {
        nombre.clear();
        correo = t;
        return;
    }
    correo = t.mid(abre + 1, t.size() - abre - 2).trimmed();
    QString n = t.left(abre).trimmed();
    if (n.size() >= 2 && n.startsWith(u'"') && n.endsWith(u'"')) {
        QString sinComillas;
        for (qsizetype i = 1; i < n.size() - 1; ++i) {
            if (n.at(i) == u'\\' && i + 1 < n.size() - 1)
                ++i;
            sinComillas += n.at(i);
        }
        n = sinComillas;
    }
    nombre = n;
}

} // namespace DravikDireccion

// The SMTP account. Plain data; every operation is inline, so a host can use all of it.
class TDravikCuentaCorreo
{
public:
    QString Nombre() const { return FNombre; }
    void setNombre(const QString &valor) { FNombre = valor; }
    QString Correo() const { return FCorreo; }
    void setCorreo(const QString &valor) { FCorreo = valor; }
    // The formatted address; written, it is parsed into Correo and Nombre.
    QString Completo() const { return DravikDireccion::Formatear(FNombre, FCorreo); }
    void setCompleto(const QString &valor) { DravikDireccion::Analizar(valor, FNombre, FCorreo); }
    QString ServidorSMTP() const { return FServidorSMTP; }
    void setServidorSMTP(const QString &valor) { FServidorSMTP = valor; }
    QString Usuario() const { return FUsuario; }
    void setUsuario(const QString &valor) { FUsuario = valor; }
    QString Clave() const { return FClave; }
    void setClave(const QString &valor) { FClave = valor; }
    // Stored with the account; sending authenticates whenever Usuario is set.
    bool Autenticacion() const { return FAutenticacion; }
    void setAutenticacion(bool valor) { FAutenticacion = valor; }
    qint32 PuertoSMTP() const { return FPuertoSMTP; }
    void setPuertoSMTP(qint32 valor) { FPuertoSMTP = valor; }
    bool UsaCifrado() const { return FUsaCifrado; }
    void setUsaCifrado(bool valor) { FUsaCifrado = valor; }
    TDravikCifrado Cifrado() const { return FCifrado; }
    void setCifrado(TDravikCifrado valor) { FCifrado = valor; }
    bool Configurado() const
    {
        return !FClave.isEmpty() && !FCorreo.isEmpty() && !FServidorSMTP.isEmpty() && !FNombre.isEmpty()
            && !FUsuario.isEmpty() && FPuertoSMTP != 0;
    }

    // Copies this account INTO `ACuentaCorreo`; its Autenticacion stays as it was.
    void Assign(TDravikCuentaCorreo &ACuentaCorreo) const
    {
        ACuentaCorreo.FNombre = FNombre;
        ACuentaCorreo.FCorreo = FCorreo;
        ACuentaCorreo.FServidorSMTP = FServidorSMTP;
        ACuentaCorreo.FUsuario = FUsuario;
        ACuentaCorreo.FClave = FClave;
        ACuentaCorreo.FUsaCifrado = FUsaCifrado;
        ACuentaCorreo.FCifrado = FCifrado;
        ACuentaCorreo.FPuertoSMTP = FPuertoSMTP;
    }

    // Loads the account from a row of the account table (column name -> value). A missing
    // column throws std::invalid_argument; the fields read before it keep their new values.
    // Cifrado -1 means no TLS and leaves Cifrado as it was; Autenticacion is not read.
    void Cargar(const QVariantMap &ARegistro)
    {
        FNombre = columna(ARegistro, "Nombre").toString();
        FCorreo = columna(ARegistro, "Correo").toString();
        FServidorSMTP = columna(ARegistro, "Servidor").toString();
        FUsuario = columna(ARegistro, "Usuario").toString();
        FClave = columna(ARegistro, "Clave").toString();
        const int cifrado = columna(ARegistro, "Cifrado").toInt();
        FUsaCifrado = cifrado >= 0;
        if (cifrado >= 0)
            FCifrado = TDravikCifrado(cifrado);
        FPuertoSMTP = columna(ARegistro, "Puerto").toInt();
    }

private:
    static QVariant columna(const QVariantMap &registro, const char *nombre)
    {
        const auto it = registro.constFind(QLatin1String(nombre));
        if (it == registro.constEnd())
            throw std::invalid_argument(std::string("Falta la columna ") + nombre + " de la cuenta");
        return *it;
    }

    QString FClave;
    QString FCorreo;
    qint32 FPuertoSMTP = 0;
    QString FServidorSMTP;
    QString FNombre;
    QString FUsuario;
    TDravikCifrado FCifrado = cfSSLv2;
    bool FUsaCifrado = false;
    bool FAutenticacion = false;
};

// A message built by the library; opaque to hosts.
class TDravikMimeMsg;

// A message the host prepares for EnviarMensaje. Para, CC, CCO hold one address text a line
// (see DravikDireccion), Adjuntos one file path a line; De is the sender's address text.
// Holds the message the library built from it at the last send: free the object while the
// library is still loaded.
class TDravikMensaje
{
public:
    TDravikMensaje() = default;
    TDravikMensaje(const TDravikMensaje &) = delete;
    TDravikMensaje &operator=(const TDravikMensaje &) = delete;

    QString Asunto() const { return FAsunto; }
    void setAsunto(const QString &valor) { FAsunto = valor; }
    QString Contenido() const { return FContenido; }
    void setContenido(const QString &valor) { FContenido = valor; }
    QString De() const { return FDe; }
    void setDe(const QString &valor) { FDe = valor; }
    QStringList &Para() { return FPara; }
    const QStringList &Para() const { return FPara; }
    QStringList &CC() { return FCC; }
    const QStringList &CC() const { return FCC; }
    QStringList &CCO() { return FCCO; }
    const QStringList &CCO() const { return FCCO; }
    QStringList &Adjuntos() { return FAdjuntos; }
    const QStringList &Adjuntos() const { return FAdjuntos; }

    // Builds a new message from the fields, replacing the one built before. Defined inside
    // the library, which calls it when it sends; hosts have no use for it.
    TDravikMimeMsg *Msg();

private:
    using MsgPtr = std::unique_ptr<TDravikMimeMsg, void (*)(TDravikMimeMsg *)>;

    QString FContenido;
    MsgPtr FMsg{nullptr, nullptr}; // freed through the library's own deleter
    QStringList FPara;
    QStringList FCC;
    QStringList FCCO;
    QStringList FAdjuntos;
    QString FAsunto;
    QString FDe;
};

#define DRAVIKKORR_EXPORT extern "C" __attribute__((visibility("default")))

// The account dialog: edits, tests, exports and imports the stored account.
DRAVIKKORR_EXPORT void ConfigurarCorreo(quintptr AHandle);
// The compose window; true when a message was sent.
DRAVIKKORR_EXPORT bool NuevoMensaje(quintptr AHandle);
// Sends the host's message with the stored account. The text, also assigned to *AResultado:
// "ok" once the server accepted the message, an error text, or empty when no connection came
// up without an error. Returns AResultado.
DRAVIKKORR_EXPORT QString *EnviarMensaje(QString *AResultado, quintptr AHandle, TDravikMensaje *AMensaje);
// Copies the stored account (as read at the first call of this load) into the host's
// object, which ACuentaCorreo refers to. Always true.
DRAVIKKORR_EXPORT bool CuentaCorreo(quintptr AHandle, TDravikCuentaCorreo *&ACuentaCorreo);

// The exports' types, for dlsym.
using TFnConfigurarCorreo = void (*)(quintptr);
using TFnNuevoMensaje = bool (*)(quintptr);
using TFnEnviarMensaje = QString *(*)(QString *, quintptr, TDravikMensaje *);
using TFnCuentaCorreo = bool (*)(quintptr, TDravikCuentaCorreo *&);
