#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Drives the modal windows a call into the library opens, from inside their own event loops:
// each step waits for the next modal window and acts on it (fills editors, presses a button).
// Message boxes are recorded. A modal window no step expects is closed and reported, so a
// test never hangs.
class ConductorModal
{
public:
    using Paso = std::function<void(QWidget *)>;

    ConductorModal()
    {
        FReloj.setInterval(10);
        QObject::connect(&FReloj, &QTimer::timeout, [this] { Revisar(); });
        FReloj.start();
    }

    // Acts on the next modal window, which must be a box (Qt's QMessageBox).
    void Caja(int boton)
    {
        FPasos << [this, boton](QWidget *w) {
            auto *caja = qobject_cast<QMessageBox *>(w);
            if (!caja) {
                FInesperadas << QStringLiteral("se esperaba una caja, apareció %1").arg(w->objectName());
                w->close();
                return;
            }
            Registrar(caja);
            if (QAbstractButton *b = caja->button(QMessageBox::StandardButton(boton)))
                b->click();
            else
                FInesperadas << QStringLiteral("la caja \"%1\" no tiene ese botón").arg(caja->text());
        };
    }
    // Acts on the next modal window, which must be a dialog with that object name.
    void Dialogo(const QString &nombre, const Paso &paso)
    {
        FPasos << [this, nombre, paso](QWidget *w) {
            if (w->objectName() != nombre) {
                if (auto *caja = qobject_cast<QMessageBox *>(w))
                    Registrar(caja);
                FInesperadas << QStringLiteral("se esperaba %1, apareció %2").arg(nombre, w->objectName());
                w->close();
                return;
            }
            paso(w);
        };
    }

    bool Terminado() const { return FPasos.isEmpty(); }
    // Boxes seen, each as "caption|text".
    QStringList Cajas() const { return FCajas; }
    QStringList Inesperadas() const { return FInesperadas; }
    // Everything that went against the plan: unexpected windows and steps left without one.
    QStringList Problemas() const
    {
        QStringList problemas = FInesperadas;
        if (!Terminado())
            problemas << QStringLiteral("quedaron pasos sin ventana");
        return problemas;
    }

private:
    void Registrar(QMessageBox *caja) { FCajas << caja->windowTitle() + u'|' + caja->text(); }

    void Revisar()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (FPasos.isEmpty()) {
            // A window a step has just closed may show for a moment while it finishes closing:
            // only one that stays is unexpected.
            if (modal != FSobrante) {
                FSobrante = modal;
                FDesde.start();
                return;
            }
            if (FDesde.elapsed() < 1000)
                return;
            FSobrante = nullptr;
            if (auto *caja = qobject_cast<QMessageBox *>(modal))
                Registrar(caja);
            FInesperadas << QStringLiteral("ventana inesperada %1").arg(modal->objectName());
            if (auto *caja = qobject_cast<QMessageBox *>(modal); caja && caja->escapeButton())
                caja->escapeButton()->click();
            else
                modal->close();
            return;
        }
        if (modal == FUltima)
            return;
        FUltima = modal;
        // Later: a step may open another modal window from inside this one.
        const Paso paso = FPasos.takeFirst();
        QTimer::singleShot(0, modal, [paso, modal] { paso(modal); });
    }

    QTimer FReloj;
    QList<Paso> FPasos;
    QStringList FCajas;
    QStringList FInesperadas;
    QPointer<QWidget> FUltima;
    QPointer<QWidget> FSobrante;
    QElapsedTimer FDesde;
};
