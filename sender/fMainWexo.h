#pragma once

#include "uVentanaEnvio.h"

#include <QList>
#include <QMainWindow>
#include <QMutex>
#include <QPointer>

#include <exception>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class TCampaign;
class TdmWexo;
class TfrmInformeEnvio;
class TLogEnvio;
class TPanelEstado;
class TPelkEnvioThread;
class TVistaTarjetas;
namespace Db {
class DataSetModel;
}

// The sender's one window. It lives in the notification area: hidden at start, opened from
// the tray icon; closing it hides it, "Salir" quits. It lists the campaigns with mails to send
// as cards, loads the focused one, and sends it block by block: a countdown of one-second
// ticks (Segundos) leads to each run of the sending thread, and a block that leaves mails
// pending is followed by the block wait and the next run.
//
// Segundos: below 0 stopped, above 0 counting down, 0 sending. The loaded campaign is lent to
// the running thread; while a run is active it is never replaced or freed.
class TfrmMainWexo : public QMainWindow, public IVentanaEnvio
{
    Q_OBJECT
public:
    explicit TfrmMainWexo(TdmWexo &dm, QWidget *parent = nullptr);
    ~TfrmMainWexo() override;

    static QString TextoTitulo();

    TLogEnvio &Log() const { return *FLog; }
    TCampaign *Campaign() const { return FCampaign.get(); }
    int Segundos() const { return FSegundos; }
    void setSegundos(int valor);
    int Correctos() const { return FCorrectos; }
    void setCorrectos(int valor);
    int Error() const { return FError; }
    void setError(int valor);
    void setMsg(const QString &texto);
    // The account chosen in the combo; when it shows none, the account list's current one.
    qint64 IDCuenta();
    void setIDCuenta(qint64 id);
    void setEnviadosCuenta(int valor) { FEnviadosCuenta = valor; }
    // A run is active from its start until its end-of-run callback.
    bool EnvioActivo() const { return !EnvioThread.isNull(); }
    // Window opacity as 0 to 255.
    int Alfa() const { return FAlfa; }

    // IVentanaEnvio
    int EnviadosCuenta() const override { return FEnviadosCuenta; }
    int PorEnviar() const override;
    int PorEnviarCampaign() const override { return PorEnviar(); }
    void AgregarLog(const QString &linea) override;
    void ActualizarMensaje(const QString &texto) override;
    void ActualizarMensajeNoLog(const QString &texto) override;
    void IniciarTotales() override;
    void MostrarCuentaActual() override;
    void CorrectoMas() override;
    void ErrorMas() override;
    void ActualizarCuentasCorreo(int enviados) override;
    void Devolver(qint64 idCuenta, int enviadosCuenta) override;
    void EnvioDetenido(const QString &motivo) override;
    void EnvioFinalizado() override;
    void IniciarTimer() override;

    void LimpiarLog();
    void ActualizarCampaigns();
    void CerrarCampaign();
    void ActualizarCuentas();
    void EnviarCorreos();
    void ActualizarGUI();

    // What the user does; public so that tests act as the user.
    void Abrir();
    void FormShow();
    void btnEnviarClick();
    void btnDetenerClick();
    void btnVerErroresClick();
    void btnActualizarCuentasClick();
    void bbtOcultarClick();
    void bbtAcercadeClick();
    void grdCampaignsDBCVCellDblClick(const QModelIndex &index);
    void mnGuardarInformeClick();
    void mnLimpiarinformeClick();
    // Ends the program; an active run is stopped after the mail in hand and waited for.
    void mnSalirClick();
    void sbVoskPanels3DblClick();
    void timWEXOTimer();
    void apeZARNActivate();
    void apeZARNDeactivate();
    // The application's handler of errors nobody caught: they go into the report.
    void apeZARNException(const std::exception &e);
    void RegistrarError(const QString &mensaje);

