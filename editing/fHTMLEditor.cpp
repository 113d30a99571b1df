/*
 * Edits the HTML body of a message in two linked panes, a rich-text document and its source, with
 * toolbars, a log and a status bar. FModoEdicion tells which pane the user entered last: document
 * edits rewrite the source when it shows, source edits are imported back, and the mode keeps the
 * two from feeding each other. FRelleno tracks a filler space that carries the first font and size
 * until real content arrives. Loading and saving go through TDocumentoHTML, which imports, exports
 * and keeps the pictures. Handlers wrapped in Proteger turn exceptions into a message.
 */
#include "fHTMLEditor.h"

#include "OsError.h"
#include "db/Values.h"
#include "fEnlace.h"
#include "fInsertarImagen.h"
#include "fInsertarTabla.h"
#include "dBase.h"
#include "uFirmas.h"
#include "uControlesEditor.h"
#include "uCampaigns.h"
#include "uDocumentoHTML.h"
#include "uMyMessage.h"
#include "uTextoEjemplo.h"
#include "uFuncionesXE.h"
#include "uCursorAplicacion.h"
#include "uIdioma.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cerrno>

namespace {

using IconosEditor::Icono;

// Compared with a lower-cased scheme in redHyperlinkClick, so entries here must be in lower case.
const QStringList EsquemasAbiertos = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};

QToolButton *boton(QWidget *padre, const char *nombre, const QString &ayuda, Icono icono)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(QLatin1String(nombre));
    b->setToolTip(ayuda);
    b->setAutoRaise(true);
    b->setFixedSize(25, 25);
    b->setIcon(IconosEditor::icono(icono));
    return b;
}

QToolButton *botonTexto(QWidget *padre, const char *nombre, const QString &ayuda, const QString &texto)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(QLatin1String(nombre));
    b->setToolTip(ayuda);
    b->setAutoRaise(true);
    b->setText(texto);
    b->setMinimumHeight(25);
    return b;
}

// A style button: its letter drawn in the style it stands for.
QToolButton *botonEstilo(QWidget *padre, const char *nombre, const QString &ayuda, const QString &letra, int tag)
{
    QToolButton *b = botonTexto(padre, nombre, ayuda, letra);
    b->setFixedSize(25, 25);
    QFont f = b->font();
    f.setFamily(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(15);
    f.setBold(tag == 1);
    f.setItalic(tag == 2);
    f.setUnderline(tag == 3);
    b->setFont(f);
    // Kept on the button so that one slot can serve the three: btnNegritaClick reads 1 as bold, 2
    // as italic and 3 as underline.
    b->setProperty("Tag", tag);
    return b;
}

// The strip's layout is a QHBoxLayout, and CrearControles casts layout() to that type without a
// check; another layout class here would break those casts.
QWidget *tira(QWidget *padre, const char *nombre)
{
    auto *w = new QWidget(padre);
    w->setObjectName(QLatin1String(nombre));
    w->setFixedHeight(31);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);
    return w;
}

// Throws instead of returning an empty text, so a caller can read first and touch its document
// only after success. Permission errors keep their code; other open failures are reported as a
// missing file.
QString leerHtml(const QString &archivo)
{
    QFile file(archivo);
    if (!file.open(QIODevice::ReadOnly))
        throw EOSError::fromErrno(file.error() == QFileDevice::PermissionsError ? EACCES : ENOENT, archivo);
    return Db::Values::decodeTextFile(file.readAll());
}

// QSaveFile collects the data in a temporary file and puts it in place at commit(). The tests run
// in order, so a failed open or a short write does not reach commit() and an earlier file of that
// name stays as it was.
void escribir(const QString &archivo, const QByteArray &datos)
{
    QSaveFile file(archivo);
    if (!file.open(QIODevice::WriteOnly) || file.write(datos) != datos.size() || !file.commit())
        throw EOSError::fromErrno(file.error() == QFileDevice::PermissionsError ? EACCES : EIO, archivo);
}

// Tells whether the whole selection meets the test, stopping at the first character that fails. A
// cursor's charFormat() describes the character before it, hence p + 1: a selection from 3 to 5
// reads at 4 and 5, for characters 3 and 4. An empty selection gives true.
bool todoCon(const QTextCursor &rango, const std::function<bool(const QTextCharFormat &)> &cumple)
{
    const int inicio = rango.selectionStart();
    const int fin = rango.selectionEnd();
    QTextCursor c(rango.document());
    for (int p = inicio; p < fin; ++p) {
        c.setPosition(p + 1);
        if (!cumple(c.charFormat()))
            return false;
    }
    return true;
}

} // namespace

// CrearControles must come first, as the rest uses its widgets. FModificado gets its start value
// last, after the import that closing the source pane performs.
TfraHTMLEditor::TfraHTMLEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fraHTMLEditor"));
    resize(1092, 590);
    FondoBlanco(this);
    CrearControles();

    // Creation: the source pane closed (which applies the empty source), both panels empty.
    MostrarCodigoHTML(false);
    FPanel0->clear();
    FPanel1->clear();
    FPrimeraVez = true;
    cmbCampos->clear();
    for (const QStringView etiqueta : EtiquetasPersonalizacion)
        cmbCampos->addItem(etiqueta.toString());
    // No field stays chosen; the placeholder shows until a pick, and cmbCamposClick returns to
    // this state after inserting.
    cmbCampos->setCurrentIndex(-1);
    FModificado = false;
}

TfraHTMLEditor::~TfraHTMLEditor() = default;

