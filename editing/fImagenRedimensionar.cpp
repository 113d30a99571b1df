/*
 * Resizes the picture held by the owning dialog and keeps a size line about it. Percentages go
 * through sedTamanoPropertiesChange and typed sizes through btnCambiarClick; both end in
 * CambiarTamano, which scales the dialog's undo copy, hands the result back as its picture and
 * then calls setMedidas. The window holds no image of its own, only the last sizes in FAncho and
 * FAlto, so the dialog must outlive it. Changing the width only proposes a height, and changing
 * the format does nothing until the next resize.
 */
#include "fImagenRedimensionar.h"

#include "fInsertarImagen.h"
#include "uControlesEditor.h"
#include "uFormato.h"
#include "uTransformarImagen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using TransformarImagen::TFormatoColor;

namespace {

// Pixels a side may have: enough for any picture of a message, and a bound on memory.
constexpr int LadoMaximo = 20000;

QSpinBox *giro(QWidget *padre, const char *nombre, int minimo, int maximo)
{
    auto *s = new QSpinBox(padre);
    s->setObjectName(QLatin1String(nombre));
    // The range also clamps later setValue calls: a height that rounds to 0 shows as 1. It moves a
    // minimum-1 box from its initial 0 to 1, which no handler sees because signals are connected
    // later.
    s->setRange(minimo, maximo);
    return s;
}

QToolButton *botonTexto(QWidget *padre, const char *nombre, const QString &texto)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(QLatin1String(nombre));
    b->setText(texto);
    return b;
}

} // namespace

TfrmImagenRedimensionar::TfrmImagenRedimensionar(TfrmInsertarImagen *owner)
    : TVentanaHerramienta(owner, true)
    , FDialogo(owner)
    , lblInfo(new QLabel(this))
    , btnDeshacer(new QToolButton(this))
    , sedTamano(giro(this, "sedTamano", 0, 100))
    , sedAncho(giro(this, "sedAncho", 1, LadoMaximo))
    , sedAlto(giro(this, "sedAlto", 1, LadoMaximo))
    , cmbFormato(new QComboBox(this))
    , btnIguales(botonTexto(this, "btnIguales", QString()))
    , btnCambiar(botonTexto(this, "btnCambiar", QStringLiteral("Cambiar")))
{
    setObjectName(QStringLiteral("frmImagenRedimensionar"));
    setWindowTitle(QStringLiteral("Redimensionar"));
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextFormat(Qt::PlainText);
    btnDeshacer->setObjectName(QStringLiteral("btnDeshacer"));
    btnDeshacer->setToolTip(QStringLiteral("Undo the last operation."));
    btnDeshacer->setIcon(IconosEditor::icono(IconosEditor::Icono::Deshacer));
    btnDeshacer->setAutoRaise(true);
    // Matches the lock being on at the start. This has to be set by hand, since setChecked does
    // not emit clicked and btnIgualesClick therefore does not run.
    sedAlto->setEnabled(false);
    cmbFormato->setObjectName(QStringLiteral("cmbFormato"));
    // The list order must follow the values of TFormatoColor: CambiarTamano casts the index to the
    // enum, and showEvent casts the enum to an index.
    cmbFormato->addItems(TransformarImagen::NombresFormatos());
    btnIguales->setToolTip(QStringLiteral("Mantener aspecto"));
    btnIguales->setIcon(IconosEditor::icono(IconosEditor::Icono::Enlace)); // width and height linked
    btnIguales->setCheckable(true);
    btnIguales->setChecked(true);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(8, 6, 8, 8);
    auto *arriba = new QHBoxLayout;
    arriba->addWidget(lblInfo, 1);
    arriba->addWidget(btnDeshacer);
    raiz->addLayout(arriba);
    auto *porcentajes = new QHBoxLayout;
    for (int tag : {25, 50, 75}) {
        QToolButton *b = botonTexto(this, qPrintable(QStringLiteral("btn%1").arg(tag)), QStringLiteral("%1 %").arg(tag));
        b->setProperty("Tag", tag);
        porcentajes->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, tag] { btn25Click(tag); });
    }
    porcentajes->addWidget(sedTamano, 1);
    raiz->addLayout(porcentajes);
    auto *cuerpo = new QGridLayout;
    cuerpo->addWidget(new QLabel(QStringLiteral("Ancho:"), this), 0, 0);
    cuerpo->addWidget(sedAncho, 0, 1);
    cuerpo->addWidget(btnIguales, 0, 2, 2, 1);
    cuerpo->addWidget(new QLabel(QStringLiteral("Alto:"), this), 1, 0);
    cuerpo->addWidget(sedAlto, 1, 1);
    cuerpo->addWidget(new QLabel(QStringLiteral("Formato:"), this), 2, 0);
    cuerpo->addWidget(cmbFormato, 2, 1);
    cuerpo->addWidget(btnCambiar, 2, 2);
    cuerpo->setColumnStretch(1, 1);
    raiz->addLayout(cuerpo);
    resize(300, 172);

    // sedTamano resizes at once, even while typing: entering 50 applies 5 and then 50. sedAlto has
    // no handler, so a typed height waits for btnCambiar, and writing to it from sedAncho's
    // handler cannot loop back.
    connect(sedTamano, &QSpinBox::valueChanged, this, &TfrmImagenRedimensionar::sedTamanoPropertiesChange);
    connect(sedAncho, &QSpinBox::valueChanged, this, &TfrmImagenRedimensionar::sedAnchoPropertiesChange);
    connect(btnIguales, &QToolButton::clicked, this, &TfrmImagenRedimensionar::btnIgualesClick);
    connect(btnCambiar, &QToolButton::clicked, this, &TfrmImagenRedimensionar::btnCambiarClick);
    connect(btnDeshacer, &QToolButton::clicked, this, &TfrmImagenRedimensionar::btnDeshacerClick);
}

