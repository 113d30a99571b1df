#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

class QComboBox;
class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTextCharFormat;
class QTextCursor;
class QToolButton;
class TBotonColor;
class TDocumentoHTML;
class TEditorTexto;
class TFirmas;

// Where the user is editing: the document area or the HTML source pane.
enum class TModoEdicion : quint8 { meHTML = 0, meTXT = 1 };

// The one HTML editing surface of the product: a rich-text document with two tool strips, an
// HTML source pane, a log and a status bar. It loads and saves its document as HTML files
// whose pictures sit in a "<name>_files" folder beside them. Every control carries its
// objectName and can be hidden on its own (Control()).
class TfraHTMLEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TfraHTMLEditor(QWidget *parent = nullptr);
    ~TfraHTMLEditor() override;

    // Replaces the document with the HTML file. Pictures are read only from the file's own
    // folder and from RutaImagenes(); nothing is fetched from the network. Throws EOSError when
    // the file cannot be read; raises OnAbrir.
    void CargarHTML(const QString &archivo);
    // Writes the document to the file as one HTML5 document in UTF-8, its pictures into
    // "<name>_files" beside it. Throws EOSError when a file cannot be written; raises OnGuardar.
    void GuardarHTML(const QString &archivo);

    // The document as HTML (pictures referred to by their bare names); writing replaces it.
    QString HTML() const;
    void setHTML(const QString &html);
    bool Vacio() const;

    bool Modificado() const { return FModificado; }
    void setModificado(bool modificado);
    TModoEdicion ModoEdicion() const { return FModoEdicion; }
    void setModoEdicion(TModoEdicion modo) { FModoEdicion = modo; }
    QString RutaDefault() const { return FRutaDefault; }
    void setRutaDefault(const QString &ruta);
    // Pictures folder: working copies of inserted pictures, and a folder loaded documents may
    // take pictures from. Unset, the pictures folder of the data folder (never the process's
    // current folder).
    QString RutaImagenes() const;
    void setRutaImagenes(const QString &ruta) { FRutaImagenes = ruta; }
    // The shared signature list (not owned); writing reloads it and fills cmbFirmas.
    TFirmas *Firmas() const { return FFirmas; }
    void setFirmas(TFirmas *firmas);

    // Newest line on top: "dd MMM yyyy hh:mm: <msg>".
    void AddLog(const QString &msg);
    // White highlight, black text, a new empty document.
    void Iniciar();
    // Inserts the picture file at the caret; a file that is no readable picture only gives
    // the log line "No se pudo cargar la imagen".
    void InsertarImagen(const QString &archivo);

    // The file last chosen in the open and save template dialogs.
    QString ArchivoAbrirPlantilla() const { return FArchivoAbrir; }
    QString ArchivoGuardarPlantilla() const { return FArchivoGuardar; }

    // A control of the frame by its name ("btnImagen", "cmbFirmas", "pnlHerramientas", ...),
    // for embedders that hide some; nullptr for an unknown name.
    QWidget *Control(const QString &nombre) const;

    // The document of the editor (tests and the picture tools read it).
    TDocumentoHTML *Documento() const { return FDocumento; }
    // Runs an action of the frame the way its own handlers run: an error it throws goes to
    // status panel 1 instead of a box.
    void Proteger(const std::function<void()> &accion);
    // What status panels 0 and 1 show.
    QString TextoPanel(int panel) const;

signals:
    // sender: the document area while typing, the frame after the source pane was applied.
    void OnChange(QObject *sender);
    void OnAbrir(QObject *sender);
    void OnGuardar(QObject *sender);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void CrearControles();
    void memHTMLChange();
    bool CodigoVisible() const;
    void redEnter();
    void redContentChanged();
    void SeguirRelleno(int posicion, int quitados, int agregados);
    void QuitarRelleno();
    void redHyperlinkClick(const QString &enlace);
    void ActualizarCodigoHTML();
    void AplicarCodigoHTML();
    void MostrarCodigoHTML(bool mostrar);
    void PanelMovido();
    QTextCursor RangoSeleccion();
    void AplicarFormato(const QTextCharFormat &formato);
    void btnNegritaClick(int tag);
    void btnIzquierdaClick(int tag);
    void cmbFuenteClick();
    void cmbTamanoClick();
    void cmbCamposClick();
    void cmbFirmasClick();
    void btnLoremClick();
    void btnAbrirPlantillaClick();
    void btnGuardarPlantillaClick();
    void btnEnlaceClick();
    void btnImagenClick();
    void btnLOGClick();
    void btnTablaClick();
    void btnListaClick(bool numerada);
    void RefrescarContenedor();
    void MostrarError(const std::exception &e);
    QStringList CarpetasImagenes(const QString &carpetaDocumento) const;

    bool FPrimeraVez = true;
    bool FModificado = false;
    QString FontName;
    int FontSize = 12;
    QString FRutaDefault;
    QString FRutaImagenes;
    TFirmas *FFirmas = nullptr;
    TModoEdicion FModoEdicion = TModoEdicion::meHTML;
    QString FArchivoAbrir;
    QString FArchivoGuardar;
    bool FRutearErrores = true;
    bool FCambiosConectados = false;
    int FAnchoHTML = 185;
    int FRelleno = -1;              // position of the first entry's space while it waits for content
    bool FQuitandoRelleno = false;

    TDocumentoHTML *FDocumento = nullptr; // child of red
    TEditorTexto *red = nullptr;
    QWidget *pnlHTML = nullptr;
    QPlainTextEdit *memHTML = nullptr;
    QSplitter *splHTML = nullptr;
    QPlainTextEdit *memLog = nullptr;
    QStatusBar *sbHTML = nullptr;
    QLabel *FPanel0 = nullptr;
    QLabel *FPanel1 = nullptr;
    QToolButton *btnLorem = nullptr;
    QToolButton *btnLOG = nullptr;
    QToolButton *btnHTML = nullptr;
    QToolButton *btnImagen = nullptr;
    QComboBox *cmbCampos = nullptr;
    QComboBox *cmbFirmas = nullptr;
    QComboBox *cmbFuente = nullptr;
    QComboBox *cmbTamano = nullptr;
    TBotonColor *cedFondoDocumento = nullptr;
    TBotonColor *cedLetra = nullptr;
    TBotonColor *cedFondo = nullptr;
    int FLoremTag = 0;
};
