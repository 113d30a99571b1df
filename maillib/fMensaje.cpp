/*
 * Implements the window for writing a message, with recipients, a rich text editor, its toolbar
 * and attachments, plus a small dialog that asks for a link. A send starts in btnEnviarClick,
 * which checks the input while an EnvioEnCurso object keeps the window busy, and continues in
 * Enviar, which fills a TDravikMimeMsg from the controls and hands it to FDravikMailing. Format
 * commands change the editor, and rchMensajeSelectionChange brings the toolbar in line with it
 * after a format change or cursor move. The progress panel lies outside the layout and is centred
 * by hand.
 */
#include "fMensaje.h"

#include "fDirecciones.h"
#include "uDravikMailing.h"
#include "uDravikMimeMsg.h"
#include "uIconos.h"
#include "uMensajesXE.h"
#include "uFuncionesXE.h"

#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Restores the window however the send ends.
class EnvioEnCurso
{
public:
    // Created on the stack at the start of a send. The controls are disabled first and the panel
    // is shown second; the destructor undoes this in reverse.
    explicit EnvioEnCurso(TfrmMensaje &ventana)
        : m_ventana(ventana)
    {
        m_ventana.Habilitar(false);
        m_ventana.MostrarMsg(true);
    }
    // Runs on each way out of btnEnviarClick, early returns and exceptions included, so no path
    // has to restore the window itself.
    ~EnvioEnCurso()
    {
        m_ventana.MostrarMsg(false);
        m_ventana.Habilitar(true);
    }
    // A copy would restore the window when it was destroyed, while the original still stood for a
    // running send.
    EnvioEnCurso(const EnvioEnCurso &) = delete;
    EnvioEnCurso &operator=(const EnvioEnCurso &) = delete;

private:
    TfrmMensaje &m_ventana;
};

} // namespace

