/*
 * Composes one campaign message in a window. Recipients, body and attachments live in the controls
 * and are copied into the TCampaign object when the message is saved. The constructor starts a new
 * campaign, while Cargar fills the controls from the campaign object and marks the message as no
 * longer new. The send button runs Validar and then Guardar, and a successful save closes the
 * window. FNueva decides whether the subject also names the campaign, and FPreguntarCierre and
 * FSalir decide whether closing may ask for confirmation.
 */
#include "fEditarMail.h"

#include "dBase.h"
#include "fDestinatarios.h"
#include "fHTMLEditor.h"
#include "mime/MessageBuilder.h"
#include "uCampaigns.h"
#include "uDocumentoHTML.h"
#include "uFuncionesXE.h"
#include "uMyMessage.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

// Header rows: one per recipient list, and the strip of the two toggles.
constexpr int AltoEncabezado = 66;
constexpr int AltoFila = 42;
constexpr int AltoTira = AltoEncabezado - AltoFila;

constexpr int RolRuta = Qt::UserRole;      // the item's full path
constexpr int RolTamano = Qt::UserRole + 1; // its size in bytes, as decimal text

// A document of nothing but blanks and empty paragraphs holds no message. Pictures count as
// content (each is one object character).
bool SinContenido(const QTextDocument &documento)
{
    const QString texto = documento.toPlainText();
    // all_of is true for an empty range, so a document without a single character also counts as
    // having no content.
    return std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.isSpace(); });
}

// Fills the two lowest numbered marks still in the format with the used size and the limit. The
// plural text gets its count first: with 3 files "%1 ... %2 de %3" becomes "3 ... %2 de %3", and
// the two sizes then land in %2 and %3.
QString TextoAdjuntos(const QString &formato, qint64 tamano)
{
    return formato.arg(FormatoBytes(tamano), FormatoBytes(TfrmEditarMail::LimiteAdjuntos));
}

} // namespace

