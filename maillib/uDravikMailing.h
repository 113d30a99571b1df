#pragma once

#include "DravikKorr.h"

#include <QObject>
#include <QString>

#include <memory>

class TdmMailing;
class TDravikMimeMsg;

// What every export forwards to: the data module, and the account as stored when the
// facade was made (it stays so until the library is loaded again).
class TDravikMailing : public QObject
{
    Q_OBJECT

public:
    explicit TDravikMailing(QObject *AOwner = nullptr);
    ~TDravikMailing() override;

    QString RutaConfig() const { return FRutaConfig; }
    const TDravikCuentaCorreo &CuentaCorreo() const { return *FCuentaCorreo; }
    QString UltimoSMTPError() const;
    QString UltimoDBError() const;
    TdmMailing &dmMailing() const { return *m_dm; }

    // The host's window that the library's windows belong to.
    quintptr Ventana() const { return m_ventana; }
    void setVentana(quintptr ventana) { m_ventana = ventana; }

    void ConfigurarCorreo();
    bool NuevoMensaje();
    QString EnviarMensaje(TDravikMensaje &AMensaje);
    QString EnviarMensaje(const TDravikMimeMsg &AMsg);
    bool ProbarConexion(const TDravikCuentaCorreo &ACuentaCorreo);
    bool ProbarConexion();

private:
    std::unique_ptr<TdmMailing> m_dm;
    std::unique_ptr<TDravikCuentaCorreo> FCuentaCorreo;
    QString FRutaConfig;
    quintptr m_ventana = 0;
};
