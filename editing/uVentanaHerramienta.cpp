/*
 * A tool window that deletes itself on closing and centres itself over its owner's top-level
 * window.
 */
#include "uVentanaHerramienta.h"

#include "uColocacion.h"
#include "uFuncionesXE.h"

TVentanaHerramienta::TVentanaHerramienta(QWidget *owner, bool siempreEncima)
    : QWidget(owner, Qt::Tool | (siempreEncima ? Qt::WindowStaysOnTopHint : Qt::WindowFlags()))
{
    setAttribute(Qt::WA_DeleteOnClose);
    FondoBlanco(this);
}

void TVentanaHerramienta::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Centring happens on the first show only, so a window the user has moved keeps its place when
    // hidden and shown again.
    if (FCentrada || !parentWidget())
        return;
    FCentrada = true;
    const QWidget *dueno = parentWidget()->window();
    move(dueno->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    Colocacion::DentroDelArea(this);
}
