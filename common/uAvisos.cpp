/*
 * Delivers a notice by the first of three ways that is available: the desktop's notification
 * service, a balloon of the tray icon, or a small window of its own. TAvisos tries them in that
 * order and stops at the first that can take the notice. The window is created when first needed,
 * then hidden and reused, and a TColocador attached to it puts it at the bottom right at each
 * show.
 */
#include "uAvisos.h"

#include "notify/DesktopNotifier.h"
#include "uColocacion.h"
#include "uFuncionesXE.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int AnchoAviso = 360;
} // namespace

TVentanaAviso::TVentanaAviso(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , lblTitulo(new QLabel(this))
    , lblTexto(new QLabel(this))
    , btnAceptar(new QPushButton(QStringLiteral("Aceptar"), this))
{
    setObjectName(QStringLiteral("frmAviso"));
    setAttribute(Qt::WA_ShowWithoutActivating); // the user's typing stays where it is
    setWindowModality(Qt::NonModal);
    FondoBlanco(this);

    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    // Plain text in both labels, so that a notice containing "<" or tags appears as written
    // instead of being read as rich text.
    lblTitulo->setTextFormat(Qt::PlainText);
    lblTitulo->setWordWrap(true);
    QFont negrita = lblTitulo->font();
    negrita.setBold(true);
    lblTitulo->setFont(negrita);
    lblTexto->setObjectName(QStringLiteral("lblTexto"));
    lblTexto->setTextFormat(Qt::PlainText);
    lblTexto->setWordWrap(true);
    lblTexto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblTexto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    // Hidden, not destroyed: TAvisos keeps the window for the next notice.
    connect(btnAceptar, &QPushButton::clicked, this, &QWidget::hide);

    auto *boton = new QHBoxLayout;
    boton->addStretch();
    boton->addWidget(btnAceptar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(lblTitulo);
    layout->addWidget(lblTexto, 1);
    layout->addLayout(boton);
    setFixedWidth(AnchoAviso);

    // Not leaked: the window becomes its parent and deletes it.
    new TColocador(this, TColocador::Lugar::AbajoDerecha);
}

void TVentanaAviso::Mostrar(const QString &titulo, const QString &texto)
{
    setWindowTitle(titulo);
    lblTitulo->setText(titulo);
    lblTexto->setText(texto);
    // As tall as the wrapped text needs at the window's fixed width.
    resize(width(), std::max(heightForWidth(width()), minimumSizeHint().height()));
    if (isVisible()) {
        // A window already on screen gets no show event, so the TColocador would not act. Without
        // this call a taller text would grow downwards from the old top edge.
        Colocacion::AbajoDerecha(this, 10); // its height follows the text
    } else {
        show();
    }
    raise();
}

QString TVentanaAviso::Titulo() const
{
    return lblTitulo->text();
}

QString TVentanaAviso::Texto() const
{
    return lblTexto->text();
}

TAvisos::TAvisos(QObject *parent)
    : QObject(parent)
{
}

TAvisos::~TAvisos() = default;

void TAvisos::Mostrar(const QString &aplicacion, const QString &nombre, const QString &titulo, const QString &texto)
{
    // Emitted before any way is tried, so listeners hear of the notice even when one of the
    // returns below is taken.
    emit Mostrado(titulo, texto);
    if (DesktopNotifier::notify(aplicacion, nombre, titulo, texto))
        return;
    // FBandeja is a QPointer, so it turns null by itself if the icon is destroyed, and the notice
    // then falls through to the window.
    if (FBandeja && FBandeja->isVisible() && QSystemTrayIcon::isSystemTrayAvailable()
        && QSystemTrayIcon::supportsMessages()) {
        FBandeja->showMessage(titulo, texto, QSystemTrayIcon::Information);
        return;
    }
    if (!FVentana)
        FVentana = std::make_unique<TVentanaAviso>();
    FVentana->Mostrar(titulo, texto);
}