// AOwner is kept as a reference and used when sending, so it has to outlive the window.
TfrmMensaje::TfrmMensaje(TDravikMailing &AOwner, QWidget *parent)
    : QDialog(parent)
    , FDravikMailing(AOwner)
{
    setObjectName(QStringLiteral("frmMensaje"));
    setWindowTitle(QStringLiteral("Nuevo mensaje"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowIcon(Iconos::Icono(Iconos::Figura::Sobre, 32));
    FondoBlanco(this);
    QFont letra = font();
    letra.setPointSize(9);
    setFont(letra);
    // The window is still hidden here, so Qt delivers the resize event when it is first shown. By
    // then pnlMsg exists, which resizeEvent needs; showing the window earlier in this constructor
    // would break that.
    resize(900, 600);

    // Addresses, "Enviar" and the subject.
    pclDirecciones = new QTabWidget(this);
    pclDirecciones->setObjectName(QStringLiteral("pclDirecciones"));
    pclDirecciones->setTabPosition(QTabWidget::South);
    pclDirecciones->setFixedHeight(110);
    fraPara = new TfraDirecciones(pclDirecciones);
    fraPara->setObjectName(QStringLiteral("fraPara"));
    fraCC = new TfraDirecciones(pclDirecciones);
    fraCC->setObjectName(QStringLiteral("fraCC"));
    fraCCO = new TfraDirecciones(pclDirecciones);
    fraCCO->setObjectName(QStringLiteral("fraCCO"));
    pclDirecciones->addTab(fraPara, QStringLiteral("Para"));
    pclDirecciones->addTab(fraCC, QStringLiteral("CC"));
    pclDirecciones->addTab(fraCCO, QStringLiteral("CCO"));
    sbtEnviar = new QToolButton(this);
    sbtEnviar->setObjectName(QStringLiteral("sbtEnviar"));
    sbtEnviar->setText(QStringLiteral("Enviar"));
    sbtEnviar->setIcon(Iconos::Icono(Iconos::Figura::Sobre, 32));
    sbtEnviar->setIconSize(QSize(32, 32));
    sbtEnviar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    sbtEnviar->setAutoRaise(true);
    sbtEnviar->setFixedSize(80, 110);
    connect(sbtEnviar, &QToolButton::clicked, this, &TfrmMensaje::btnEnviarClick);
    txtAsunto = new QLineEdit(this);
    txtAsunto->setObjectName(QStringLiteral("txtAsunto"));
    txtAsunto->setPlaceholderText(QStringLiteral("Asunto del mensaje"));

    // The editor and its context menu.
    rchMensaje = new QTextEdit(this);
    rchMensaje->setObjectName(QStringLiteral("rchMensaje"));
    rchMensaje->setFrameShape(QFrame::NoFrame);
    rchMensaje->setFont(QFont(QStringLiteral("Helvetica"), 9));
    // Tab types a tab character in the text instead of moving the focus.
    rchMensaje->setTabChangesFocus(false);
    rchMensaje->setLineWrapMode(QTextEdit::WidgetWidth);
    rchMensaje->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rchMensaje->setAcceptRichText(true);

    // The toolbar.
    tbMensaje = new QToolBar(this);
    tbMensaje->setObjectName(QStringLiteral("tbMensaje"));
    tbMensaje->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *tbCortar = accion(QStringLiteral("Cortar"), QStringLiteral("Cortar"), "tbCortar");
    QAction *tbCopiar = accion(QStringLiteral("Copiar"), QStringLiteral("Copiar"), "tbCopiar");
    QAction *tbPegar = accion(QStringLiteral("Pegar"), QStringLiteral("Pegar"), "tbPegar");
    tbMensaje->addSeparator();
    QAction *tbDeshacer = accion(QStringLiteral("Deshacer"), QString(), "tbDeshacer");
    tbMensaje->addSeparator();
    cmbSize = new QComboBox(tbMensaje);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    cmbSize->setEditable(true);
    cmbSize->setToolTip(QStringLiteral("Tamaño de la letra"));
    // The box takes the focus by click and is skipped by Tab.
    cmbSize->setFocusPolicy(Qt::ClickFocus);
    cmbSize->setEditText(QStringLiteral("8"));
    cmbSize->setFixedWidth(52);
    // Typed sizes are applied to the text and not collected as entries of the list.
    cmbSize->setInsertPolicy(QComboBox::NoInsert);
    // Accepts up to three digits, so 999 is the largest size. An empty box is allowed as well;
    // AplicarTamano ignores it.
    cmbSize->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), cmbSize));
    // The line edit, not the combo box, receives the keys, so the filter goes there; eventFilter
    // catches Enter.
    cmbSize->lineEdit()->installEventFilter(this);
    tbMensaje->addWidget(cmbSize);
    tbMensaje->addSeparator();
    tbNegrita = accion(QStringLiteral("N"), QStringLiteral("Negrita"), "tbNegrita");
    tbCursiva = accion(QStringLiteral("K"), QStringLiteral("Cursiva"), "tbCursiva");
    tbSubrayado = accion(QStringLiteral("S"), QStringLiteral("Subrayado"), "tbSubrayado");
    tbMensaje->addSeparator();
    tbIzquierda = accion(QStringLiteral("Izquierda"), QStringLiteral("Izquierda"), "tbIzquierda");
    tbCentrado = accion(QStringLiteral("Centrado"), QStringLiteral("Centrado"), "tbCentrado");
    tbDerecha = accion(QStringLiteral("Derecha"), QStringLiteral("Derecha"), "tbDerecha");
    tbMensaje->addSeparator();
    tbBullets = accion(QStringLiteral("Viñetas"), QStringLiteral("Viñetas"), "tbBullets");
    tbMensaje->addSeparator();
    QAction *tbColorLetra = accion(QStringLiteral("Color"), QStringLiteral("Color de la letra"), "tbColorLetra");
    QAction *tbColorFondo = accion(QStringLiteral("Fondo"), QStringLiteral("Color de fondo"), "tbColorFondo");
    tbMensaje->addSeparator();
    QAction *tbURL = accion(QStringLiteral("Enlace"), QString(), "tbURL");

    // The three style buttons show their own letter in the style they apply.
    QFont negrita = tbNegrita->font();
    negrita.setBold(true);
    tbNegrita->setFont(negrita);
    QFont cursiva = tbCursiva->font();
    cursiva.setItalic(true);
    tbCursiva->setFont(cursiva);
    QFont subrayado = tbSubrayado->font();
    subrayado.setUnderline(true);
    tbSubrayado->setFont(subrayado);
    const QList<QAction *> estilos{tbNegrita, tbCursiva, tbSubrayado};
    // The position in the list is the tag that tbNegritaClick switches on, and the shortcuts below
    // pass the same 0, 1 and 2, so the order must not change on its own. The connection uses
    // triggered, which setChecked does not emit; rchMensajeSelectionChange can therefore update
    // the buttons without formatting any text.
    for (int tag = 0; tag < estilos.size(); ++tag) {
        estilos[tag]->setCheckable(true);
        connect(estilos[tag], &QAction::triggered, this, [this, tag] { tbNegritaClick(tag); });
    }
    auto *alineacion = new QActionGroup(this);
    // Permits a state with no button checked, as for justified text. It also lets a click uncheck
    // the active button, but tbIzquierdaClick works from the tag and then checks it again: a
    // second click on "Centrado" leaves the text centred and the button down.
    alineacion->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // Tags: 0 left, 1 right, 2 centred.
    const QList<QPair<QAction *, int>> alineaciones{{tbIzquierda, 0}, {tbCentrado, 2}, {tbDerecha, 1}};
    for (const auto &[boton, tag] : alineaciones) {
        boton->setCheckable(true);
        alineacion->addAction(boton);
        // The capture copies tag into a variable of the lambda, because a structured binding
        // cannot be captured by name in C++17.
        connect(boton, &QAction::triggered, this, [this, tag = tag] { tbIzquierdaClick(tag); });
    }
    tbBullets->setCheckable(true);
    connect(tbBullets, &QAction::triggered, this, &TfrmMensaje::tbBulletsClick);
    connect(tbCortar, &QAction::triggered, rchMensaje, &QTextEdit::cut);
    connect(tbCopiar, &QAction::triggered, rchMensaje, &QTextEdit::copy);
    connect(tbPegar, &QAction::triggered, rchMensaje, &QTextEdit::paste);
    connect(tbDeshacer, &QAction::triggered, rchMensaje, &QTextEdit::undo);
    connect(tbColorLetra, &QAction::triggered, this, &TfrmMensaje::tbColorLetraClick);
    connect(tbColorFondo, &QAction::triggered, this, &TfrmMensaje::tbColorFondoClick);
    connect(tbURL, &QAction::triggered, this, &TfrmMensaje::tbURLClick);
    // Two signals are needed: moving the cursor can change alignment and list without changing the
    // character format, and the format can change while the cursor stays put.
    connect(rchMensaje, &QTextEdit::cursorPositionChanged, this, &TfrmMensaje::rchMensajeSelectionChange);
    connect(rchMensaje, &QTextEdit::currentCharFormatChanged, this, &TfrmMensaje::rchMensajeSelectionChange);

    ppEditor = new QMenu(this);
    ppEditor->setObjectName(QStringLiteral("ppEditor"));
    // Adds an entry to the context menu and the same action to the editor. With a widget shortcut,
    // the keys act while the editor has the focus and not while the subject or a list has it.
    auto item = [this](const QString &texto, const QKeySequence &tecla, auto &&accionar) {
        QAction *a = ppEditor->addAction(texto, this, accionar);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WidgetShortcut);
        rchMensaje->addAction(a);
    };
    item(QStringLiteral("Cortar"), QKeySequence(QStringLiteral("Ctrl+X")), [this] { rchMensaje->cut(); });
    item(QStringLiteral("Copiar"), QKeySequence(QStringLiteral("Ctrl+C")), [this] { rchMensaje->copy(); });
    item(QStringLiteral("Pegar"), QKeySequence(QStringLiteral("Ctrl+V")), [this] { rchMensaje->paste(); });
    ppEditor->addSeparator();
    item(QStringLiteral("Deshacer"), QKeySequence(QStringLiteral("Ctrl+Z")), [this] { rchMensaje->undo(); });
    ppEditor->addSeparator();
    item(QStringLiteral("Negrita"), QKeySequence(QStringLiteral("Ctrl+N")), [this] { tbNegritaClick(0); });
    item(QStringLiteral("Cursiva"), QKeySequence(QStringLiteral("Ctrl+K")), [this] { tbNegritaClick(1); });
    item(QStringLiteral("Subrayado"), QKeySequence(QStringLiteral("Ctrl+S")), [this] { tbNegritaClick(2); });
    // Replaces the standard menu of QTextEdit with ppEditor. The position is relative to the
    // viewport, so the viewport maps it to the screen.
    rchMensaje->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rchMensaje, &QTextEdit::customContextMenuRequested, this,
            [this](const QPoint &p) { ppEditor->popup(rchMensaje->viewport()->mapToGlobal(p)); });

    fraAdjuntos = new TfraAdjuntos(this);
    fraAdjuntos->setObjectName(QStringLiteral("fraAdjuntos"));

    auto *arriba = new QHBoxLayout;
    arriba->setContentsMargins(0, 0, 0, 0);
    arriba->addWidget(pclDirecciones, 1);
    arriba->addWidget(sbtEnviar);
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(6, 6, 6, 6);
    principal->setSpacing(4);
    principal->addLayout(arriba);
    principal->addWidget(txtAsunto);
    principal->addWidget(tbMensaje);
    principal->addWidget(rchMensaje, 1);
    principal->addWidget(fraAdjuntos);

    // The progress overlay, above everything while a message goes out.
    pnlMsg = new QFrame(this);
    // The style sheet below selects the panel by this name, so the two must be changed together.
    // The selector also keeps the background from spreading to the label and the bar inside.
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
    pnlMsg->setFixedSize(320, 64);
    pnlMsg->setStyleSheet(QStringLiteral("#pnlMsg { background-color: rgb(41, 128, 185); }"));
    aciMsg = new QProgressBar(pnlMsg);
    aciMsg->setObjectName(QStringLiteral("aciMsg"));
    // With equal limits of 0 the bar shows activity without a percentage.
    aciMsg->setRange(0, 0);
    aciMsg->setTextVisible(false);
    aciMsg->setFixedSize(48, 10);
    lblMsg = new QLabel(pnlMsg);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    lblMsg->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    QFont blanca = lblMsg->font();
    blanca.setPointSize(10);
    lblMsg->setFont(blanca);
    lblMsg->setStyleSheet(QStringLiteral("color: white"));
    auto *capa = new QHBoxLayout(pnlMsg);
    capa->addWidget(aciMsg);
    capa->addWidget(lblMsg, 1);
    pnlMsg->hide();

    // The toolbar follows the editor from its first selection change on; until then the
    // size box shows its own "8".
    pclDirecciones->setCurrentWidget(fraPara);
}

