#pragma once

#include <QApplication>

#include <exception>
#include <functional>

// The sender's application object. An exception that escapes an event handler ends up here
// instead of ending the program: it goes to the handler the main window installs (which
// writes it into the sending report), and the program goes on.
class TAplicacionWexo : public QApplication
{
    Q_OBJECT
public:
    using Manejador = std::function<void(const std::exception &)>;

    TAplicacionWexo(int &argc, char **argv);

    void setManejadorExcepciones(Manejador manejador) { FManejador = std::move(manejador); }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void Manejar(const std::exception &e) const;

    Manejador FManejador;
};
