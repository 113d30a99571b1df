#pragma once

#include "uConstructorCorreo.h"

#include <QFuture>
#include <QThreadPool>

#include <deque>

// Builds the next mails of a run on threads of their own while the current one goes out: on
// a fast server building a mail takes longer than sending it. The orders are guesses; a mail
// is only taken when it was made of exactly what the run asks for at its turn, else every
// order is dropped and the mail is built then, on the caller's thread.
class TPreparadorCorreo
{
public:
    // Up to `hilos` mails are built side by side.
    explicit TPreparadorCorreo(int hilos);
    // Waits for the mails in hand.
    ~TPreparadorCorreo();
    TPreparadorCorreo(const TPreparadorCorreo &) = delete;
    TPreparadorCorreo &operator=(const TPreparadorCorreo &) = delete;

    // Orders not yet collected.
    int Encargos() const { return int(m_encargos.size()); }
    // The recipient of the latest order; empty when there is none.
    QString UltimoEncargo() const;
    void Encargar(const ConstructorCorreo::TCorreo &correo);
    ConstructorCorreo::TCorreoListo Recoger(const ConstructorCorreo::TCorreo &correo);
    // What the first order is made of; null when there is none.
    const ConstructorCorreo::TCorreo *Siguiente() const;

private:
    struct TEncargo
    {
        ConstructorCorreo::TCorreo correo;
        QFuture<ConstructorCorreo::TCorreoListo> futuro;
    };
    void Descartar();

    ConstructorCorreo::TCuerpos m_cuerpos;
    QThreadPool m_hilos;
    std::deque<TEncargo> m_encargos;
};
