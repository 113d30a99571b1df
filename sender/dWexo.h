#pragma once

#include "dBase.h"
#include "uListaCampaigns.h"
#include "uMemoriaEnvios.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class IniFile;
class TAvisos;
class TMyScreen;
namespace Db {
class DataSet;
}

// The sender's data module: pacing options of the open main database, the day's count of
// sent mails in "correos.ini", the user notifications, the list of campaigns with mails to
// send and the account store the window's account selector follows.
class TdmWexo : public TdmBase
{
    Q_OBJECT
public:
    explicit TdmWexo(QObject *parent = nullptr);
    ~TdmWexo() override;

    // The columns of memCampaigns, as TdmWexo::colNombre and so on.
    using enum TListaCampaigns::Columna;

    // Mails still to send (To rows) over the campaigns of the last rebuilt list.
    int CorreosTotal() const { return FCorreosTotal; }

    // Both reopen the account store after the database (a failure to open reaches the caller
    // and leaves the store closed).
    using TdmBase::AbrirBase;
    bool AbrirBase() override;
    // A campaign's database is named by a bare file name inside the data folder.
    bool AbrirBase(const QString &base) override;
    // Reopens the account store listing only the active accounts or all; the first is current.
    void AbrirCuentas(bool activas);
    // The account store's rows, for the window's account selector (wrap in Db::DataSetModel).
    Db::DataSet *dtsCuentas() const;

    // The campaign files with To recipients still to send, oldest Fecha first.
    TListaCampaigns *memCampaigns() const { return FmemCampaigns; }
    // Rebuilds memCampaigns and CorreosTotal from the campaigns folder. Each file is read
    // with a few statements (its campaign row and counts), not loaded. A file that cannot be
    // read is left out: ExcepcionNoControlada carries its error, named and in words for the
    // user, once until the error changes; the module sounds the bell, and the others are
    // listed. A campaigns folder that cannot be listed throws.
    void ActualizarCampaigns();

    int MinutosPorEnviar();
    int CorreosBloque();
    int CorreosEspera();
    int BloqueEspera();
    int TotalCorreosDia();
    bool CambioAutomaticoCuenta();
    int CuentaPredeterminada();
    int CorreosCambiar();

    // Today's count. A missing file, section or key reads as 0; a value that is no count
    // (a whole number from 0 on), a line that is no ini line or a file that cannot be read
    // throws, so a damaged file cannot lift the day's limit.
    int CorreosDeHoy() const;
    // Today's count plus one, read again first; returns the new count. Throws when the count
    // cannot be read or written.
    int AumentarCorreoDia();
    // The same for the count of `dia` (a mail whose count could not be written that day).
    int AumentarCorreoDia(const QDate &dia);
    // Today, by the clock that names today's key.
    QDate Hoy() const;
    // Before a run sends anything: today's count can be read, and written (it is written back
    // as it is). Throws with the reason otherwise.
    void ComprobarCorreosDia();

    // What runs leave for later runs while the program runs.
    TMemoriaEnvios &MemoriaEnvios() { return m_memoriaEnvios; }

    void MostrarNotificacion(const QString &title, const QString &name, const QString &body,
                             const QDateTime &fireDate) override;
    void MostrarNotificacion(const QString &title, const QString &name, const QString &body) override;
    void MostrarNotificacion(const QString &name, const QString &body) override;

    TMyScreen *MyScreen() const { return m_myScreen; }
    // Where the notifications go when the desktop has no notification service.
    TAvisos *Avisos() const { return m_avisos; }
    QString ArchivoCorreos() const;

    // The clock that names today's key; tests move it across midnight.
    void setReloj(std::function<QDateTime()> reloj)
    {
        m_reloj = std::move(reloj);
        m_relojDelSistema = false;
    }

    static constexpr const char *SeccionCorreos = "Correos por dia";
    // Dates in the campaign list and the sending report: "dd-MMM-yyyy HH:mm", the month
    // abbreviated in Spanish (Mexico).
    static QString TextoFecha(const QDateTime &fecha);

signals:
    // An error the window's exception handler reports ("Error no controlado: %s").
    void ExcepcionNoControlada(const QString &mensaje);

private:
    struct OpcionesEnvio
    {
        int correosBloque = 0;
        int esperaBloque = 0;
        int esperaCorreos = 0;
        int minutosPorEnviar = 0;
        int totalCorreosDia = 0;
        bool cambioAutomaticoCuentas = false;
        int cuentaPredeterminada = 0;
        int correosCambiar = 0;
    };

    // The options row is read once after each opening, like a query left open.
    const OpcionesEnvio &AbrirOpciones(bool cerrar);
    void AbrirCuentasDe(const QString &archivo);
    QString ClaveDeHoy() const;
    void MostrarAhora(const QString &title, const QString &name, const QString &body);

    std::optional<OpcionesEnvio> fdqOpciones;
    std::unique_ptr<IniFile> iniCorreos;
    int FCorreosTotal = 0;
    QHash<QString, QString> FIlegibles; // campaign files the last rebuild could not read: their error
    TMyScreen *m_myScreen;
    TAvisos *m_avisos;
    TListaCampaigns *FmemCampaigns; // owned as a child
    std::function<QDateTime()> m_reloj;
    bool m_relojDelSistema = true;
    // Today's key with the system clock, kept while the local date cannot have changed:
    // reading the local time costs more than the rest of a counter read, and a run reads the
    // counter three times a mail. Read by both threads.
    struct ClaveGuardada
    {
        QString clave;
        qint64 desde = 0;  // ms since the epoch
        qint64 hasta = -1;
    };
    mutable QMutex m_claveMutex;
    mutable ClaveGuardada m_clave;
    TMemoriaEnvios m_memoriaEnvios;
};

// The one sender data module of the running program.
extern QPointer<TdmWexo> dmWexo;
