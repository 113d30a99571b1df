#pragma once

#include "uUpdater.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QFrame;
class TIntercambio;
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
    // Seconds a download may run below 1 KB/s (or without a byte) before it fails.
    void setEsperaMaxima(int segundos) { m_esperaMaxima = segundos; }
    bool Corriendo() const { return m_corriendo; }
    // A termination signal that arrived while an interrupted update was finished at start;
    // the program then stops without showing the window. 0 when none.
    int SenalAlIniciar() const { return m_senalAlIniciar; }
    // Tests only: runs after every record of the swap's journal (see TIntercambio).
    void setTrasRegistro(std::function<void(int)> tras) { m_trasRegistro = std::move(tras); }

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

    // Finishes what an interrupted update left, before anything else; the log says how.
    void recuperar();
    void BajarRENEVA();
    void validarLista() const;
    void LimpiarActualizaciones();
    void DescargarActualizacion();
    void RespaldarActualBins();
    // Every move of steps 3 and 4 and version.dat, planned before the first one runs.
    void planearIntercambio();
    // Lets go of the swap (its lock and held signals); a signal that arrived meanwhile is
    // logged and ends the program after the run. Returns that signal, 0 when none.
    int soltarIntercambio();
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
    std::unique_ptr<TIntercambio> m_intercambio;
    // Where the planned moves of each entry end: backups of step 3, then the entries of step 4.
    int m_marcaLista = 0;
    QStringList m_respaldos;
    QList<int> m_marcasRespaldo;
    QList<int> m_marcasAplicar;
    // Step 2 shows "(k de n)" over the n archives it really downloads; 0 outside step 2, whose
    // downloads show no count.
    int m_totalDescargas = 0;
    int m_senalAlIniciar = 0;
    std::function<void(int)> m_trasRegistro;
};
