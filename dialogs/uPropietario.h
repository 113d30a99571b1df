#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

// The host's window as the owner of a call's dialogs: the widget itself when the id belongs to
// a widget of this process, else the foreign window, for which dialogs are made transient.
class TPropietario
{
public:
    explicit TPropietario(quintptr handle);
    ~TPropietario();
    TPropietario(const TPropietario &) = delete;
    TPropietario &operator=(const TPropietario &) = delete;

    // The parent to create a dialog with (nullptr for a foreign window or none).
    QWidget *Padre() const { return FWidget; }
    // Makes a dialog created with Padre() modal over the host's window.
    void Adoptar(QWidget *dialogo) const;

private:
    QPointer<QWidget> FWidget;
    std::unique_ptr<QWindow> FExterna;
};