TfrmEditarMail::TfrmEditarMail(TdmBase *AOwner)
    : QDialog(nullptr, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , FOwner(AOwner)
{
    // The controls come first, because the header adjustment and the editor settings below reach
    // into them.
    CrearControles();
    AjustarEncabezado();
    FCampaign = std::make_unique<TCampaign>(AOwner, QStringLiteral("Nueva campaña"));
    FCampaign->Nueva(AOwner->Base()->NombreBase());
    FfraHTMLEditor->setRutaDefault(AOwner->RutaPlantillas());
    FfraHTMLEditor->setRutaImagenes(AOwner->RutaImagenes());
    FfraHTMLEditor->setFirmas(AOwner->Firmas());
}

TfrmEditarMail::~TfrmEditarMail()
{
    // The campaign is closed explicitly while its object still exists; the unique_ptr frees it
    // afterwards.
    FCampaign->Cerrar();
}

void TfrmEditarMail::CrearControles()
{
    setObjectName(QStringLiteral("frmEditarMail"));
    setWindowTitle(QStringLiteral("Editar mensaje"));
    setSizeGripEnabled(true);
    FondoBlanco(this);

    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    // Builds one recipient row and hands its button and frame back through the reference
    // parameters. The tag is captured by value because the click handler outlives this call, and
    // it must match the cases of AgregarDestinatario: 0 for To, 1 for CC, 2 for BCC.
    const auto fila = [this](QWidget *panel, QPushButton *&boton, TfraDestinatarios *&marco, const QString &texto,
                             const char *nombreBoton, const char *nombreMarco, int tag) {
        boton = new QPushButton(texto, panel);
        boton->setObjectName(QLatin1String(nombreBoton));
        boton->setFixedWidth(80);
        boton->setProperty("tag", tag);
        marco = new TfraDestinatarios(panel);
        marco->setObjectName(QLatin1String(nombreMarco));
        panel->setFixedHeight(AltoFila);
        auto *capa = new QHBoxLayout(panel);
        capa->setContentsMargins(0, 2, 0, 2);
        capa->addWidget(boton, 0, Qt::AlignTop);
        capa->addWidget(marco, 1);
        connect(boton, &QPushButton::clicked, this, [this, tag] { AgregarDestinatario(tag); });
    };
    auto *pnlPara = new QWidget(pnlHeader);
    pnlPara->setObjectName(QStringLiteral("pnlPara"));
    fila(pnlPara, btnPara, FfraPara, QStringLiteral("Para..."), "btnPara", "fraPara", 0);
    pnlCC = new QWidget(pnlHeader);
    pnlCC->setObjectName(QStringLiteral("pnlCC"));
    fila(pnlCC, btnCC, FfraCC, QStringLiteral("CC..."), "btnCC", "fraCC", 1);
    pnlCCO = new QWidget(pnlHeader);
    pnlCCO->setObjectName(QStringLiteral("pnlCCO"));
    fila(pnlCCO, btnCCO, FfraCCO, QStringLiteral("CCO..."), "btnCCO", "fraCCO", 2);

    const auto alternar = [this](const QString &texto, const char *nombre) {
        auto *b = new QToolButton(pnlHeader);
        b->setObjectName(QLatin1String(nombre));
        b->setText(texto);
        b->setCheckable(true);
        b->setAutoRaise(true);
        // toggled also fires when code changes the state, so Cargar's setChecked calls show or
        // hide the rows just as a click does.
        connect(b, &QToolButton::toggled, this, &TfrmEditarMail::AjustarEncabezado);
        return b;
    };
    btnVerCC = alternar(QStringLiteral("CC"), "btnVerCC");
    btnVerCC->setToolTip(QStringLiteral("Ver / Ocultar Con Copia (CC)"));
    btnVerCCO = alternar(QStringLiteral("CCO"), "btnVerCCO");
    btnVerCCO->setToolTip(QStringLiteral("Ver / Ocultar Con Copia Oculta (CCO)"));
    auto *tira = new QWidget(pnlHeader);
    tira->setFixedHeight(AltoTira);
    auto *capaTira = new QHBoxLayout(tira);
    capaTira->setContentsMargins(84, 0, 0, 0);
    capaTira->addWidget(btnVerCC);
    capaTira->addWidget(btnVerCCO);
    capaTira->addStretch();

    btnEnviar = new QPushButton(QStringLiteral("&Enviar"), pnlHeader);
    btnEnviar->setObjectName(QStringLiteral("btnEnviar"));
    btnEnviar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btnEnviar->setMinimumSize(90, AltoFila - 4);
    // Keeps Enter, pressed elsewhere in the dialog, from starting the send button as an automatic
    // default.
    btnEnviar->setAutoDefault(false);

    auto *filas = new QVBoxLayout;
    filas->setContentsMargins(0, 0, 0, 0);
    filas->setSpacing(0);
    filas->addWidget(pnlPara);
    filas->addWidget(pnlCC);
    filas->addWidget(pnlCCO);
    filas->addWidget(tira);
    auto *capaHeader = new QHBoxLayout(pnlHeader);
    capaHeader->setContentsMargins(0, 0, 0, 0);
    capaHeader->addLayout(filas, 1);
    capaHeader->addWidget(btnEnviar, 0, Qt::AlignTop);

    txtAsunto = new QLineEdit(this);
    txtAsunto->setObjectName(QStringLiteral("txtAsunto"));
    txtAsunto->setPlaceholderText(QStringLiteral("Asunto"));

    FfraHTMLEditor = new TfraHTMLEditor(this);
    FfraHTMLEditor->setObjectName(QStringLiteral("fraHTMLEditor"));

    btnAdjunto = new QToolButton(this);
    btnAdjunto->setObjectName(QStringLiteral("btnAdjunto"));
    btnAdjunto->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    btnAdjunto->setToolTip(QStringLiteral("Agregar un archivo adjunto"));
    btnAdjunto->setIconSize(QSize(24, 24));
    lvwAdjuntos = new QListWidget(this);
    lvwAdjuntos->setObjectName(QStringLiteral("lvwAdjuntos"));
    lvwAdjuntos->setViewMode(QListView::ListMode);
    lvwAdjuntos->setFlow(QListView::LeftToRight);
    lvwAdjuntos->setWrapping(true);
    lvwAdjuntos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwAdjuntos->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwAdjuntos->setContextMenuPolicy(Qt::CustomContextMenu);
    lvwAdjuntos->setFixedHeight(52);
    lblAdjuntos = new QLabel(this);
    lblAdjuntos->setObjectName(QStringLiteral("lblAdjuntos"));
    lblAdjuntos->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release on it.
    lblAdjuntos->installEventFilter(this);

    ppAdjuntos = new QMenu(this);
    ppAdjuntos->setObjectName(QStringLiteral("ppAdjuntos"));
    mnAdjuntoAgregar = ppAdjuntos->addAction(QStringLiteral("&Agregar..."));
    mnAdjuntoAgregar->setObjectName(QStringLiteral("mnAdjuntoAgregar"));
    mnAdjuntoAgregar->setShortcut(Qt::Key_Insert);
    ppAdjuntos->addSeparator();
    mnAdjuntoQuitar = ppAdjuntos->addAction(QStringLiteral("&Quitar"));
    mnAdjuntoQuitar->setObjectName(QStringLiteral("mnAdjuntoQuitar"));
    mnAdjuntoQuitar->setShortcut(Qt::Key_Delete);
    for (QAction *a : {mnAdjuntoAgregar, mnAdjuntoQuitar}) {
        // With the widget context, and the actions added to the list, Insert and Delete work only
        // while the list has the focus. A wider context would take the Delete key away from the
        // subject and the body.
        a->setShortcutContext(Qt::WidgetShortcut);
        lvwAdjuntos->addAction(a);
    }

    auto *pnlAdjuntos = new QWidget(this);
    pnlAdjuntos->setObjectName(QStringLiteral("pnlAdjuntos"));
    auto *capaAdjuntos = new QGridLayout(pnlAdjuntos);
    capaAdjuntos->setContentsMargins(0, 0, 0, 0);
    capaAdjuntos->addWidget(btnAdjunto, 0, 0, Qt::AlignTop);
    capaAdjuntos->addWidget(lvwAdjuntos, 0, 1);
    capaAdjuntos->addWidget(lblAdjuntos, 1, 1);
    capaAdjuntos->setColumnStretch(1, 1);
    capaAdjuntos->setRowStretch(2, 1);

    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(6, 6, 6, 6);
    todo->addWidget(pnlHeader);
    todo->addWidget(txtAsunto);
    todo->addWidget(FfraHTMLEditor, 1);
    todo->addWidget(pnlAdjuntos);
    resize(980, 720);

    connect(btnEnviar, &QPushButton::clicked, this, &TfrmEditarMail::btnEnviarClick);
    // The lambda picks the overload without arguments, the one that opens the file dialog, and
    // drops the checked flag that clicked sends.
    connect(btnAdjunto, &QToolButton::clicked, this, [this] { AgregarAdjunto(); });
    connect(mnAdjuntoAgregar, &QAction::triggered, this, [this] { AgregarAdjunto(); });
    connect(mnAdjuntoQuitar, &QAction::triggered, this, &TfrmEditarMail::mnAdjuntoQuitarClick);
    connect(lvwAdjuntos, &QListWidget::itemDoubleClicked, this, &TfrmEditarMail::lvwAdjuntosDblClick);
    connect(lvwAdjuntos, &QWidget::customContextMenuRequested, this, [this](const QPoint &donde) {
        mnAdjuntoQuitar->setEnabled(lvwAdjuntos->currentItem() && lvwAdjuntos->currentItem()->isSelected());
        ppAdjuntos->popup(lvwAdjuntos->viewport()->mapToGlobal(donde));
    });
    // textEdited reports typing and not setText, so filling the subject from a loaded campaign
    // doesn't count as a change.
    connect(txtAsunto, &QLineEdit::textEdited, this, [this] { FAsuntoModificado = true; });
    connect(txtAsunto, &QLineEdit::editingFinished, this, &TfrmEditarMail::txtAsuntoPropertiesEditValueChanged);
    ActualizarInfoAdjuntos();
}

void TfrmEditarMail::AjustarEncabezado()
{
    pnlCC->setVisible(btnVerCC->isChecked());
    pnlCCO->setVisible(btnVerCCO->isChecked());
    // The base height holds the To row and the toggle strip, and each shown list adds one row: 66
    // with neither, 108 with one and 150 with both.
    pnlHeader->setFixedHeight(AltoEncabezado + AltoFila * (int(btnVerCC->isChecked()) + int(btnVerCCO->isChecked())));
}

// Recipients count by their presence and not by comparison with what was loaded, so a window with
// a filled list reports a change even before anything is edited.
bool TfrmEditarMail::Modificado() const
{
    return FAsuntoModificado || FfraHTMLEditor->Modificado() || FfraPara->Count() > 0 || FfraCC->Count() > 0
           || FfraCCO->Count() > 0;
}

QString TfrmEditarMail::ArchivoCuerpo() const
{
    // The parts are joined without a separator, so RutaCampaigns must end in one. Cargar reads and
    // Guardar writes the body through this same path.
    return FOwner->RutaCampaigns() + FCampaign->UIDTexto() + QStringLiteral(".html");
}

// Adds to what the controls hold instead of replacing it, so it expects a window whose lists are
// still empty.
void TfrmEditarMail::Cargar()
{
    for (const TDatosCorreo &correo : FCampaign->Recipients())
        FfraPara->Agregar(correo);
    for (const TDatosCorreo &correo : FCampaign->CCList())
        FfraCC->Agregar(correo);
    btnVerCC->setChecked(FfraCC->Count() > 0);
    for (const TDatosCorreo &correo : FCampaign->BCCList())
        FfraCCO->Agregar(correo);
    btnVerCCO->setChecked(FfraCCO->Count() > 0);
    AjustarEncabezado();
    txtAsunto->setText(FCampaign->Asunto());
    FAsuntoModificado = false;
    // The loaded campaign's persons stay its own unless the caller sets others.
    FPersonas = FCampaign->Personas();
    // Each stored path passes the same checks as a file picked by the user: one that is no longer
    // on disk is reported and doesn't enter the list.
    for (const QString &adjunto : FCampaign->Attachments())
        AgregarAdjunto(adjunto);
    FfraHTMLEditor->CargarHTML(ArchivoCuerpo());
    // Cleared after the body is in, so that the loaded text itself counts as unedited.
    FfraHTMLEditor->setModificado(false);
    btnEnviar->setText(QStringLiteral("Guardar"));
    // From here on Guardar keeps the campaign's name and date, and a new subject no longer renames
    // it.
    FNueva = false;
}

// Checks from top to bottom and stops at the first gap, so the user gets one message at a time and
// the focus lands where the data is missing. Nothing is changed in the campaign.
bool TfrmEditarMail::Validar()
{
    const TMyMessage &msg = *FOwner->msg();
    if (FfraPara->Count() == 0) {
        msg.ShowMsgError(QStringLiteral("Agregue destinatarios (Para) al mensaje"));
        FfraPara->setFocus();
        return false;
    }
    if (txtAsunto->text().isEmpty()) {
        msg.ShowMsgError(QStringLiteral("Indique el asunto del mensaje"));
        txtAsunto->setFocus();
        return false;
    }
    if (FfraHTMLEditor->Vacio() || SinContenido(*FfraHTMLEditor->Documento())) {
        msg.ShowMsgError(QStringLiteral("Indique el contenido del mensaje"));
        FfraHTMLEditor->setFocus();
        return false;
    }
    return true;
}

namespace {

// The frame's rows into `lista`, keyed by the lower-cased address; a repeated one throws.
void Llenar(TListaCorreos &lista, TfraDestinatarios &fra, TTipoDireccion tipo)
{
    lista.clear();
    for (int i = 0; i < fra.Count(); ++i) {
        // Called for its side effect: it makes row i current, and DatosCorreo reads the current
        // row. The frame is left on its last row afterwards.
        fra.getItem(i);
        TDatosCorreo correo = fra.DatosCorreo();
        // DatosCorreo leaves the kind unset, so the list the row belongs to is recorded here.
        correo.setTipoMail(tipo);
        // The address arrives with its capitals lowered, so two rows that differ only in letter
        // case meet under the same key and are refused.
        if (lista.contains(correo.Correo()))
            throw std::runtime_error(QStringLiteral("La dirección %1 está repetida en la lista %2.")
                                         .arg(correo.Correo(), TipoDireccionTexto[tipo].toString())
                                         .toStdString());
        lista.insert(correo.Correo(), correo);
    }
}

} // namespace

// Copies the controls into the campaign and stores it. It does no checks on missing data, so
// Validar has to run first. Returns false when the campaign couldn't be saved, which leaves the
// window open; a name already in use or a repeated address throws instead.
bool TfrmEditarMail::Guardar()
{
    if (FNueva) {
        // The name must be set before EsNueva is asked, since the answer is about the campaign
        // with that name. This happens before the body file is written, so a clash leaves the disk
        // untouched.
        FCampaign->setNombreCampaign(txtAsunto->text());
        // A new message never writes into the file of another campaign that has its name.
        if (!FCampaign->EsNueva())
            throw std::runtime_error(QStringLiteral("Ya existe una campaña llamada \"%1\"; cambie el asunto del mensaje.")
                                         .arg(FCampaign->NombreCampaign())
                                         .toStdString());
        // Dated on the first save only; a loaded campaign keeps the date it had.
        FCampaign->setFecha(QDateTime::currentDateTime());
    }
    FfraHTMLEditor->GuardarHTML(ArchivoCuerpo());
    FCampaign->setPersonas(FPersonas);
    FCampaign->setAsunto(txtAsunto->text());
    // The body is handed over as separate lines. split keeps empty parts by default, so blank
    // lines survive.
    FCampaign->setBody(FfraHTMLEditor->HTML().split(u'\n'));
    Llenar(FCampaign->CCList(), *FfraCC, tdCC);
    Llenar(FCampaign->BCCList(), *FfraCCO, tdCCO);
    Llenar(FCampaign->Recipients(), *FfraPara, tdPara);
    // Rebuilt from the list widget, in its order and with full paths, so attachments removed in
    // the window leave the campaign too.
    FCampaign->Attachments().clear();
    for (int i = 0; i < lvwAdjuntos->count(); ++i)
        FCampaign->Attachments() << lvwAdjuntos->item(i)->data(RolRuta).toString();
    const bool guardada = FCampaign->Guardar();
    if (guardada) {
        // Cleared only after a successful save, so a failed first attempt goes through the name
        // check again next time.
        FNueva = false;
        // Has to come before close(): closeEvent runs inside that call, and FSalir isn't set until
        // Guardar has returned to the button handler.
        FPreguntarCierre = false;
        close();
    }
    return guardada;
}

void TfrmEditarMail::btnEnviarClick()
{
    // Checking and saving both run inside the editor's Proteger. A failure in either returns
    // early, with the window still open and no notification shown.
    FfraHTMLEditor->Proteger([this] {
        if (!Validar() || !Guardar())
            return;
        FSalir = true;
        // Set after the save because the close inside Guardar goes through QDialog's reject, which
        // leaves the result as Rejected.
        setResult(QDialog::Accepted);
        FOwner->MostrarNotificacion(txtAsunto->text(), QStringLiteral("La campaña esta lista para ser enviada"));
    });
}

// Adds a file by path after three checks: not yet listed, an existing file, and within the total
// limit. Paths are compared as exact text, so two spellings of the same file count as different.
// Each refusal shows its reason and returns false.
bool TfrmEditarMail::AgregarAdjunto(const QString &AArchivo)
{
    const TMyMessage &msg = *FOwner->msg();
    for (int i = 0; i < lvwAdjuntos->count(); ++i) {
        if (lvwAdjuntos->item(i)->data(RolRuta).toString() == AArchivo) {
            msg.ShowMsgError(QStringLiteral("El archivo ya esta en la lista de adjuntos"));
            return false;
        }
    }
    const QFileInfo info(AArchivo);
    if (!info.isFile()) {
        msg.ShowMsgError(QStringLiteral("No se encontro el archivo %1").arg(AArchivo));
        return false;
    }
    // The new file counts together with those already listed, and a total exactly at the limit
    // still passes.
    if (info.size() + TamanoAdjuntos() > LimiteAdjuntos) {
        msg.ShowMsgError(QStringLiteral("El archivo adjunto excede el tamaño permitido para adjuntos"));
        return false;
    }
    // Passing the list to the constructor appends the item and gives the list ownership. Both
    // values go into a single arg call, so a "%2" inside a file name isn't taken for a mark.
    auto *item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(info.fileName(), FormatoBytes(info.size())), lvwAdjuntos);
    item->setData(RolRuta, AArchivo);
    // The size is fixed at this moment: later totals use this value and don't look at the disk
    // again.
    item->setData(RolTamano, QString::number(info.size()));
    item->setToolTip(AArchivo);
    item->setIcon(QFileIconProvider().icon(info));
    ActualizarInfoAdjuntos();
    return true;
}

