#pragma once

#include "uPersonas.h"
#include "uVentanasCampaign.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QPushButton;
class QToolButton;
class TCampaign;
class TdmBase;
class TfraDestinatarios;
class TfraHTMLEditor;
namespace Mime {
struct Mailbox;
}

// The window in which one campaign message is composed: To, CC and BCC recipients, subject,
// HTML body with pictures and merge tags, attachments up to 3 MB in all. It works on a
// campaign of its own, new until the caller loads it; saving writes the campaign file and
// the body file "{UID}.html" with its pictures and closes the window.
class TfrmEditarMail : public QDialog, public TVentanaMensaje
{
    Q_OBJECT
public:
    // The attachments' total may reach this many bytes.
    static constexpr qint64 LimiteAdjuntos = 3'145'728;

    explicit TfrmEditarMail(TdmBase *AOwner);
    ~TfrmEditarMail() override;

    TCampaign *Campaign() const override { return FCampaign.get(); }
    // The contact persons the campaign is meant for, set by the caller (Cargar takes the
    // loaded campaign's); the campaign takes them at save.
    TPersonas Personas() const { return FPersonas; }
    void setPersonas(TPersonas personas) override { FPersonas = personas; }
    qint32 rowid() const { return Frowid; }
    void setRowid(qint32 valor) { Frowid = valor; }
    // The subject typed since it was set, unsaved changes in the editor, or any recipient.
    bool Modificado() const;

    // Fills the controls from Campaign() once the caller has loaded it. A body file that
    // cannot be read throws the editor's error.
    void Cargar() override;
    // To recipients, subject and a body that holds more than blanks; error boxes otherwise.
    bool Validar();
    // Writes the body file and the campaign file, then closes. A failure throws; the window
    // stays open. A new message whose subject names an existing campaign is refused.
    bool Guardar();
    bool AgregarAdjunto(const QString &AArchivo);
    // Through the file dialog; false when cancelled.
    bool AgregarAdjunto();
    qint64 TamanoAdjuntos() const;
    void ActualizarInfoAdjuntos();

    // Through the address dialog.
    bool AddPara();
    bool AddCC();
    bool AddCCO();
    // The name and address of texts such as "Name <address>"; false when the list holds the
    // address already (letter case ignored) or the recipients' address rule refuses it.
    bool AddPara(const QString &ANombre, const QString &ACorreo);
    bool AddCC(const QString &ANombre, const QString &ACorreo);
    bool AddCCO(const QString &ANombre, const QString &ACorreo);
    bool AddPara(const Mime::Mailbox &ACorreo);
    bool AddCC(const Mime::Mailbox &ACorreo);
    bool AddCCO(const Mime::Mailbox &ACorreo);
    // The current recipient in the address dialog.
    bool EditarPara();
    bool EditarCC();
    bool EditarCCO();
    // As above; false when no recipient has the focus. The arguments are not used.
    bool EditarCC(const QString &ANombre, const QString &ACorreo);
    bool EditarCCO(const QString &ANombre, const QString &ACorreo);

    // The address and the display name of a text, read by the mail library's address parser.
    // A text without an at sign is taken whole as a name.
    static QString ExtraerCorreo(const QString &texto);
    static QString ExtraerNombre(const QString &texto);

    void AgregarPara(const TDatosCorreo &correo) override;
    int ShowModal() override { return exec(); }
    QWidget *Mostrar() override;

    TfraDestinatarios *fraPara() const { return FfraPara; }
    TfraDestinatarios *fraCC() const { return FfraCC; }
    TfraDestinatarios *fraCCO() const { return FfraCCO; }
    TfraHTMLEditor *fraHTMLEditor() const { return FfraHTMLEditor; }

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    // Escape closes like the close box, through the close question.
    void keyPressEvent(QKeyEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void CrearControles();
    void AjustarEncabezado();
    void AgregarDestinatario(int tag);
    bool Agregar(TfraDestinatarios *fra, const QString &ANombre, const QString &ACorreo);
    QString ArchivoCuerpo() const;
    void btnEnviarClick();
    void mnAdjuntoQuitarClick();
    void lvwAdjuntosDblClick();
    void txtAsuntoPropertiesEditValueChanged();
    void FormShow();

    TdmBase *FOwner;
    bool FSalir = false;
    qint32 Frowid = 0;
    std::unique_ptr<TCampaign> FCampaign;
    TPersonas FPersonas;
    bool FAsuntoModificado = false;
    bool FPreguntarCierre = true;
    // Its campaign has no file of its own yet: not loaded, not saved.
    bool FNueva = true;

    QWidget *pnlHeader = nullptr;
    QPushButton *btnPara = nullptr;
    QPushButton *btnCC = nullptr;
    QPushButton *btnCCO = nullptr;
    QWidget *pnlCC = nullptr;
    QWidget *pnlCCO = nullptr;
    TfraDestinatarios *FfraPara = nullptr;
    TfraDestinatarios *FfraCC = nullptr;
    TfraDestinatarios *FfraCCO = nullptr;
    QPushButton *btnEnviar = nullptr;
    QToolButton *btnVerCC = nullptr;
    QToolButton *btnVerCCO = nullptr;
    QLineEdit *txtAsunto = nullptr;
    TfraHTMLEditor *FfraHTMLEditor = nullptr;
    QToolButton *btnAdjunto = nullptr;
    QListWidget *lvwAdjuntos = nullptr;
    QLabel *lblAdjuntos = nullptr;
    QMenu *ppAdjuntos = nullptr;
    QAction *mnAdjuntoAgregar = nullptr;
    QAction *mnAdjuntoQuitar = nullptr;
};