// Widgets come first and the toolbar connections last, so a handler finds the controls it uses
// already made. Object names are more than labels: Control() finds widgets by them. The widgets
// are owned by their Qt parents, so nothing here is deleted by hand.
void TfraHTMLEditor::CrearControles()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    QWidget *pnlHerramientas = tira(this, "pnlHerramientas");
    auto *l1 = static_cast<QHBoxLayout *>(pnlHerramientas->layout());
    QToolButton *btnAbrirPlantilla = boton(pnlHerramientas, "btnAbrirPlantilla", QStringLiteral("Abrir plantilla"), Icono::Abrir);
    QToolButton *btnGuardarPlantilla = boton(pnlHerramientas, "btnGuardarPlantilla", QStringLiteral("Guardar plantilla"), Icono::Guardar);
    QToolButton *btnCortar = boton(pnlHerramientas, "btnCortar", QStringLiteral("Cut the selection from the document and put it on the Clipboard."), Icono::Cortar);
    QToolButton *btnCopiar = boton(pnlHerramientas, "btnCopiar", QStringLiteral("Copy the selection and put it on the Clipboard."), Icono::Copiar);
    QToolButton *btnPegar = boton(pnlHerramientas, "btnPegar", QStringLiteral("Paste the contents of the Clipboard."), Icono::Pegar);
    QToolButton *btnDeshacer = boton(pnlHerramientas, "btnDeshacer", QStringLiteral("Undo the last operation."), Icono::Deshacer);
    QToolButton *btnRehacer = boton(pnlHerramientas, "btnRehacer", QStringLiteral("Redo the last operation."), Icono::Rehacer);
    btnLorem = botonTexto(pnlHerramientas, "btnLorem", QStringLiteral("Texto de ejemplo"), QStringLiteral("lorem ipsum"));
    btnLOG = boton(pnlHerramientas, "btnLOG", QStringLiteral("Bitacora"), Icono::Bitacora);
    btnLOG->setCheckable(true);
    btnHTML = botonTexto(pnlHerramientas, "btnHTML", QStringLiteral("Código HTML"), QStringLiteral("HTML"));
    btnHTML->setCheckable(true);
    cmbCampos = new QComboBox(pnlHerramientas);
    cmbCampos->setObjectName(QStringLiteral("cmbCampos"));
    cmbCampos->setToolTip(QStringLiteral("Campos personalizados"));
    cmbCampos->setPlaceholderText(QStringLiteral("Campos"));
    cmbCampos->setFixedWidth(150);
    cmbCampos->setFocusPolicy(Qt::ClickFocus);
    cmbFirmas = new QComboBox(pnlHerramientas);
    cmbFirmas->setObjectName(QStringLiteral("cmbFirmas"));
    cmbFirmas->setToolTip(QStringLiteral("Firmas"));
    cmbFirmas->setPlaceholderText(QStringLiteral("Firmas"));
    cmbFirmas->setFixedWidth(150);
    cedFondoDocumento = new TBotonColor(QStringLiteral("▭"), Qt::white, pnlHerramientas);
    cedFondoDocumento->setObjectName(QStringLiteral("cedFondoDocumento"));
    cedFondoDocumento->setToolTip(QStringLiteral("Color del fondo del correo"));
    for (QWidget *w : std::initializer_list<QWidget *>{btnAbrirPlantilla, btnGuardarPlantilla, btnCortar, btnCopiar, btnPegar,
                                                       btnDeshacer, btnRehacer, btnLorem, btnLOG, btnHTML, cmbCampos,
                                                       cmbFirmas, cedFondoDocumento})
        l1->addWidget(w);
    l1->addStretch();

    QWidget *pnlHerramientas2 = tira(this, "pnlHerramientas2");
    auto *l2 = static_cast<QHBoxLayout *>(pnlHerramientas2->layout());
    cmbFuente = new QComboBox(pnlHerramientas2);
    cmbFuente->setObjectName(QStringLiteral("cmbFuente"));
    cmbFuente->setToolTip(QStringLiteral("Fuente"));
    cmbFuente->setFixedWidth(180);
    cmbFuente->addItems({QStringLiteral("Arial"), QStringLiteral("Verdana"), QStringLiteral("Helvetica"), QStringLiteral("Tahoma"),
                         QStringLiteral("Trebuchet MS"), QStringLiteral("Times New Roman"), QStringLiteral("Georgia"),
                         QStringLiteral("Garamond"), QStringLiteral("Courier New"), QStringLiteral("Brush Script MT")});
    cmbFuente->setCurrentIndex(0);
    FontName = cmbFuente->currentText();
    cmbTamano = new QComboBox(pnlHerramientas2);
    cmbTamano->setObjectName(QStringLiteral("cmbTamano"));
    cmbTamano->setToolTip(QStringLiteral("Tamaño"));
    cmbTamano->setFixedWidth(90);
    cmbTamano->setEditable(true);
    cmbTamano->setInsertPolicy(QComboBox::NoInsert);
    for (int t : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cmbTamano->addItem(QString::number(t));
    // Must be one of the listed sizes: cmbTamanoClick formats the text only when the list has the
    // size, and redEnter relies on that for the first formatting.
    cmbTamano->setCurrentText(QStringLiteral("12"));
    cmbTamano->lineEdit()->installEventFilter(this);
    QToolButton *btnNegrita = botonEstilo(pnlHerramientas2, "btnNegrita", QStringLiteral("Make the selected text bold."), QStringLiteral("N"), 1);
    QToolButton *btnCursiva = botonEstilo(pnlHerramientas2, "btnCursiva", QStringLiteral("Italicize the selected text."), QStringLiteral("K"), 2);
    QToolButton *btnSubrayado = botonEstilo(pnlHerramientas2, "btnSubrayado", QStringLiteral("Underline the selected text."), QStringLiteral("S"), 3);
    QToolButton *btnIzquierda = boton(pnlHerramientas2, "btnIzquierda", QStringLiteral("Align text to the left."), Icono::Izquierda);
    QToolButton *btnCentrado = boton(pnlHerramientas2, "btnCentrado", QStringLiteral("Center text."), Icono::Centro);
    QToolButton *btnDerecha = boton(pnlHerramientas2, "btnDerecha", QStringLiteral("Align text to the right."), Icono::Derecha);
    QToolButton *btnBullets = boton(pnlHerramientas2, "btnBullets", QStringLiteral("Start a bulleted list."), Icono::Vinetas);
    QToolButton *btnNumbering = boton(pnlHerramientas2, "btnNumbering", QStringLiteral("Start a numbered list."), Icono::Numeros);
    QToolButton *btnTabla = boton(pnlHerramientas2, "btnTabla", QStringLiteral("Insert a table into the document."), Icono::Tabla);
    cedLetra = new TBotonColor(QStringLiteral("A"), Qt::black, pnlHerramientas2);
    cedLetra->setObjectName(QStringLiteral("cedLetra"));
    cedLetra->setToolTip(QStringLiteral("Color de letra"));
    cedFondo = new TBotonColor(QStringLiteral("ab"), Qt::white, pnlHerramientas2);
    cedFondo->setObjectName(QStringLiteral("cedFondo"));
    cedFondo->setToolTip(QStringLiteral("Color de fondo"));
    QToolButton *btnEnlace = boton(pnlHerramientas2, "btnEnlace", QStringLiteral("Create a link to a Web page, a picture, an e-mail address, or a program."), Icono::Enlace);
    btnImagen = boton(pnlHerramientas2, "btnImagen", QStringLiteral("Insert inline picture from a file."), Icono::Imagen);
    // Index into the alignment table of btnIzquierdaClick: 0 left, 1 centre, 2 right.
    btnIzquierda->setProperty("Tag", 0);
    btnCentrado->setProperty("Tag", 1);
    btnDerecha->setProperty("Tag", 2);
    for (QWidget *w : std::initializer_list<QWidget *>{cmbFuente, cmbTamano, btnNegrita, btnCursiva, btnSubrayado, btnIzquierda,
                                                       btnCentrado, btnDerecha, btnBullets, btnNumbering, btnTabla, cedLetra,
                                                       cedFondo, btnEnlace, btnImagen})
        l2->addWidget(w);
    l2->addStretch();

    splHTML = new QSplitter(Qt::Horizontal, this);
    splHTML->setObjectName(QStringLiteral("splHTML"));
    splHTML->setHandleWidth(8);
    red = new TEditorTexto(splHTML);
    FDocumento = new TDocumentoHTML(red);
    red->setDocumento(FDocumento);
    // The widget's font is what Qt falls back on; the document's default stays in force.
    red->setFont(FDocumento->defaultFont());
    red->setTabChangesFocus(false);
    pnlHTML = new QWidget(splHTML);
    pnlHTML->setObjectName(QStringLiteral("pnlHTML"));
    auto *lh = new QVBoxLayout(pnlHTML);
    lh->setContentsMargins(0, 0, 0, 0);
    memHTML = new QPlainTextEdit(pnlHTML);
    memHTML->setObjectName(QStringLiteral("memHTML"));
    memHTML->setFocusPolicy(Qt::ClickFocus);
    memHTML->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memHTML->installEventFilter(this);
    lh->addWidget(memHTML);
    splHTML->addWidget(red);
    splHTML->addWidget(pnlHTML);
    // The document takes the extra width and cannot be collapsed. The source pane can, and a width
    // of 0 there is what CodigoVisible reads as closed.
    splHTML->setStretchFactor(0, 1);
    splHTML->setCollapsible(0, false);

    memLog = new QPlainTextEdit(this);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->setFixedHeight(89);
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setContextMenuPolicy(Qt::CustomContextMenu);
    memLog->hide();
    connect(memLog, &QWidget::customContextMenuRequested, this, [this](const QPoint &punto) {
        QMenu ppLog(memLog);
        ppLog.setObjectName(QStringLiteral("ppLog"));
        ppLog.addAction(QStringLiteral("&Copiar"), this, [this] {
            memLog->selectAll();
            memLog->copy();
        });
        ppLog.addAction(QStringLiteral("Borrar"), memLog, &QPlainTextEdit::clear);
        ppLog.exec(memLog->mapToGlobal(punto));
    });

    sbHTML = new QStatusBar(this);
    sbHTML->setObjectName(QStringLiteral("sbHTML"));
    sbHTML->setSizeGripEnabled(false);
    FPanel0 = new QLabel(sbHTML);
    FPanel0->setObjectName(QStringLiteral("sbHTMLPanel0"));
    FPanel0->setFixedWidth(75);
    FPanel1 = new QLabel(sbHTML);
    FPanel1->setObjectName(QStringLiteral("sbHTMLPanel1"));
    // Error texts are put here as they come; without this Qt could read one that contains tags as
    // rich text.
    FPanel1->setTextFormat(Qt::PlainText);
    FPanel1->installEventFilter(this);
    sbHTML->addWidget(FPanel0);
    sbHTML->addWidget(FPanel1, 1);

    raiz->addWidget(pnlHerramientas);
    raiz->addWidget(pnlHerramientas2);
    raiz->addWidget(splHTML, 1);
    raiz->addWidget(memLog);
    raiz->addWidget(sbHTML);

    // Handlers.
    auto proteger = [this](auto accion) { return [this, accion] { Proteger(accion); }; };
    connect(red, &TEditorTexto::entrado, this, proteger([this] { redEnter(); }));
    // Order counts. Qt sends contentsChange, with positions, before contentsChanged, so
    // SeguirRelleno has the filler's place up to date when QuitarRelleno uses it.
    // redContentChanged is connected later, in redEnter, and so runs after the filler has been
    // removed.
    connect(FDocumento, &QTextDocument::contentsChange, this, &TfraHTMLEditor::SeguirRelleno);
    connect(FDocumento, &QTextDocument::contentsChanged, this, &TfraHTMLEditor::QuitarRelleno);
    connect(red, &TEditorTexto::enlaceActivado, this, [this](const QString &enlace) { Proteger([&] { redHyperlinkClick(enlace); }); });
    connect(btnAbrirPlantilla, &QToolButton::clicked, this, proteger([this] { btnAbrirPlantillaClick(); }));
    connect(btnGuardarPlantilla, &QToolButton::clicked, this, proteger([this] { btnGuardarPlantillaClick(); }));
    connect(btnCortar, &QToolButton::clicked, red, &QTextEdit::cut);
    connect(btnCopiar, &QToolButton::clicked, red, &QTextEdit::copy);
    connect(btnPegar, &QToolButton::clicked, this, proteger([this] {
                const CursorTemporal ocupado;
                red->paste();
            }));
    connect(btnDeshacer, &QToolButton::clicked, this, [this] {
        if (FDocumento->isUndoAvailable())
            red->undo();
        else
            QApplication::beep();
    });
    connect(btnRehacer, &QToolButton::clicked, this, [this] {
        if (FDocumento->isRedoAvailable())
            red->redo();
    });
    connect(btnLorem, &QToolButton::clicked, this, proteger([this] { btnLoremClick(); }));
    connect(btnLOG, &QToolButton::clicked, this, [this] { btnLOGClick(); });
    connect(btnHTML, &QToolButton::clicked, this, proteger([this] { MostrarCodigoHTML(!CodigoVisible()); }));
    connect(splHTML, &QSplitter::splitterMoved, this, [this] { PanelMovido(); });
    connect(cmbCampos, &QComboBox::activated, this, proteger([this] { cmbCamposClick(); }));
    connect(cmbFirmas, &QComboBox::activated, this, proteger([this] { cmbFirmasClick(); }));
    connect(cedFondoDocumento, &TBotonColor::colorElegido, this,
            [this](const QColor &c) { Proteger([&] { FDocumento->setColorPagina(c); }); });
    // Passed as a function, so that the button can read the document's present colour. A document
    // without a page colour gives an invalid one, for which white stands in.
    cedFondoDocumento->setValorInicial([this] {
        const QColor actual = FDocumento->ColorPagina();
        return actual.isValid() ? actual : QColor(Qt::white);
    });
    connect(cmbFuente, &QComboBox::activated, this, proteger([this] { cmbFuenteClick(); }));
    connect(cmbTamano, &QComboBox::activated, this, proteger([this] { cmbTamanoClick(); }));
    for (QToolButton *b : {btnNegrita, btnCursiva, btnSubrayado})
        connect(b, &QToolButton::clicked, this, proteger([this, b] { btnNegritaClick(b->property("Tag").toInt()); }));
    for (QToolButton *b : {btnIzquierda, btnCentrado, btnDerecha})
        connect(b, &QToolButton::clicked, this, proteger([this, b] { btnIzquierdaClick(b->property("Tag").toInt()); }));
    connect(btnBullets, &QToolButton::clicked, this, proteger([this] { btnListaClick(false); }));
    connect(btnNumbering, &QToolButton::clicked, this, proteger([this] { btnListaClick(true); }));
    connect(btnTabla, &QToolButton::clicked, this, proteger([this] { btnTablaClick(); }));
    connect(cedLetra, &TBotonColor::colorElegido, this, [this](const QColor &c) {
        Proteger([&] {
            QTextCharFormat f;
            // Rebuilt from the three channels, which drops any transparency the chosen colour had.
            f.setForeground(QColor(c.red(), c.green(), c.blue()));
            AplicarFormato(f);
        });
    });
    connect(cedFondo, &TBotonColor::colorElegido, this, [this](const QColor &c) {
        Proteger([&] {
            QTextCharFormat f;
            f.setBackground(QColor(c.red(), c.green(), c.blue()));
            AplicarFormato(f);
        });
    });
    connect(btnEnlace, &QToolButton::clicked, this, proteger([this] { btnEnlaceClick(); }));
    // Not wrapped like the link button: btnImagenClick has to switch the error route before it
    // calls Proteger itself.
    connect(btnImagen, &QToolButton::clicked, this, [this] { btnImagenClick(); });
}