bool TfrmEditarMail::AgregarAdjunto()
{
    QFileDialog fodAdjuntos(this);
    fodAdjuntos.setObjectName(QStringLiteral("fodAdjuntos"));
    fodAdjuntos.setFileMode(QFileDialog::ExistingFile);
    fodAdjuntos.setLabelText(QFileDialog::FileName, QStringLiteral("Adjunto"));
    fodAdjuntos.setNameFilters({QStringLiteral("Documentos PDF (*.pdf)"), QStringLiteral("Documentos de Word (*.docx)"),
                                QStringLiteral("Libros de Excel (*.xlsx)"), QStringLiteral("Imagenes JPG (*.jpg)"),
                                QStringLiteral("Todos los archivos (*)")});
    // Cancelling returns false without a message; a chosen file still has to pass the checks of
    // the other overload.
    if (fodAdjuntos.exec() != QDialog::Accepted || fodAdjuntos.selectedFiles().isEmpty())
        return false;
    return AgregarAdjunto(fodAdjuntos.selectedFiles().constFirst());
}

qint64 TfrmEditarMail::TamanoAdjuntos() const
{
    qint64 total = 0;
    for (int i = 0; i < lvwAdjuntos->count(); ++i)
        total += lvwAdjuntos->item(i)->data(RolTamano).toString().toLongLong(); // none counts 0
    return total;
}

