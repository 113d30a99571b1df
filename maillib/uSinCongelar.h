#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <thread>
#include <utility>

// Runs `trabajo` on a thread of its own while the calling GUI thread keeps painting (input
// is held back, so nothing re-enters the library meanwhile), and returns its result. Away
// from the GUI thread, or without an application, it simply runs here.
template <typename Fn>
auto SinCongelar(Fn &&trabajo)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return trabajo();
    decltype(trabajo()) resultado{};
    QEventLoop espera;
    std::thread hilo([&] {
        resultado = trabajo();
        QMetaObject::invokeMethod(&espera, &QEventLoop::quit, Qt::QueuedConnection);
    });
    espera.exec(QEventLoop::ExcludeUserInputEvents);
    hilo.join();
    return resultado;
}
