#pragma once

#include <QDialog>
#include <QString>

class TfraHTMLEditor;
class TdmVelora01;

// Edits a mail template: <templates folder><Nombre>.html. Closing with unsaved changes asks
// whether to save them; the window's placement is kept in "Plantilla.dat".
class TfrmEditarPlantilla : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditarPlantilla(TdmVelora01 &dm, QWidget *parent = nullptr);
    ~TfrmEditarPlantilla() override;

    // Loads the template of that name when its file exists; an empty name is "Nueva
    // plantilla". A name that is no plain file name throws ENombreNoValido and changes nothing.
    void setNombre(const QString &nombre);

    // Closing, by any way: asks about unsaved changes first.
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool FormCloseQuery();
    void fraHTMLChange();
    void fraHTMLAbrir();
    void fraHTMLGuardar();
    QString Archivo(const QString &nombre) const;
    void ActualizarTitulo();
    QString ArchivoPosicion() const;
    void RestaurarPosicion();
    void GuardarPosicion();

    TdmVelora01 &FDm;
    TfraHTMLEditor *FfraHTML;
    QString FNombre;
    QMetaObject::Connection FAbrir;
    QMetaObject::Connection FGuardar;
    bool FMostrada = false; // only a window that was shown has a placement to keep
};
