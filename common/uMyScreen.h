#pragma once

#include <QObject>

// Switches the application cursor around long operations. With ProcesarMensajes on, each
// switch also lets pending events through once so the new cursor is actually painted.
class TMyScreen : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool ProcesarMensajes READ ProcesarMensajes WRITE setProcesarMensajes)

public:
    explicit TMyScreen(QObject *parent = nullptr);

    bool ProcesarMensajes() const { return m_procesarMensajes; }
    // Turning it on processes pending events once right away.
    void setProcesarMensajes(bool procesar);

    void Reloj() const;    // wait cursor
    void AppStart() const; // busy cursor: working, but still usable
    void Normal() const;   // no override cursor

private:
    void procesarSiToca() const;

    bool m_procesarMensajes = true;
};
