#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TdmBase;
class TLogEnvio;
class TMyMessage;

// The sending report, shown live: every line added to the report appears at once, also while
// the window is hidden. One modeless instance lives as long as the program.
//
// Its size, position, window state and always-on-top choice are restored at every show and
// stored at every close in "informe.dat" of the data folder, an ini file:
//   [frmInformeEnvio]
//   FormStyle=fsNormal | fsStayOnTop
//   Left=, Top=, Width=, Height=   the client area in its normal (not maximised) state
//   WindowState=wsNormal | wsMinimized | wsMaximized
// Keys that are missing or unreadable leave that property as it is.
class TfrmInformeEnvio : public QWidget
{
    Q_OBJECT
public:
    // The report must outlive the window or be destroyed after it is detached (the window
    // follows it through a guarded pointer, so either order is safe).
    TfrmInformeEnvio(TLogEnvio &log, const TdmBase &dm, QWidget *parent = nullptr);
    ~TfrmInformeEnvio() override;

    static QString ArchivoPropiedades(const TdmBase &dm);
    static constexpr const char *SeccionPropiedades = "frmInformeEnvio";

    // Saving a report, for this window and the main window alike: the save dialog ("Guardar
    // informe", text files) giving the chosen file or empty, and the writing, whose failure is
    // shown through `msg`; true when written.
    static QString ElegirArchivoInforme(QWidget *padre, const QString &carpeta = {});
    static bool EscribirInforme(const QStringList &lineas, const QString &archivo, const TMyMessage &msg);

    bool SiempreAlFrente() const;
    void setSiempreAlFrente(bool siempre);

    // The shown lines := a copy of the report.
    void btnActualizarClick();
    // Empties the shown lines and the report.
    void btnBorrarInformeClick();
    // Asks for a file, then GuardarInforme.
    void btnGuardarClick();
    // Writes the shown lines to `archivo`; a failure is shown to the user. True when written.
    bool GuardarInforme(const QString &archivo);
    // The whole shown text to the clipboard.
    void btnPortapelesClick();
    void btnCerrarClick();
    void mnSiemprealfrenteClick();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void MostrarLineas();
    void AgregarLinea(const QString &linea);
    void RestaurarPropiedades();
    void GuardarPropiedades() const;

    QPointer<TLogEnvio> FLog;
    const TdmBase &FDm;
    QStringList FLineas; // what memInforme shows, line by line
    bool FPropiedadesActivas = false;
    bool FCambiandoEstilo = false;

    QPlainTextEdit *memInforme;
    QPushButton *btnPortapeles;
    QPushButton *btnGuardar;
    QPushButton *btnBorrarInforme;
    QPushButton *btnActualizar;
    QPushButton *btnCerrar;
    QMenu *ppInforme;
    QAction *mnSiemprealfrente;
    QAction *mnCopiar;
    QAction *mnGuardar;
    QAction *mnLimpiar;
    QAction *mnActualizar;
};