// With the lock on, writing sedAncho also rewrites sedAlto through its handler. A caller using
// both setters must therefore call setAlto last to keep its exact height in the box.
void TfrmImagenRedimensionar::setAncho(qint64 ancho)
{
    FAncho = ancho;
    sedAncho->setValue(int(ancho));
    ActualizarInfo();
}

void TfrmImagenRedimensionar::setAlto(qint64 alto)
{
    FAlto = alto;
    sedAlto->setValue(int(alto));
    ActualizarInfo();
}

void TfrmImagenRedimensionar::setMedidas(qint64 ancho, qint64 alto)
{
    // Both sizes first, then one information line: it writes the whole picture to measure it.
    FAncho = ancho;
    FAlto = alto;
    // Width before height: the width's handler may put a proportional height in sedAlto, and the
    // next line replaces it with the real one. FAncho and FAlto keep the full values even where
    // the boxes clamp them.
    sedAncho->setValue(int(ancho));
    sedAlto->setValue(int(alto));
    ActualizarInfo();
}

double TfrmImagenRedimensionar::Tamano() const
{
    return FDialogo->TamanoKb();
}

void TfrmImagenRedimensionar::CambiarTamano(int ancho, int alto)
{
    // Nothing to start from, or no pixel left: the picture stays as it is.
    if (FDialogo->UndoGraphic().isNull() || ancho < 1 || alto < 1) {
        QApplication::beep();
        return;
    }
    FDialogo->OnProgress(0);
    // The new picture must be in place before setMedidas runs, because the information line
    // measures the dialog's current picture.
    FDialogo->setImagenVisor(TransformarImagen::Redimensionar(FDialogo->UndoGraphic(), ancho, alto,
                                                             TFormatoColor(cmbFormato->currentIndex())));
    FDialogo->OnProgress(100);
    setMedidas(ancho, alto);
}

void TfrmImagenRedimensionar::btn25Click(int tag)
{
    // Goes straight to the handler and leaves sedTamano's number alone. Pressing the same button
    // again still resizes, whereas a spin box set to the value it already has emits nothing.
    sedTamanoPropertiesChange(tag);
}

void TfrmImagenRedimensionar::sedTamanoPropertiesChange(int porcentaje)
{
    // Always of the picture as it was when the tool was opened, so sizes never accumulate.
    const QImage &origen = FDialogo->UndoGraphic();
    // With a 640 x 480 undo copy, 25 gives 160 x 120, and 50 after that gives 320 x 240, not 80 x
    // 60. A percentage of 0 gives 0 x 0, which CambiarTamano refuses with a beep.
    CambiarTamano(TransformarImagen::Redondear(origen.width() * double(porcentaje) / 100.0),
                  TransformarImagen::Redondear(origen.height() * double(porcentaje) / 100.0));
}

void TfrmImagenRedimensionar::sedAnchoPropertiesChange(int ancho)
{
    const QImage &origen = FDialogo->UndoGraphic();
    // A null undo copy has width 0, so this check also prevents the division by zero below.
    if (!btnIguales->isChecked() || origen.width() < 1)
        return;
    // The ratio comes from the undo copy, not from the boxes, so rounding does not build up: for
    // 400 x 300, a width of 200 gives 300 * 0.5 = 150.
    sedAlto->setValue(TransformarImagen::Redondear(origen.height() * (double(ancho) / origen.width())));
}

void TfrmImagenRedimensionar::btnIgualesClick()
{
    // The button has already toggled when clicked arrives, so isChecked is the new state. Locking
    // again leaves the height as typed until the width next changes.
    sedAlto->setEnabled(!btnIguales->isChecked());
}

void TfrmImagenRedimensionar::btnCambiarClick()
{
    // A disabled sedAlto still holds its value, so this works with the lock on or off.
    CambiarTamano(sedAncho->value(), sedAlto->value());
}

void TfrmImagenRedimensionar::btnDeshacerClick()
{
    // The undo copy stays: further tries still start from it.
    if (FDialogo->UndoGraphic().isNull()) {
        QApplication::beep();
        return;
    }
    FDialogo->setImagenVisor(FDialogo->UndoGraphic());
}

void TfrmImagenRedimensionar::ActualizarInfo()
{
    lblInfo->setText(Formato(QStringLiteral("Dimensiones: %d • %d. Tamaño: %.2n kb"),
                             {qlonglong(FAncho), qlonglong(FAlto), Tamano()}));
}

void TfrmImagenRedimensionar::showEvent(QShowEvent *evento)
{
    TVentanaHerramienta::showEvent(evento);
    // Selects the format of the dialog's current picture, so a resize keeps it unless the user
    // picks another. This runs on every show and replaces an earlier choice.
    cmbFormato->setCurrentIndex(int(TransformarImagen::FormatoDe(FDialogo->ImagenVisor())));
}

void TfrmImagenRedimensionar::closeEvent(QCloseEvent *evento)
{
    TVentanaHerramienta::closeEvent(evento);
    FDialogo->ActualizarInfo();
}