bool TfraHTMLEditor::eventFilter(QObject *objeto, QEvent *evento)
{
    // Edits of the source are followed only while its pane has the focus. Text put there by
    // ActualizarCodigoHTML while the user is in the document thus sets off no import.
    // UniqueConnection keeps a repeated FocusIn from connecting twice, which would import the
    // source twice per change. The mode stays meTXT after the focus leaves, until redEnter changes
    // it.
    if (objeto == memHTML) {
        if (evento->type() == QEvent::FocusIn) {
            FModoEdicion = TModoEdicion::meTXT;
            connect(memHTML, &QPlainTextEdit::textChanged, this, &TfraHTMLEditor::memHTMLChange, Qt::UniqueConnection);
        } else if (evento->type() == QEvent::FocusOut) {
            disconnect(memHTML, &QPlainTextEdit::textChanged, this, &TfraHTMLEditor::memHTMLChange);
        }
    } else if (objeto == FPanel1 && evento->type() == QEvent::MouseButtonDblClick) {
        // The panel is one line of the status bar, so a double click shows a long message whole in
        // a box.
        TMyMessage().ShowMsg(FPanel1->text(), QString(), 0);
        return true;
    } else if (objeto == cmbTamano->lineEdit() && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Proteger([this] { cmbTamanoClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void TfraHTMLEditor::memHTMLChange()
{
    Proteger([this] { AplicarCodigoHTML(); });
}

// ---------------------------------------------------------------- public members -----------

QStringList TfraHTMLEditor::CarpetasImagenes(const QString &carpetaDocumento) const
{
    // With no document folder, as for HTML that comes from a string, the list holds just the
    // common picture folder.
    QStringList carpetas;
    if (!carpetaDocumento.isEmpty())
        carpetas << carpetaDocumento;
    carpetas << RutaImagenes();
    return carpetas;
}

void TfraHTMLEditor::CargarHTML(const QString &archivo)
{
    const CursorTemporal cursorNormal(Qt::ArrowCursor);
    // Read before anything changes, so that a file that cannot be read throws with the present
    // document intact.
    const QString html = leerHtml(archivo);
    // Ends the filler watch before the import, or QuitarRelleno could take a character of the
    // loaded text for the filler.
    FRelleno = -1;
    const QString carpeta = QFileInfo(archivo).absolutePath();
    const QStringList fuera = FDocumento->Importar(html, carpeta, CarpetasImagenes(carpeta));
    for (const QString &referencia : fuera) {
        // The references Importar gives back are pictures it did not load. Web addresses get a
        // message of their own; the rest are reported as lying outside the folders that may be
        // read.
        const QString esquema = QUrl(referencia).scheme().toLower();
        if (esquema == QLatin1String("http") || esquema == QLatin1String("https"))
            AddLog(QStringLiteral("La imagen \"%1\" está en Internet: no se descargó.").arg(referencia));
        else
            AddLog(QStringLiteral("No se cargó la imagen \"%1\": solo se leen imágenes de la carpeta del documento "
                                  "y de la carpeta de imágenes.")
                       .arg(referencia));
    }
    emit OnAbrir(this);
}

// Pictures go into a folder beside the file, named after it: "carta.v2.html" gets
// "carta.v2_files", and the exported HTML points to "carta.v2_files/" plus the picture's name.
// Pictures are written before the HTML, so when one fails, the exception leaves any earlier HTML
// file untouched. The folder is created only when the document uses pictures, and pictures left
// there by an earlier save are not deleted. OnGuardar comes last, once the files are written.
void TfraHTMLEditor::GuardarHTML(const QString &archivo)
{
    const CursorTemporal ocupado;
    const QFileInfo info(archivo);
    const QString nombreCarpeta = info.completeBaseName() + QStringLiteral("_files");
    const QStringList imagenes = FDocumento->ImagenesUsadas();
    const QString html = FDocumento->Exportar([&](const QString &nombre) { return nombreCarpeta + u'/' + nombre; });
    if (!imagenes.isEmpty()) {
        const QDir carpeta(info.absoluteDir().filePath(nombreCarpeta));
        if (!carpeta.exists() && !QDir().mkpath(carpeta.path()))
            throw EOSError::fromErrno(EACCES, carpeta.path());
        // For QFileInfo a file that does not exist has size 0, so a new picture differs in size
        // and gets written.
        for (const QString &nombre : imagenes) {
            const TDocumentoHTML::Imagen *imagen = FDocumento->BuscarImagen(nombre);
            const QString destino = carpeta.filePath(nombre);
            // Named by their content: a file of that name and size holds that picture already.
            if (QFileInfo(destino).size() != imagen->datos.size())
                escribir(destino, imagen->datos);
        }
    }
    escribir(archivo, html.toUtf8());
    QApplication::beep();
    emit OnGuardar(this);
}

// Pictures appear under their bare names here, without the folder that GuardarHTML puts in front.
// The source pane shows this text.
QString TfraHTMLEditor::HTML() const
{
    const CursorTemporal ocupado;
    return FDocumento->Exportar([](const QString &nombre) { return nombre; });
}

// There is no document folder to offer, so just the common picture folder is passed on. References
// that fail to load are not logged, unlike in CargarHTML; AplicarCodigoHTML calls this on each
// change of the source.
void TfraHTMLEditor::setHTML(const QString &html)
{
    FRelleno = -1;
    FDocumento->Importar(html, QString(), CarpetasImagenes(QString()));
}

bool TfraHTMLEditor::Vacio() const
{
    // The filler space counts as content: after redEnter's first formatting this is false although
    // nothing has been typed.
    return FDocumento->isEmpty();
}

// Flag and label change together here. redContentChanged, redEnter and AplicarCodigoHTML assign
// the flag alone and leave the label as it is.
void TfraHTMLEditor::setModificado(bool modificado)
{
    FModificado = modificado;
    FPanel0->setText(modificado ? QStringLiteral("Modificado") : QString());
}

QString TfraHTMLEditor::RutaImagenes() const
{
    return FRutaImagenes.isEmpty() ? TdmBase::RutaImagenesDatos() : FRutaImagenes;
}

void TfraHTMLEditor::setRutaDefault(const QString &ruta)
{
    FRutaDefault = ruta;
}

// Rows must keep the order of Items(), because cmbFirmasClick uses the combo's index to look up
// the file. Null empties the combo and stops there.
void TfraHTMLEditor::setFirmas(TFirmas *firmas)
{
    FFirmas = firmas;
    cmbFirmas->clear();
    if (!FFirmas)
        return;
    FFirmas->Actualizar();
    for (const QString &item : FFirmas->Items())
        cmbFirmas->addItem(QFileInfo(item).completeBaseName());
    cmbFirmas->setCurrentIndex(-1);
}

// New entries go on top. The line break is added only when the log already holds text; that test
// runs before the insertion, so the first entry gets no blank line below it.
void TfraHTMLEditor::AddLog(const QString &msg)
{
    const QString hora = LocaleProducto().toString(QDateTime::currentDateTime(), QStringLiteral("dd MMM yyyy hh:mm"));
    QTextCursor inicio(memLog->document());
    inicio.movePosition(QTextCursor::Start);
    inicio.insertText(QStringLiteral("%1: %2").arg(hora, msg) + (memLog->document()->isEmpty() ? QString() : QStringLiteral("\n")));
}

void TfraHTMLEditor::Iniciar()
{
    cedFondo->setColor(Qt::white);
    cedLetra->setColor(Qt::black);
    // Comes before clear(), whose change signals would otherwise find the watch still on. The
    // invalid colour further down removes the page colour. FPrimeraVez is left alone, so once the
    // first formatting has been done, a cleared document does not get it again.
    FRelleno = -1;
    FDocumento->clear();
    FDocumento->setColorPagina(QColor());
}

void TfraHTMLEditor::InsertarImagen(const QString &archivo)
{
    // The document keeps the picture under the name AgregarArchivo returns, and the text refers to
    // it by that name. An empty name means failure, which is logged rather than thrown.
    const QString nombre = FDocumento->AgregarArchivo(archivo);
    if (nombre.isEmpty()) {
        AddLog(QStringLiteral("No se pudo cargar la imagen"));
        return;
    }
    QTextImageFormat formato;
    formato.setName(nombre);
    red->textCursor().insertImage(formato);
}

QWidget *TfraHTMLEditor::Control(const QString &nombre) const
{
    // Searches at any depth by object name; null when no widget has it.
    return findChild<QWidget *>(nombre);
}

QString TfraHTMLEditor::TextoPanel(int panel) const
{
    return panel == 0 ? FPanel0->text() : FPanel1->text();
}

// An exception must not leave a slot, since Qt does not support one passing through its event
// loop. Types derived from std::exception are caught; anything else would still get through.
void TfraHTMLEditor::Proteger(const std::function<void()> &accion)
{
    try {
        accion();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

void TfraHTMLEditor::MostrarError(const std::exception &e)
{
    const QString texto = QString::fromUtf8(e.what());
    // With the route on, the text goes to the status bar, where it replaces the previous one.
    // btnImagenClick turns the route off while its dialog runs, and the error then shows in a box.
    if (FRutearErrores)
        FPanel1->setText(texto);
    else
        TMyMessage().ShowMsgError(texto);
}

// ---------------------------------------------------------------- document area ------------

void TfraHTMLEditor::redEnter()
{
    // First entry into an empty document. The change handler is disconnected so that setting the
    // start font and size does not count as the user's change. cmbFuenteClick and cmbTamanoClick
    // go through RangoSeleccion, which inserts a space to carry the format. If content was loaded
    // beforehand, the block is skipped and FPrimeraVez stays set.
    if (FPrimeraVez && Vacio()) {
        if (FCambiosConectados) {
            disconnect(FDocumento, &QTextDocument::contentsChanged, this, &TfraHTMLEditor::redContentChanged);
            FCambiosConectados = false;
        }
        red->selectAll();
        cmbFuenteClick();
        cmbTamanoClick();
        FModificado = false;
        FPrimeraVez = false;
        QTextCursor c = red->textCursor();
        c.clearSelection();
        red->setTextCursor(c);
        // The count includes the final paragraph break, so a document with just the filler has 2
        // characters. In other cases the watch stays off.
        FRelleno = FDocumento->characterCount() == 2 && FDocumento->characterAt(0) == u' ' ? 0 : -1;
    }
    // Tested on each entry, since a second connection would run redContentChanged twice per
    // change. Setting the mode afterwards makes later changes count as made in the document.
    if (!FCambiosConectados) {
        connect(FDocumento, &QTextDocument::contentsChanged, this, &TfraHTMLEditor::redContentChanged);
        FCambiosConectados = true;
    }
    FModoEdicion = TModoEdicion::meHTML;
}

void TfraHTMLEditor::redContentChanged()
{
    // Changes that come from the source pane must not be written back to it, which would replace
    // the text under the user's caret. The filler's removal is skipped too: it happens inside the
    // signal of the change that caused it, and that change still arrives here.
    if (FModoEdicion == TModoEdicion::meTXT || FQuitandoRelleno)
        return;
    FModificado = true;
    emit OnChange(red);
    if (CodigoVisible())
        ActualizarCodigoHTML();
}

// The space of the first entry only carries the first formatting: it stays while the
// document holds nothing else and goes with the first content that arrives, so that a new
// body does not begin with a blank. One the user selected and replaced, or loaded content,
// ends the watch.
void TfraHTMLEditor::SeguirRelleno(int posicion, int quitados, int agregados)
{
    if (FRelleno < 0 || FQuitandoRelleno)
        return;
    // A change wholly before the filler moves it: typing H at 0 arrives as (0, 0, 1), so FRelleno
    // goes from 0 to 1. One that reaches the filler ends the watch, unless as much was added as
    // removed and a space is still there, as when the font of the space changes, (0, 1, 1).
    // Changes after it need nothing.
    if (posicion + quitados <= FRelleno)
        FRelleno += agregados - quitados;
    else if (posicion <= FRelleno
             && (quitados != agregados || FRelleno >= FDocumento->characterCount() - 1
                 || FDocumento->characterAt(FRelleno) != u' '))
        FRelleno = -1;
}

void TfraHTMLEditor::QuitarRelleno()
{
    // Two characters are the filler and the final paragraph break, so there is no real content
    // yet. With H typed in front the count is 3, and the space, now at 1, goes.
    if (FRelleno < 0 || FQuitandoRelleno || FDocumento->characterCount() <= 2)
        return;
    // The watch ends and the flag goes up before the edit, because removeSelectedText() sends the
    // change signals again and enters these same handlers.
    const int posicion = std::exchange(FRelleno, -1);
    FQuitandoRelleno = true;
    QTextCursor c(FDocumento);
    c.setPosition(posicion);
    c.setPosition(posicion + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText(); // an undo step of its own: undone, the space is back as it was
    FQuitandoRelleno = false;
}

void TfraHTMLEditor::redHyperlinkClick(const QString &enlace)
{
    // A link can come from loaded HTML, so its scheme is checked before the desktop gets it; one
    // that names a local file, for instance, is logged and not opened. Lower-casing lets "HTTP"
    // pass as well.
    const QUrl url(enlace);
    if (!url.isValid() || !EsquemasAbiertos.contains(url.scheme().toLower())) {
        AddLog(QStringLiteral("No se abrió el enlace \"%1\": solo se abren direcciones http, https y mailto.").arg(enlace));
        return;
    }
    QDesktopServices::openUrl(url);
}

// ---------------------------------------------------------------- source pane --------------

void TfraHTMLEditor::ActualizarCodigoHTML()
{
    // Replaces the whole text, so the caret of the source pane goes back to the start.
    memHTML->setPlainText(HTML());
}

void TfraHTMLEditor::AplicarCodigoHTML()
{
    const CursorTemporal cursorNormal(Qt::ArrowCursor);
    FDocumento->clear();
    setHTML(memHTML->toPlainText());
    // Set after the import, because the document's change signals may have raised the flag on the
    // way. OnChange carries this frame as its argument, where redContentChanged sends red.
    FModificado = false;
    emit OnChange(this);
}

void TfraHTMLEditor::MostrarCodigoHTML(bool mostrar)
{
    // At least 2, so that there is something to share out before a layout has given the splitter
    // its width.
    const int total = std::max(splHTML->width(), 2);
    if (mostrar) {
        ActualizarCodigoHTML();
        // With a width of 1000 and FAnchoHTML at 300 the panes get 700 and 300. The document keeps
        // at least 1 when the frame is narrower than the remembered width.
        splHTML->setSizes({std::max(total - FAnchoHTML, 1), FAnchoHTML});
    } else {
        // Closing imports what the source pane holds, which replaces the document. The pane's
        // width is noted before it drops to 0, so that opening it again asks for the same width; a
        // pane already closed does not overwrite the note.
        AplicarCodigoHTML();
        if (pnlHTML->width() > 1)
            FAnchoHTML = pnlHTML->width();
        splHTML->setSizes({total, 0});
    }
    // setSizes() does not emit splitterMoved, so the button has to be brought up to date here.
    PanelMovido();
}

void TfraHTMLEditor::PanelMovido()
{
    // The button follows the real widths and not its own toggling, so it stays right when the
    // handle is dragged shut or open.
    btnHTML->setChecked(CodigoVisible());
}

bool TfraHTMLEditor::CodigoVisible() const
{
    const QList<int> medidas = splHTML->sizes();
    return medidas.size() > 1 && medidas.at(1) > 1;
}

// ---------------------------------------------------------------- formatting ---------------

QTextCursor TfraHTMLEditor::RangoSeleccion()
{
    // Gives formatting something to act on. An empty document first gets a space, with the caret
    // placed in front of it. A selection is used as it is; without one the range is the character
    // after the caret, taken with a separate cursor so that the user's caret does not move. At the
    // end of the document that range is empty.
    QTextCursor c = red->textCursor();
    if (FDocumento->isEmpty()) {
        c.insertText(QStringLiteral(" "));
        c.movePosition(QTextCursor::Left);
        red->setTextCursor(c);
    }
    if (c.hasSelection())
        return c;
    QTextCursor rango(FDocumento);
    rango.setPosition(c.position());
    rango.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return rango;
}

void TfraHTMLEditor::AplicarFormato(const QTextCharFormat &formato)
{
    // Merging changes just the properties set in formato; replacing the format would lose the
    // others, so that a new colour would remove bold.
    QTextCursor rango = RangoSeleccion();
    rango.mergeCharFormat(formato);
}

void TfraHTMLEditor::btnNegritaClick(int tag)
{
    QTextCursor rango = RangoSeleccion();
    QTextCharFormat f;
    switch (tag) {
    case 1:
        // A toggle over the whole range: bold comes off only when the range is bold throughout, so
        // a half-bold selection turns fully bold. Italic below works the same way.
        f.setFontWeight(todoCon(rango, [](const QTextCharFormat &c) { return c.fontWeight() >= QFont::Bold; }) ? QFont::Normal
                                                                                                              : QFont::Bold);
        break;
    case 2:
        f.setFontItalic(!todoCon(rango, [](const QTextCharFormat &c) { return c.fontItalic(); }));
        break;
    case 3:
        // Underline is decided by the opposite test: it goes on only when no character has it, so
        // a partly underlined selection loses it.
        f.setFontUnderline(todoCon(rango, [](const QTextCharFormat &c) { return !c.fontUnderline(); }));
        break;
    default:
        return;
    }
    rango.mergeCharFormat(f);
}

void TfraHTMLEditor::btnIzquierdaClick(int tag)
{
    // AlignAbsolute keeps left and right literal in right-to-left paragraphs, where Qt would
    // otherwise mirror them. The order must match the Tag values given to the buttons.
    static const Qt::Alignment alineaciones[] = {Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignHCenter, Qt::AlignRight | Qt::AlignAbsolute};
    if (tag < 0 || tag > 2)
        return;
    QTextBlockFormat f;
    f.setAlignment(alineaciones[tag]);
    red->textCursor().mergeBlockFormat(f);
}

void TfraHTMLEditor::btnListaClick(bool numerada)
{
    QTextCursor c = red->textCursor();
    const QTextListFormat::Style estilo = numerada ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
    // The edit block makes the whole switch a single undo step, however many paragraphs it
    // touches.
    c.beginEditBlock();
    QTextList *lista = c.currentList();
    if (lista && lista->format().style() == estilo) {
        // Toggled off: the paragraphs of the selection leave the list.
        QTextBlock b = FDocumento->findBlock(c.selectionStart());
        // Without a selection both ends fall in the same paragraph and the loop runs once.
        const QTextBlock fin = FDocumento->findBlock(c.selectionEnd());
        while (b.isValid()) {
            if (QTextList *l = b.textList())
                l->remove(b);
            // Read after remove(), so that the format written back is that of a paragraph already
            // out of the list.
            QTextBlockFormat sinSangria = b.blockFormat();
            sinSangria.setIndent(0);
            QTextCursor(b).setBlockFormat(sinSangria);
            if (b == fin)
                break;
            b = b.next();
        }
    } else if (lista) {
        // The style belongs to the list as a whole, so switching between bullets and numbers also
        // changes its items outside the selection.
        QTextListFormat f = lista->format();
        f.setStyle(estilo);
        lista->setFormat(f);
    } else {
        c.createList(estilo);
    }
    c.endEditBlock();
}

void TfraHTMLEditor::btnTablaClick()
{
    TfrmInsertarTabla dialogo(this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    QTextTableFormat f;
    f.setBorder(1);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderBrush(Qt::black);
    // Collapsed borders let neighbouring cells share one line instead of drawing two.
    f.setBorderCollapse(true);
    f.setCellPadding(4);
    f.setCellSpacing(0);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextCursor c = red->textCursor();
    c.insertTable(dialogo.Filas(), dialogo.Columnas(), f);
    red->setTextCursor(c); // in the first cell
}

void TfraHTMLEditor::cmbFuenteClick()
{
    // Runs for a pick in the combo and also from redEnter, so it works from the combo's present
    // state and takes no argument. With no font chosen the text is left alone.
    if (cmbFuente->currentIndex() >= 0) {
        FontName = cmbFuente->currentText();
        QTextCharFormat f;
        f.setFontFamilies({FontName});
        AplicarFormato(f);
    }
    if (isVisible())
        red->setFocus();
}

void TfraHTMLEditor::cmbTamanoClick()
{
    const QString texto = cmbTamano->currentText();
    if (!texto.isEmpty()) {
        bool ok = false;
        const int n = texto.toInt(&ok);
        // A text that is not a whole number counts as 10 here; an empty one leaves FontSize as it
        // was.
        FontSize = ok ? n : 10;
    }
    const int indice = cmbTamano->findText(texto);
    // A size must be in the list to reach the text: "14" is found and formats the range, while
    // "13" sets FontSize alone.
    if (indice >= 0) {
        FontSize = cmbTamano->itemText(indice).toInt();
        QTextCharFormat f;
        f.setFontPointSize(FontSize);
        AplicarFormato(f);
    }
    if (isVisible())
        red->setFocus();
}

// ---------------------------------------------------------------- inserting ----------------

void TfraHTMLEditor::cmbCamposClick()
{
    if (cmbCampos->currentIndex() >= 0) {
        QTextCursor c = red->textCursor();
        // Moves the anchor to the caret and so drops the selection in this cursor: the tag is
        // added beside the selected text rather than in its place.
        c.setPosition(c.position());
        c.insertText(cmbCampos->currentText());
    }
    cmbCampos->setCurrentIndex(-1);
    red->setFocus();
}

void TfraHTMLEditor::cmbFirmasClick()
{
    // The destructor gives the focus back to the document on each way out, the exception below
    // included.
    struct AlFinal
    {
        QWidget *red;
        ~AlFinal() { red->setFocus(); }
    } foco{red};
    const int indice = cmbFirmas->currentIndex();
    if (indice < 0) {
        QApplication::beep();
        return;
    }
    // The combo keeps the rows setFirmas gave it, while the list is read afresh here and may have
    // become shorter. The exception's text reaches the user through Proteger.
    if (!FFirmas || indice >= FFirmas->Items().size())
        throw std::out_of_range(QStringLiteral("La firma %1 ya no está en la lista.").arg(indice).toStdString());
    const QString archivo = FFirmas->Items().at(indice);
    if (!QFileInfo::exists(archivo))
        return;
    const QString carpeta = QFileInfo(archivo).absolutePath();
    // The signature is imported into a document of its own and then appended at the end. A
    // fragment refers to pictures by name and does not bring their data, so they are added to
    // FDocumento first; as names come from the content, the references still match.
    TDocumentoHTML firma;
    firma.Importar(leerHtml(archivo), carpeta, CarpetasImagenes(carpeta));
    for (const QString &nombre : firma.ImagenesUsadas())
        FDocumento->AgregarImagen(firma.BuscarImagen(nombre)->datos);
    QTextCursor c(FDocumento);
    c.movePosition(QTextCursor::End);
    c.insertFragment(QTextDocumentFragment(&firma));
}

void TfraHTMLEditor::btnLoremClick()
{
    // Works at the end of the document, wherever the caret is. FLoremTag grows with each click and
    // is passed to TextoEjemplo; the added block lets the next text start a paragraph of its own.
    QTextCursor c(FDocumento);
    c.movePosition(QTextCursor::End);
    c.insertText(TextoEjemplo(FLoremTag));
    c.insertBlock();
    ++FLoremTag;
}

void TfraHTMLEditor::btnEnlaceClick()
{
    TfrmEnlace dialogo(this);
    RefrescarContenedor();
    const bool aceptado = dialogo.exec() == QDialog::Accepted;
    RefrescarContenedor();
    if (!aceptado)
        return;
    // Taken once the dialog has been accepted. Over a selection the link format is merged, so font
    // and size stay.
    QTextCursor c = red->textCursor();
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorHref(dialogo.URL());
    f.setForeground(QColor(0, 0, 255));
    f.setFontUnderline(true);
    if (c.hasSelection()) {
        c.mergeCharFormat(f);
    } else {
        // Over nothing: the address itself becomes the link's text.
        QTextCharFormat texto = c.charFormat();
        texto.merge(f);
        c.insertText(dialogo.URL(), texto);
    }
}

void TfraHTMLEditor::btnImagenClick()
{
    // Errors inside the picture dialog show in a box of their own.
    FRutearErrores = false;
    struct AlFinal
    {
        TfraHTMLEditor *marco;
        ~AlFinal()
        {
            // Runs after Proteger has returned, so an error in the dialog or in the insertion
            // still finds the route off. The container is refreshed whether the dialog was
            // accepted, cancelled or failed.
            marco->FRutearErrores = true;
            marco->RefrescarContenedor();
        }
    } alFinal{this};
    Proteger([this] {
        TfrmInsertarImagen dialogo(this, RutaImagenes());
        if (dialogo.exec() == QDialog::Accepted)
            InsertarImagen(dialogo.Imagen());
    });
}

void TfraHTMLEditor::btnLOGClick()
{
    memLog->setVisible(!memLog->isVisible());
    btnLOG->setChecked(memLog->isVisible());
}

void TfraHTMLEditor::btnAbrirPlantillaClick()
{
    QFileDialog fodAbrirPlantilla(this, QStringLiteral("Abrir plantilla"), FRutaDefault, QStringLiteral("Plantillas HTML (*.html)"));
    fodAbrirPlantilla.setObjectName(QStringLiteral("fodAbrirPlantilla"));
    fodAbrirPlantilla.setFileMode(QFileDialog::ExistingFile);
    fodAbrirPlantilla.setDefaultSuffix(QStringLiteral("html"));
    fodAbrirPlantilla.setLabelText(QFileDialog::FileName, QStringLiteral("Archivo HTML"));
    // The list is tested here because first() must not be called on an empty one.
    const bool aceptado = fodAbrirPlantilla.exec() == QDialog::Accepted && !fodAbrirPlantilla.selectedFiles().isEmpty();
    if (aceptado) {
        FArchivoAbrir = fodAbrirPlantilla.selectedFiles().first();
        // Redraws the window before the load, which keeps the event loop busy and could leave the
        // closed dialog's area unpainted meanwhile.
        RefrescarContenedor();
        CargarHTML(FArchivoAbrir);
    }
    RefrescarContenedor();
}

void TfraHTMLEditor::btnGuardarPlantillaClick()
{
    QFileDialog fsdGuardarPlantilla(this, QStringLiteral("Guardar plantilla"), FRutaDefault, QStringLiteral("Plantilla HTML (*.html)"));
    fsdGuardarPlantilla.setObjectName(QStringLiteral("fsdGuardarPlantilla"));
    fsdGuardarPlantilla.setAcceptMode(QFileDialog::AcceptSave);
    fsdGuardarPlantilla.setDefaultSuffix(QStringLiteral("html"));
    fsdGuardarPlantilla.setLabelText(QFileDialog::FileName, QStringLiteral("Archivo HTML"));
    const bool aceptado = fsdGuardarPlantilla.exec() == QDialog::Accepted && !fsdGuardarPlantilla.selectedFiles().isEmpty();
    if (aceptado) {
        // The chosen path stays in FArchivoGuardar even if the save then fails; the exception goes
        // to Proteger and skips the last refresh.
        FArchivoGuardar = fsdGuardarPlantilla.selectedFiles().first();
        RefrescarContenedor();
        GuardarHTML(FArchivoGuardar);
    }
    RefrescarContenedor();
}

void TfraHTMLEditor::RefrescarContenedor()
{
    // repaint() draws at once, whereas update() would wait for an event loop that the following
    // work may keep busy. A frame without a parent does nothing here.
    if (QWidget *padre = parentWidget()) {
        padre->raise();
        padre->repaint();
    }
}
