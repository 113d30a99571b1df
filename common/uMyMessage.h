#pragma once

#include "uCajaMensaje.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <exception>
#include <functional>

// The application's modal message boxes, called with Windows MessageBox flags (see MB).
// Texts are always shown as plain text.
class TMyMessage : public QObject
{
    Q_OBJECT

public:
    explicit TMyMessage(QObject *parent = nullptr);

    // Shows the box over the active window; returns the MB::Id of the button pressed.
    int ShowMsg(const QString &msg, const QString &caption, int botones) const;

    // Error box with an OK button, titled with the application's name unless a caption is given.
    void ShowMsgError(const QString &msg) const;
    void ShowMsgError(const QString &msg, const QString &caption) const;
    // As above with the text built by Formato(); throws EConvertError when they do not fit.
    void ShowMsgError(const QString &formato, const QVariantList &valores) const;
    void ShowMsgError(const QString &formato, const QVariantList &valores, const QString &caption) const;

    // Error box with the caller's text followed by the exception's message and class.
    void ShowExcepcion(const std::exception &e, const QString &mensaje) const;
    void ShowExcepcion(const std::exception &e, const QString &formato, const QVariantList &valores) const;

    // Tests only: while set, no box is shown and ShowMsg returns what the hook returns.
    using TestHook = std::function<int(const MessageBoxRequest &)>;
    static void setTestHook(TestHook hook);
};

// The unqualified class name of an exception's dynamic type, e.g. "EOSError", "runtime_error".
QString NombreClase(const std::exception &e);
