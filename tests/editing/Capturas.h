#pragma once

// Shared by the demonstration tools that save pictures of their windows.

#include <QApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTextStream>
#include <QThread>
#include <QWidget>

#include <stdexcept>

namespace Capturas {

// Lets the windows paint meanwhile.
inline void esperar(int ms)
{
    const QDeadlineTimer plazo(ms);
    while (!plazo.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

template <typename Condicion>
void esperarA(Condicion condicion)
{
    const QDeadlineTimer plazo(60'000);
    while (!condicion() && !plazo.hasExpired())
        esperar(20);
}

// Shows the window, lets it settle and saves it as a PNG; prints the file name.
inline void guardar(QWidget *ventana, const QString &archivo)
{
    ventana->show();
    ventana->activateWindow();
    esperar(400);
    if (!ventana->grab().save(archivo))
        throw std::runtime_error(QStringLiteral("No se pudo guardar %1").arg(archivo).toStdString());
    QTextStream(stdout) << archivo << '\n';
}

} // namespace Capturas