// Appends to tbMensaje, so the order of the calls in the constructor is the order on the toolbar.
// Without a help text the caption serves as the tooltip: "Deshacer" gets "Deshacer".
QAction *TfrmMensaje::accion(const QString &texto, const QString &ayuda, const char *nombre)
{
    QAction *a = tbMensaje->addAction(texto);
    a->setObjectName(QLatin1String(nombre));
    a->setToolTip(ayuda.isEmpty() ? texto : ayuda);
    return a;
}

void TfrmMensaje::Habilitar(bool AEnabled)
{
    // The list type is spelled out because the pointers have different classes, from which the
    // loop could not deduce a common type.
    for (QWidget *w : std::initializer_list<QWidget *>{fraPara, fraCC, fraCCO, txtAsunto, sbtEnviar, tbMensaje,
                                                       rchMensaje})
        w->setEnabled(AEnabled);
}

void TfrmMensaje::CentrarMsg()
{
    // Half of the free space goes to each side: in a window of 900 by 600, the panel of 320 by 64
    // lands at 290, 268.
    pnlMsg->move((width() - pnlMsg->width()) / 2, (height() - pnlMsg->height()) / 2);
}

void TfrmMensaje::MostrarMsg(bool AMostrar)
{
    // Centres the panel before showing it and raises it above its sibling widgets. repaint draws
    // at once, whereas update would wait for the event loop, to which the send does not return
    // between its steps.
    CentrarMsg();
    pnlMsg->setVisible(AMostrar);
    pnlMsg->raise();
    pnlMsg->repaint();
}

