#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>

#include "fImagenWeb.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class TVisorImagen;
class TfrmImagenRedimensionar;
class TfrmImagenRotar;

// The picture dialog behind the editor's picture button. The user takes a picture from a file
// or a web address, may rotate, flip and resize it and undo the last change; "Aceptar" writes
// the edited picture to a working copy with a unique name in the pictures folder, whose path
// Imagen() gives. Downloads run on a worker thread while the dialog keeps painting.
class TfrmInsertarImagen : public QDialog
{
    Q_OBJECT
public:
    // `carpetaImagenes`: the folder of the working copies (the editor's RutaImagenes).
    TfrmInsertarImagen(QWidget *owner, const QString &carpetaImagenes);
    ~TfrmInsertarImagen() override;

    QString Imagen() const { return FImagen; }
    void setImagen(const QString &imagen);

    // The one-level undo copy, source of every transform; empty until the first one.
    const QImage &UndoGraphic() const { return FUndoGraphic; }
    // The picture shown, destination of every transform.
    const QImage &ImagenVisor() const;
    void setImagenVisor(const QImage &imagen);
    // The information line, from the picture shown.
    void ActualizarInfo();
    // The undo copy rotated by `grados` replaces the picture shown.
    void Rotar(int grados);
    // Progress of a transform or a download: below 100 shown, at 100 hidden.
    void OnProgress(int porcentaje);
    // Size of the picture shown, written in the format it was read in, in KB.
    double TamanoKb() const;

    // A new GUID in braces with the name's extension when that is letters and digits only.
    static QString NombreArchivoUnico(const QString &nombre);

    // Limits of one download.
    struct LimitesDescarga
    {
        int segundosConexion = TfrmImagenWeb::SegundosConexion;
        int segundosSinDatos = TfrmImagenWeb::SegundosSinDatos;
        int segundosTotales = 120; // a server that trickles cannot hold the dialog for ever
        qint64 maximoBytes = TfrmImagenWeb::MaximoBytes;
    };
    void setLimitesDescarga(const LimitesDescarga &limites) { FLimites = limites; }

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void btnImagenClick();
    void btnImagenWebClick();
    QString DescargarImagen(const QString &url);
    // Runs the download on a worker thread; the dialog paints but takes no input meanwhile.
    Http::Result Descargar(Http::Request pedido, const QString &destino);
    void CargarImagen();
    void cmbVerChange();
    void ppRotarClick(int grados);
    void mnuManualClick();
    void ppVoltearClick(Qt::Orientation orientacion);
    void btnRedimensionarClick();
    void btnDeshacerClick();
    void btnAceptarClick();
    void btnCancelarClick();
    // Runs a handler; an error it throws is shown in the error box and the dialog stays open.
    void Proteger(const std::function<void()> &accion);
    QString RutaEnCarpeta(const QString &nombre) const;

    QString FImagen;
    QImage FUndoGraphic;
    QByteArray FFormato; // the format the picture was read in
    QString FCarpetaImagenes;
    LimitesDescarga FLimites;
    bool FDescargando = false;
    QPointer<TfrmImagenRedimensionar> FRedimensionar;
    QPointer<TfrmImagenRotar> FRotar;

    QLabel *lblImagen;
    QToolButton *btnImagen;
    QToolButton *btnImagenWeb;
    QToolButton *btnDeshacer;
    QComboBox *cmbVer;
    QToolButton *btnRotar;
    QToolButton *btnVoltear;
    QToolButton *btnRedimensionar;
    TVisorImagen *ims;
    QProgressBar *pb;
    QLabel *lblInfo;
    QPushButton *btnAceptar;
    QPushButton *btnCancelar;
};
