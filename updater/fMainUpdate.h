#pragma once

#include "uUpdater.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QFrame;
class TCambios;
class TDescargador;
class QTemporaryDir;

// The updater's only window: waits for "Iniciar", then runs one update. Every file of the run
// is downloaded, its signature checked and its archive unpacked into a staging folder before
// anything of the program folder is touched; a failure after that takes every change back.
class TfrmMainUpdate : public QWidget
{
    Q_OBJECT

public:
    // `carpeta`: the program folder. Throws EOSError when its "renup.dat" cannot be read.
    explicit TfrmMainUpdate(const QString &carpeta = QString(), QWidget *parent = nullptr);
    ~TfrmMainUpdate() override;

    TDravikUpdater &DravikUpdater() { return *FUpdater; }
    void setHabilitados(bool habilitados);
    QString Msg() const;
    void setMsg(const QString &msg);
    // Seconds a download may go without a byte before it fails.
    void setEsperaMaxima(int segundos) { m_esperaMaxima = segundos; }
    bool Corriendo() const { return m_corriendo; }

    // The window's parts, named as in its design.
    QProgressBar *pbrUpdate = nullptr;
    QLabel *lblMsg = nullptr;
    QLabel *lblDescarga = nullptr;
    QLabel *lblURL = nullptr;
    QLabel *lblVersion = nullptr;
    QToolButton *xbtBorrar = nullptr;
    QToolButton *xbtVerLog = nullptr;
    QToolButton *xbtRenup = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblUNO = nullptr;
    QLabel *lblDOS = nullptr;
    QLabel *lblTRES = nullptr;
    QLabel *lblCUATRO = nullptr;
    QPushButton *xbtIniciar = nullptr;

signals:
    // A run completed and started the updated program: the updater ends.
    void terminado();

public slots:
    void xbtIniciarClick();
    void xbtBorrarClick();
    void xbtVerLogClick();
    void xbtRenupClick();
    void lblMsgDblClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void construir();
    void setAltoTitulo(int alto);
    void Log(const QString &linea) { strLog << linea; }
    QString ruta(const QString &relativo) const;
    QString preparado(const QString &relativo) const;
    // A file of the run's downloads folder.
    QString descargado(const QString &nombre) const;
    QString rutaEjecutable() const;

    void BajarRENEVA();
    void validarLista() const;
    void LimpiarActualizaciones();
    void DescargarActualizacion();
    void RespaldarActualBins();
    void CerrarSoftware();
    void AplicarActualizacion();
    void completar();

    void httpWorkBegin(qint64 total);
    bool httpWork(qint64 recibidos, qint64 total);
    bool seguir();
    // Unpacks into the staging area, letting the window work; a close request cancels.
    void extraer(const QString &archivo, const QString &carpeta);
    void guardarLog() const;

    std::unique_ptr<TDravikUpdater> FUpdater;
    QStringList strLog;
    qint64 FUltimaDescarga = 0;
    int FActual = 0;

    QFrame *m_titulo = nullptr;
    // State of one run.
    bool m_corriendo = false;
    bool m_cancelar = false;
    bool m_enTransferencia = false;
    bool m_cerrarAlTerminar = false;
    int m_esperaMaxima = 60;
    std::unique_ptr<QTemporaryDir> m_preparacion;
    bool m_terminar = false;
    std::unique_ptr<TDescargador> m_descargador;
    std::unique_ptr<TCambios> m_cambios;
};
