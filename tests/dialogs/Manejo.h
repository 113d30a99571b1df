#pragma once

// Working the library's windows as a user would, from the host's side.

#include "Teclado.h"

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

inline void pulsar(QWidget *dialogo, const QString &boton)
{
    control<QPushButton>(dialogo, boton)->click();
}
