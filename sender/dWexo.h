#pragma once

#include "dBase.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class IniFile;
class TMyScreen;

// The sender's data module: pacing options of the open main database, the day's count of
// sent mails in "correos.ini", and the user notifications.
class TdmWexo : public TdmBase
{
    Q_OBJECT
public:
    explicit TdmWexo(QObject *parent = nullptr);
    ~TdmWexo() override;

    using TdmBase::AbrirBase;
    // A campaign's database is named by a bare file name inside the data folder.
    bool AbrirBase(const QString &base) override;

    int MinutosPorEnviar();
    int CorreosBloque();
    int CorreosEspera();
    int BloqueEspera();
    int TotalCorreosDia();
    bool CambioAutomaticoCuenta();
    int CuentaPredeterminada();
    int CorreosCambiar();

    int CorreosDeHoy() const;
    void AumentarCorreoDia();

    void MostrarNotificacion(const QString &title, const QString &name, const QString &body,
                             const QDateTime &fireDate) override;
    void MostrarNotificacion(const QString &title, const QString &name, const QString &body) override;
    void MostrarNotificacion(const QString &name, const QString &body) override;

    TMyScreen *MyScreen() const { return m_myScreen; }
    QString ArchivoCorreos() const;

    // The clock that names today's key; tests move it across midnight.
    void setReloj(std::function<QDateTime()> reloj) { m_reloj = std::move(reloj); }

    static constexpr const char *SeccionCorreos = "Correos por dia";

private:
    struct Opciones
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
    const Opciones &AbrirOpciones(bool cerrar);
    QString ClaveDeHoy() const;
    void MostrarAhora(const QString &title, const QString &name, const QString &body);

    std::optional<Opciones> fdqOpciones;
    std::unique_ptr<IniFile> iniCorreos;
    TMyScreen *m_myScreen;
    std::function<QDateTime()> m_reloj;
};

// The one sender data module of the running program.
extern QPointer<TdmWexo> dmWexo;