void TfrmEditarMail::ActualizarInfoAdjuntos()
{
    const int n = lvwAdjuntos->count();
    if (n == 0)
        lblAdjuntos->setText(QStringLiteral("No hay adjuntos en esta campaña"));
    else if (n == 1)
        lblAdjuntos->setText(TextoAdjuntos(QStringLiteral("un adjunto usando %1 de %2 en esta camapaña"), TamanoAdjuntos()));
    else
        lblAdjuntos->setText(TextoAdjuntos(QStringLiteral("%1 adjuntos usando %2 de %3 en esta camapaña").arg(n), TamanoAdjuntos()));
}

// Acts only on an item that is current and also selected, and only after a Yes. Deleting a
// QListWidgetItem takes it out of its list by itself, so the totals can be counted again straight
// away.
void TfrmEditarMail::mnAdjuntoQuitarClick()
{
    QListWidgetItem *item = lvwAdjuntos->currentItem();
    if (item && item->isSelected()
        && FOwner->msg()->ShowMsg(QStringLiteral("¿Eliminar el adjuntoseleccionado?"), QStringLiteral("Eliminar dirección"),
                                  MB::YesNo | MB::IconWarning | MB::DefButton2)
               == MB::IdYes)
        delete item;
    ActualizarInfoAdjuntos();
}

