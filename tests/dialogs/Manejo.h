#pragma once

// Working the library's windows as a user would, from the host's side.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

// A copy that outlives the library: its literals go away when it is unloaded.
inline QString propia(const QString &texto)
{
    return QString(texto.constData(), texto.size());
}

template<typename T = QLineEdit>
T *control(QWidget *w, const QString &nombre)
{
    T *c = w->findChild<T *>(nombre);
    if (!c)
        qWarning("falta el control %s", qPrintable(nombre));
    return c;
}

// Typed key by key as the user types it, accented letters too.
inline void teclear(QWidget *w, const QString &texto)
{
    for (const QChar c : texto) {
        QKeyEvent pulsada(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &pulsada);
        QKeyEvent soltada(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &soltada);
    }
}

inline void pulsar(QWidget *dialogo, const QString &boton)
{
    control<QPushButton>(dialogo, boton)->click();
}
