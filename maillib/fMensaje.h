#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QToolButton;
class TDravikMailing;
class TfraAdjuntos;
class TfraDirecciones;

// The compose window: a formatted message, To/CC/BCC addresses and attachments, sent with
// the stored account. Closes with Accepted only once the server took the message; the send
// runs off the GUI thread while the window keeps painting.
class TfrmMensaje : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMensaje(TDravikMailing &AOwner, QWidget *parent = nullptr);

    void Habilitar(bool AEnabled);
    void MostrarMsg(bool AMostrar);
    void setMsg(const QString &texto);
    // The editor's content as HTML: the body's content only, without Qt's own styles.
    QString ObtenerHTML() const;

    void btnEnviarClick();
    void rchMensajeSelectionChange();
    void tbNegritaClick(int tag);
    void tbIzquierdaClick(int tag);
    void tbBulletsClick();
    void tbColorLetraClick();
    void tbColorFondoClick();
    void tbURLClick();

    QTabWidget *pclDirecciones;
    TfraDirecciones *fraPara;
    TfraDirecciones *fraCC;
    TfraDirecciones *fraCCO;
    QToolButton *sbtEnviar;
    QLineEdit *txtAsunto;
    QToolBar *tbMensaje;
    QComboBox *cmbSize;
    QAction *tbNegrita;
    QAction *tbCursiva;
    QAction *tbSubrayado;
    QAction *tbIzquierda;
    QAction *tbCentrado;
    QAction *tbDerecha;
    QAction *tbBullets;
    QTextEdit *rchMensaje;
    TfraAdjuntos *fraAdjuntos;
    QFrame *pnlMsg;

protected:
    void resizeEvent(QResizeEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QAction *accion(const QString &texto, const QString &ayuda, const char *nombre);
    void AplicarTamano();
    void CentrarMsg();
    bool Enviar();

    TDravikMailing &FDravikMailing;
    QMenu *ppEditor;
    QProgressBar *aciMsg;
    QLabel *lblMsg;
};

// Text and address of a link to insert.
class TfrmInsertarURL : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmInsertarURL(QWidget *parent = nullptr);

    QString Texto() const;
    void setTexto(const QString &valor);
    QString Enlace() const;
    void setEnlace(const QString &valor);

    QLineEdit *txtTexto;
    QLineEdit *txtEnlace;
    class QPushButton *btnAceptar;

private:
    void txtTextoPropertiesChange();
};