    // Writes the report to a file; a failure is shown to the user. True when written.
    bool GuardarInforme(const QString &archivo);

signals:
    // The last running thread has finished.
    void HilosTerminados();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool LimiteDelDia() const;
    void CrearControles();
    QWidget *CrearTarjetas(QWidget *padre);
    QWidget *CrearPanelDerecho(QWidget *padre);
    QWidget *CrearPanelEnvios(QWidget *padre);
    void CrearComboCuentas();
    QStatusBar *CrearBarraEstado();
    void CrearAcciones();
    void CrearBandeja();
    void CargarCampaign();
    int FilaDe(const QString &nombre) const;
    void MostrarPorEnviar(int porEnviar);
    // Enviar's steps before the countdown: the loaded campaign's main database, its accounts and
    // its default account. False, with the reason told, when the campaign cannot start.
    bool PrepararEnvio();
    // The countdown of `segundos` to the loaded campaign's run.
    void IniciarEnvio(int segundos);
    // Enviar's refusal when the campaign cannot run: in the report, the status bar and a notice.
    void NoSePuedeEnviar(const QString &motivo);
    void SiguienteCampaign();
    void VaciarCuentas();
    void EnfocarTarjeta();
    // Makes card `fila` (none: -1) the current one without loading its campaign.
    void SeleccionarTarjeta(int fila);
    void PasoDesvanecer();
    void PintarAhora(QWidget *control);
    void DetenerYEsperarHilos();
    void HiloTerminado(TPelkEnvioThread *hilo);
    qint64 ValorCuenta() const;
    void setValorCuenta(qint64 id);
    template <typename Accion>
    void Proteger(Accion &&accion);
    template <typename Metodo>
    auto Manejador(Metodo metodo);

    TdmWexo &FDm;
    std::unique_ptr<TLogEnvio> FLog;
    std::unique_ptr<TCampaign> FCampaign;
    // Guards the swap of FCampaign against the sending thread's reads of its counts.
    mutable QMutex FCampaignCandado;
    int FSegundos = 0;
    int FEnviadosCuenta = 0;
    int FCorrectos = 0;
    int FError = 0;
    bool FDetenido = true; // no countdown and no sending state
    bool FSaliendo = false;
    bool FEnfocando = false;
    bool FConservarCampaign = false; // while the end of a run refreshes the window
    QString FNombreEnvio;            // the campaign of the last run started
    bool FEnvioDetenido = false;     // that run stopped its campaign for good
    quint8 FAlfa = 255;
    QPointer<TPelkEnvioThread> EnvioThread;
    QList<TPelkEnvioThread *> FHilos; // runs whose thread has not yet finished
    QPointer<TfrmInformeEnvio> frmInformeEnvio;

    TVistaTarjetas *grdCampaigns;
    QMenu *ppCampaigns;
    QLabel *lblCampaigns;
    QLabel *lblTotalCorreoCampaign;
    QLabel *lblBase;
    QLabel *lblTotalCorreos;
    QLabel *lblEnviados;
    QLabel *lblErrores;
    QProgressBar *pbrCorreosCuenta;
    QWidget *pnlEnvios;
    QLabel *lblCorreosDia;
    QToolButton *btnVerErrores;
    QMenu *ppInforme;
    QComboBox *lcbCuentas;
    Db::DataSetModel *FModeloCuentas;
    QToolButton *btnActualizarCuentas;
    QPushButton *btnEnviar;
    QPushButton *btnDetener;
    QPushButton *btnActualizar;
    QList<TPanelEstado *> sbVosk;
    QAction *bbtEnviar;
    QAction *bbtDetener;
    QAction *bbtOcultar;
    QAction *bbtSalir;
    QAction *bbtVerInforme;
    QAction *bbtActualizar;
    QAction *bbtAcercade;
    QSystemTrayIcon *tryVOSK;
    QMenu *ppWexo;
    QTimer *timWEXO;
    QTimer *FDesvanecer;
};

extern TfrmMainWexo *frmMainWexo;