void TfrmMensaje::setMsg(const QString &texto)
{
    // The same immediate drawing as in MostrarMsg: Enviar goes straight on to the send after
    // changing the text, so a delayed paint could come too late to be seen.
    lblMsg->setText(texto);
    lblMsg->repaint();
    aciMsg->repaint();
    pnlMsg->repaint();
}

void TfrmMensaje::resizeEvent(QResizeEvent *evento)
{
    // The panel belongs to no layout, so it has to be moved again whenever the window changes
    // size.
    QDialog::resizeEvent(evento);
    CentrarMsg();
}

void TfrmMensaje::btnEnviarClick()
{
    // Lives until the method returns, so the error boxes below open while the panel is still up
    // and the controls are disabled.
    const EnvioEnCurso enCurso(*this);
    setMsg(QStringLiteral("Creando mensaje"));
    if (txtAsunto->text().isEmpty()) {
        MostrarError(QStringLiteral("Escriba el asunto del mensaje"));
        txtAsunto->setFocus();
        return;
    }
    // Counts the "Para" list alone, so a message with just CC or CCO recipients stops here. The
    // tab is switched because another one may be in front.
    if (fraPara->Count() == 0) {
        MostrarError(QStringLiteral("Agregue por lo menos una dirección de correo electrónico"));
        pclDirecciones->setCurrentWidget(fraPara);
        fraPara->setFocus();
        return;
    }
    if (rchMensaje->document()->isEmpty()) {
        MostrarError(QStringLiteral("El mensaje esta vacio"));
        rchMensaje->setFocus();
        return;
    }
    // Enviar closes the window itself on success. After a failure the window stays open with its
    // content, and the reason is read from the mailing object.
    if (!Enviar())
        MostrarError(FDravikMailing.UltimoSMTPError());
}

