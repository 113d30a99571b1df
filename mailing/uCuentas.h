#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TdmBase;
class TVentanasCuentas;
class TVentanaListaCuentas;
namespace Db {
class DataSet;
}

// Texts of the TLS codes (UseTLS 0 to 3) and protocol codes (Encriptacion 0 to 5).
namespace TextosCuenta {
// As the account dialogs list them: "No usar TLS/SSL", "TLS Implícito", ...
const QStringList &CaptionsUseTLS();
// As the settings probe names them in its messages: "Sin TLS/SSL", "TLS Implicito", ...
const QStringList &NombresUseTLS();
// "SSL v2", "SSL v2.3", ..., "TLS v1.2": the same in the dialogs and the probe.
const QStringList &CaptionsSSLVersion();
// Encriptacion stored for "no version chosen", which only a plain connection may have.
constexpr int SinVersion = 255;
} // namespace TextosCuenta

// One SMTP account's settings, carried between the store, the account dialogs and the
// account test. UseTLS: 0 none, 1 implicit, 2 STARTTLS required, 3 STARTTLS when offered.
// Encriptacion: 0 SSL 2, 1 negotiated, 2 SSL 3, 3 TLS 1.0, 4 TLS 1.1, 5 TLS 1.2.
class TCuenta
{
public:
    bool Activa() const { return FActiva; }
    void setActiva(bool valor) { FActiva = valor; }
    int Orden() const { return FOrden; }
    void setOrden(int valor) { FOrden = valor; }
    QString Nombre() const { return FNombre; }
    void setNombre(const QString &valor) { FNombre = valor; }
    QString CorreoElectronico() const { return FCorreoElectronico; }
    void setCorreoElectronico(const QString &valor) { FCorreoElectronico = valor; }
    QString Servidor() const { return FServidor; }
    void setServidor(const QString &valor) { FServidor = valor; }
    quint16 Puerto() const { return FPuerto; }
    void setPuerto(quint16 valor) { FPuerto = valor; }
    QString Usuario() const { return FUsuario; }
    void setUsuario(const QString &valor) { FUsuario = valor; }
    // As the user typed it; never logged or shown.
    QString Clave() const { return FClave; }
    void setClave(const QString &valor) { FClave = valor; }
    int UseTLS() const { return FUseTLS; }
    void setUseTLS(int valor) { FUseTLS = valor; }
    bool Autenticacion() const { return FAutenticacion; }
    void setAutenticacion(bool valor) { FAutenticacion = valor; }
    int Encriptacion() const { return FEncriptacion; }
    void setEncriptacion(int valor) { FEncriptacion = valor; }

    // Takes every setting of the other account except Activa, which stays this one's.
    void Assign(const TCuenta &cuenta);

private:
    QString FClave;
    QString FServidor;
    int FEncriptacion = 0;
    bool FAutenticacion = false;
    QString FUsuario;
    quint16 FPuerto = 0;
    QString FCorreoElectronico;
    QString FNombre;
    int FUseTLS = 0;
    int FOrden = 0;
    bool FActiva = false;
};

// The SMTP accounts of the main database (table Cuentas), in list order. The current row
// is the current account. Every write stores the row at once.
class TCuentas
{
public:
    explicit TCuentas(TdmBase *owner);
    ~TCuentas();
    TCuentas(const TCuentas &) = delete;
    TCuentas &operator=(const TCuentas &) = delete;

    TdmBase *Owner() const { return FOwner; }

    // Loads the list again; the first listed account becomes current.
    void Abrir();
    void Cerrar();
    bool Abierta() const;

    void First();
    void Last();
    void Next();
    void Prior();
    // False, staying on the current account, when none matches.
    bool Locate(qint64 id);
    bool Locate(const QString &nombre); // the whole name, with case

    // Lists only the active accounts; Count, Actual and the moves follow it.
    bool MostrarSoloActivas() const;
    void setMostrarSoloActivas(bool soloActivas);

    // Appends the names of the listed accounts in list order; nothing while closed.
    void Fill(QStringList &lista) const;

    // The current account's rowid.
    qint64 ID() const;
    bool Activa() const;
    void setActiva(bool valor);
    int Orden() const;
    void setOrden(int valor);
    QString Nombre() const;
    void setNombre(const QString &valor);
    QString CorreoElectronico() const;
    void setCorreoElectronico(const QString &valor);
    QString Servidor() const;
    void setServidor(const QString &valor);
    quint16 Puerto() const;
    void setPuerto(quint16 valor);
    QString Usuario() const;
    void setUsuario(const QString &valor);
    QString Clave() const;
    void setClave(const QString &valor);
    int UseTLS() const;
    void setUseTLS(int valor);
    bool Autenticacion() const;
    void setAutenticacion(bool valor);
    int Encriptacion() const;
    void setEncriptacion(int valor);
    bool UsaSSL() const { return UseTLS() != 0; }

    // The current account's eleven settings.
    TCuenta CuentaActual() const;

    // Adds the account at the end of the whole list (ACuenta's Orden is not used) and makes it
    // current when it is listed.
    void Agregar(const TCuenta &cuenta);
    // Adds a copy of the current account; false, adding nothing, when there is none.
    bool Duplicar();
    void Delete();

    // For data-bound lists.
    Db::DataSet *Dataset() const { return fqy.get(); }
    // Place of the current account among the listed ones, from 1; 0 when there is none.
    int Actual() const;
    int Count() const;
    // The last move went past the last listed account; true for an empty list.
    bool Eof() const;
    // The account test: a real test mail through the account to its own address. False when
    // connecting or sending failed, with the reason in LastMsgError. An account whose TLS codes
    // are out of range throws before anything is sent.
    bool Probar();
    bool Probar(const TCuenta &cuenta);
    // The error text of the last account test.
    QString LastMsgError() const { return FLastMsgError; }

    // The account dialogs. They come from the window layer through the TVentanasCuentas this
    // store is given; without one they throw.
    void setVentanas(std::unique_ptr<TVentanasCuentas> ventanas);
    // The account list, made at the first call and kept; opens the list when it is closed.
    void Show();
    // The new-account wizard; a positive end adds its account (opening the list when it is closed).
    void Asistente();
    // The editor on the current account; a positive end writes it back into the current row.
    bool Editar(bool limpiarCorreo);
    bool Editar(const TCuenta &cuenta, bool limpiarCorreo);

private:
    void Escribir(const QString &columna, const QVariant &valor);
    // The account's eleven columns into the row being edited or added, with this Orden.
    void AsignarValores(const TCuenta &cuenta, qint64 orden);
    const TVentanasCuentas &Ventanas() const;

    TdmBase *FOwner;
    std::unique_ptr<Db::DataSet> fqy;
    QString FLastMsgError;
    std::unique_ptr<TVentanasCuentas> FVentanas;
    // Destroyed before the query it shows.
    std::unique_ptr<TVentanaListaCuentas> frmCuentas;
};