void TfrmEditarMail::lvwAdjuntosDblClick()
{
    const QListWidgetItem *item = lvwAdjuntos->currentItem();
    if (!item)
        return;
    const QString ruta = item->data(RolRuta).toString();
    // Looks at the disk again, since the file may have been moved or deleted after it was
    // attached.
    if (QFileInfo(ruta).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
    else
        FOwner->msg()->ShowMsgError(QStringLiteral("El archivo %1 ya no se encuentra en %2")
                                        .arg(item->text(), QFileInfo(ruta).absolutePath()));
}

void TfrmEditarMail::AgregarDestinatario(int tag)
{
    switch (tag) {
    case 0:
        AddPara();
        break;
    case 1:
        AddCC();
        break;
    case 2:
        AddCCO();
        break;
    default:
        break;
    }
}

// The result is true even when the user cancels the address dialog, so it doesn't tell whether a
// recipient was added. The same holds for the CC and BCC versions.
bool TfrmEditarMail::AddPara()
{
    FfraPara->Agregar();
    return true;
}

bool TfrmEditarMail::AddCC()
{
    FfraCC->Agregar();
    return true;
}

bool TfrmEditarMail::AddCCO()
{
    FfraCCO->Agregar();
    return true;
}

// The common path for recipients added by code. The address is parsed out of the given text first,
// and only the bare address is checked and stored. An invalid or already listed one returns false
// without a message, and in the second case the existing row becomes the current one.
bool TfrmEditarMail::Agregar(TfraDestinatarios *fra, const QString &ANombre, const QString &ACorreo)
{
    const QString correo = ExtraerCorreo(ACorreo);
    if (!TDatosCorreo::Validar(correo) || fra->Existe(correo))
        return false;
    fra->Agregar(ExtraerNombre(ANombre), correo);
    return true;
}

bool TfrmEditarMail::AddPara(const QString &ANombre, const QString &ACorreo) { return Agregar(FfraPara, ANombre, ACorreo); }
bool TfrmEditarMail::AddCC(const QString &ANombre, const QString &ACorreo) { return Agregar(FfraCC, ANombre, ACorreo); }
bool TfrmEditarMail::AddCCO(const QString &ANombre, const QString &ACorreo) { return Agregar(FfraCCO, ANombre, ACorreo); }
// The mailbox versions go through the text versions, so they get the same validation and duplicate
// test.
bool TfrmEditarMail::AddPara(const Mime::Mailbox &ACorreo) { return AddPara(ACorreo.name, ACorreo.address); }
bool TfrmEditarMail::AddCC(const Mime::Mailbox &ACorreo) { return AddCC(ACorreo.name, ACorreo.address); }
bool TfrmEditarMail::AddCCO(const Mime::Mailbox &ACorreo) { return AddCCO(ACorreo.name, ACorreo.address); }

bool TfrmEditarMail::EditarPara()
{
    FfraPara->Editar();
    return true;
}

bool TfrmEditarMail::EditarCC()
{
    FfraCC->Editar();
    return true;
}

bool TfrmEditarMail::EditarCCO()
{
    FfraCCO->Editar();
    return true;
}

bool TfrmEditarMail::EditarCC(const QString &, const QString &)
{
    // Works on the current tile, whatever values are passed. The dialog opens only if a tile of
    // this list has the focus; otherwise the result is false.
    return FfraCC->Seleccionado() && EditarCC();
}

bool TfrmEditarMail::EditarCCO(const QString &, const QString &)
{
    return FfraCCO->Seleccionado() && EditarCCO();
}

QString TfrmEditarMail::ExtraerCorreo(const QString &texto)
{
    return Mime::parseMailbox(texto).address;
}

QString TfrmEditarMail::ExtraerNombre(const QString &texto)
{
    // Text without an @ is taken as a plain name and only trimmed. With one, it is read as a whole
    // mailbox and its name part is returned, which may be empty.
    if (!texto.contains(u'@'))
        return texto.trimmed();
    return Mime::parseMailbox(texto).name;
}

void TfrmEditarMail::AgregarPara(const TDatosCorreo &correo)
{
    // Unlike AddPara, this makes no address or duplicate check of its own; a repeated address
    // would surface as an exception when Guardar fills the lists.
    FfraPara->Agregar(correo);
}

QWidget *TfrmEditarMail::Mostrar()
{
    // The window deletes itself on closing, so it must have been created with new, and the
    // returned pointer is valid only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    // Freed with its owner too; the campaign it holds needs nothing of the owner to close.
    connect(FOwner, &QObject::destroyed, this, [this] { delete this; });
    show();
    raise();
    activateWindow();
    return this;
}

void TfrmEditarMail::txtAsuntoPropertiesEditValueChanged()
{
    // editingFinished also comes with a plain loss of focus, so only text the user really changed
    // goes further.
    if (!txtAsunto->isModified())
        return;
    // Cleared before FormShow, which moves the focus into the editor. Leaving the subject box can
    // raise editingFinished again, and that second call then stops at the test above.
    txtAsunto->setModified(false);
    // While the message is new its subject doubles as the campaign name, which the window title
    // then shows.
    if (FNueva)
        FCampaign->setNombreCampaign(txtAsunto->text());
    FormShow();
}

void TfrmEditarMail::FormShow()
{
    setWindowTitle(QStringLiteral("Editar mensaje para la campaña <%1>").arg(FCampaign->NombreCampaign()));
    FfraHTMLEditor->Control(QStringLiteral("red"))->setFocus();
    FfraHTMLEditor->setModificado(false);
}

void TfrmEditarMail::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window. Skipping it keeps the focus where the user left it.
    if (!evento->spontaneous())
        FormShow();
}

void TfrmEditarMail::closeEvent(QCloseEvent *evento)
{
    // The question comes last in the chain, so it appears only when it is needed. Any answer other
    // than Yes keeps the window open.
    if (FPreguntarCierre && Modificado() && !FSalir
        && FOwner->msg()->ShowMsg(QStringLiteral("¿El correo ha sido modificado, cerrar de todas maneras?"), windowTitle(),
                                  MB::YesNo | MB::IconWarning | MB::DefButton2)
               != MB::IdYes) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void TfrmEditarMail::keyPressEvent(QKeyEvent *evento)
{
    // QDialog handles Escape with reject(), which hides the window without a close event. Going
    // through close() makes the question in closeEvent apply here as well.
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(evento);
}

bool TfrmEditarMail::eventFilter(QObject *objeto, QEvent *evento)
{
    // A click on the label refreshes its text. The event isn't consumed here but passed on to the
    // base class.
    if (objeto == lblAdjuntos && evento->type() == QEvent::MouseButtonRelease)
        ActualizarInfoAdjuntos();
    return QDialog::eventFilter(objeto, evento);
}