bool TfrmMensaje::Enviar()
{
    // Built afresh from the controls for each attempt, so a retry after a failure picks up later
    // edits and carries nothing over.
    TDravikMimeMsg msg;
    msg.setMultipart(fraAdjuntos->Total() > 0 ? "related" : "mixed");
    msg.setAsunto(txtAsunto->text());
    msg.setTexto(rchMensaje->toPlainText());
    // As the text goes out, it is also left on the clipboard.
    rchMensaje->selectAll();
    // copy takes the selection, so the whole text had to be selected first. It remains selected if
    // the send fails.
    rchMensaje->copy();
    msg.setHtml(ObtenerHTML());
    msg.setDe(FDravikMailing.CuentaCorreo().Completo());
    msg.AgregarPara(fraPara->Lista());
    msg.AgregarCC(fraCC->Lista());
    msg.AgregarCCO(fraCCO->Lista());
    msg.AgregarAdjuntos(fraAdjuntos->Rutas());

    setMsg(QStringLiteral("Enviando mensaje"));
    // The result is a text, and exactly "ok" stands for success; any other value keeps the window
    // open.
    if (FDravikMailing.EnviarMensaje(msg) != QLatin1String("ok"))
        return false;
    QApplication::beep();
    accept();
    return true;
}

// Reduces the full HTML page that Qt produces to the content of its body. Without a body match the
// result is empty.
QString TfrmMensaje::ObtenerHTML() const
{
    QString html = rchMensaje->document()->toHtml();
    // The dot has to match line breaks too, since the body spans many lines. The expressions are
    // static, so they are compiled on the first call and reused.
    static const QRegularExpression cuerpo(QStringLiteral("<body[^>]*>(.*)</body>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = cuerpo.match(html);
    html = m.hasMatch() ? m.captured(1).trimmed() : QString();
    // Qt's own style properties mean nothing to a mail reader.
    static const QRegularExpression propiedadQt(QStringLiteral("-qt-[a-z-]+:[^;\"]*;?\\s*"));
    // "margin-right:0px; -qt-block-indent:0; text-indent:0px;" becomes "margin-right:0px;
    // text-indent:0px;", because the pattern takes the semicolon and the following blanks along.
    html.remove(propiedadQt);
    // Has to follow the removal above, which is what empties an attribute:
    // style="-qt-paragraph-type:empty;" is by then style="" and is dropped whole.
    html.remove(QStringLiteral(" style=\"\""));
    return html;
}

// Copies the state at the cursor to the toolbar and leaves the text alone. The commands that call
// it directly need it because a click has already flipped the button, while a menu entry or
// shortcut has not.
void TfrmMensaje::rchMensajeSelectionChange()
{
    const QTextCharFormat formato = rchMensaje->currentCharFormat();
    // A format without its own size reports 0, so the editor's font size, set to 9, is shown
    // instead. Fractions are rounded for the box: 10.5 appears as 11.
    const qreal puntos = formato.fontPointSize() > 0 ? formato.fontPointSize() : rchMensaje->font().pointSizeF();
    cmbSize->setEditText(QString::number(qRound(puntos)));
    // Compares with "at least bold", so heavier weights light the button as well. tbNegritaClick
    // uses the same test, which keeps the button and the command in agreement.
    tbNegrita->setChecked(formato.fontWeight() >= QFont::Bold);
    tbCursiva->setChecked(formato.fontItalic());
    tbSubrayado->setChecked(formato.fontUnderline());
    // The mask drops the vertical flags, which would otherwise make the comparisons below fail.
    const Qt::Alignment alineacion = rchMensaje->alignment() & Qt::AlignHorizontal_Mask;
    tbIzquierda->setChecked(alineacion == Qt::AlignLeft || alineacion == Qt::AlignLeading);
    tbCentrado->setChecked(alineacion == Qt::AlignHCenter);
    tbDerecha->setChecked(alineacion == Qt::AlignRight || alineacion == Qt::AlignTrailing);
    tbBullets->setChecked(rchMensaje->textCursor().currentList() != nullptr);
}

void TfrmMensaje::tbNegritaClick(int tag)
{
    // Decided by the selection's style, not by the button's state.
    const QTextCharFormat actual = rchMensaje->currentCharFormat();
    // Holds just the one property that changes, so merging it keeps size, colour and the other
    // styles. On bold text, tag 0 sets the normal weight; on normal text it sets bold.
    QTextCharFormat cambio;
    switch (tag) {
    case 0: cambio.setFontWeight(actual.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold); break;
    case 1: cambio.setFontItalic(!actual.fontItalic()); break;
    case 2: cambio.setFontUnderline(!actual.fontUnderline()); break;
    default: return;
    }
    rchMensaje->mergeCurrentCharFormat(cambio);
    rchMensajeSelectionChange();
}

void TfrmMensaje::tbIzquierdaClick(int tag)
{
    // Any tag other than 1 and 2 aligns to the left.
    rchMensaje->setAlignment(tag == 1 ? Qt::AlignRight : tag == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    rchMensajeSelectionChange();
}

void TfrmMensaje::tbBulletsClick()
{
    QTextCursor cursor = rchMensaje->textCursor();
    // A checkable action flips before it emits triggered, so isChecked already tells what the user
    // wants: checked makes a list, unchecked takes the paragraph out of one.
    if (tbBullets->isChecked()) {
        cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList *lista = cursor.currentList()) {
        // Removal moves the list's indent to the paragraph, so the indent is set back to 0
        // afterwards. The block format is read after the removal, because an earlier copy would
        // still refer to the list and bring the bullet back.
        lista->remove(cursor.block());
        QTextBlockFormat bloque = cursor.blockFormat();
        bloque.setIndent(0);
        cursor.setBlockFormat(bloque);
    }
}

void TfrmMensaje::tbColorLetraClick()
{
    const QColor color = QColorDialog::getColor(rchMensaje->textColor(), this, QStringLiteral("Color de la letra"));
    // Cancelling the colour dialog returns an invalid colour, and the text then keeps the one it
    // has. The background command follows the same rule.
    if (color.isValid())
        rchMensaje->setTextColor(color);
}

void TfrmMensaje::tbColorFondoClick()
{
    const QColor color = QColorDialog::getColor(rchMensaje->textBackgroundColor(), this,
                                                QStringLiteral("Color de fondo"));
    if (color.isValid())
        rchMensaje->setTextBackgroundColor(color);
}

void TfrmMensaje::tbURLClick()
{
    TfrmInsertarURL dialogo(this);
    // Proposes the selected text as the caption; without a selection the field starts empty.
    dialogo.setTexto(rchMensaje->textCursor().selectedText());
    if (dialogo.exec() != QDialog::Accepted)
        return;
    // An anchor brings no appearance of its own, so the blue colour and the underline are set
    // along with the address.
    QTextCharFormat enlace;
    enlace.setAnchor(true);
    enlace.setAnchorHref(dialogo.Enlace());
    enlace.setForeground(QColor(0, 0, 238));
    enlace.setFontUnderline(true);
    // Replaces the selection, if there is one. textCursor() returns a copy, but inserting through
    // it still edits the document. The text gets exactly this format, so styles such as bold on
    // the replaced words are not carried over.
    rchMensaje->textCursor().insertText(dialogo.Texto(), enlace);
}

void TfrmMensaje::AplicarTamano()
{
    // An empty box converts to 0 and is ignored, as is a typed 0; "12" sets 12 points. The size is
    // merged, so the other character properties stay as they are.
    const int puntos = cmbSize->currentText().toInt();
    if (puntos > 0) {
        QTextCharFormat tamano;
        tamano.setFontPointSize(puntos);
        rchMensaje->mergeCurrentCharFormat(tamano);
    }
}

bool TfrmMensaje::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == cmbSize->lineEdit() && evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        // Covers the main Enter key and the one on the keypad. After applying the size, the focus
        // returns to the editor so that typing can go on, and true stops the key from reaching the
        // line edit or the dialog.
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            AplicarTamano();
            rchMensaje->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// --- TfrmInsertarURL ----------------------------------------------------------------------

TfrmInsertarURL::TfrmInsertarURL(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInsertarURL"));
    setWindowTitle(QStringLiteral("Insertar hiperenlnace o URL"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    txtTexto = new QLineEdit(this);
    txtTexto->setObjectName(QStringLiteral("txtTexto"));
    txtTexto->setMinimumWidth(300);
    txtEnlace = new QLineEdit(this);
    txtEnlace->setObjectName(QStringLiteral("txtEnlace"));
    btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnAceptar->setDefault(true);
    btnAceptar->setEnabled(false);
    auto *btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    connect(btnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Both fields share the check, and text set by code triggers it too, so a caption passed in
    // through setTexto counts at once.
    connect(txtTexto, &QLineEdit::textChanged, this, &TfrmInsertarURL::txtTextoPropertiesChange);
    connect(txtEnlace, &QLineEdit::textChanged, this, &TfrmInsertarURL::txtTextoPropertiesChange);

    auto *rejilla = new QVBoxLayout(this);
    rejilla->addWidget(new QLabel(QStringLiteral("Texto:"), this));
    rejilla->addWidget(txtTexto);
    rejilla->addWidget(new QLabel(QStringLiteral("Enlace:"), this));
    rejilla->addWidget(txtEnlace);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btnAceptar);
    botones->addWidget(btnCancelar);
    rejilla->addLayout(botones);
}

QString TfrmInsertarURL::Texto() const
{
    return txtTexto->text();
}

void TfrmInsertarURL::setTexto(const QString &valor)
{
    txtTexto->setText(valor);
}

QString TfrmInsertarURL::Enlace() const
{
    return txtEnlace->text();
}

void TfrmInsertarURL::setEnlace(const QString &valor)
{
    txtEnlace->setText(valor);
}

void TfrmInsertarURL::txtTextoPropertiesChange()
{
    // Requires both parts: with the caption "informe" filled in and the link still empty,
    // "Aceptar" stays disabled.
    btnAceptar->setEnabled(!txtTexto->text().isEmpty() && !txtEnlace->text().isEmpty());
}
