/*
 * Turns Windows MessageBox flags into a QMessageBox and its answer back into a Windows identifier.
 * MessageBoxRequest::fromFlags decodes the flags into plain data, and CajaMensaje builds the
 * buttons from that and remembers which identifier each one stands for. Once the box has closed,
 * resultado() looks up the clicked button in that table.
 */
#include "uCajaMensaje.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

QList<int> botonesDe(int flags)
{
    using namespace MB;
    // The low four bits choose the button set. Plain Ok and values without a case both end in the
    // default, so the list is never empty, which fromFlags needs for its call to first().
    switch (flags & 0xF) {
    case OkCancel:
        return {IdOk, IdCancel};
    case AbortRetryIgnore:
        return {IdAbort, IdRetry, IdIgnore};
    case YesNoCancel:
        return {IdYes, IdNo, IdCancel};
    case YesNo:
        return {IdYes, IdNo};
    case RetryCancel:
        return {IdRetry, IdCancel};
    case CancelTryContinue:
        return {IdCancel, IdTryAgain, IdContinue};
    default:
        return {IdOk};
    }
}

QMessageBox::Icon iconoDe(int flags)
{
    switch (flags & 0xF0) {
    case MB::IconError:
        return QMessageBox::Critical;
    case MB::IconQuestion:
        return QMessageBox::Question;
    case MB::IconWarning:
        return QMessageBox::Warning;
    case MB::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

MessageBoxRequest MessageBoxRequest::fromFlags(const QString &text, const QString &caption, int flags)
{
    MessageBoxRequest r;
    r.text = text;
    r.caption = caption;
    r.flags = flags;
    r.buttons = botonesDe(flags);
    r.icon = iconoDe(flags);
    // The third hex digit is the position of the default button. For 0x134 the parts are 4 (Yes,
    // No), 0x30 (warning) and 1, so the default is the second button, No. A position past the end,
    // such as 3 with two buttons, falls back to the first.
    const int indice = (flags & 0xF00) >> 8;
    r.defaultButton = r.buttons.value(indice, r.buttons.first());
    // Escape answers Cancel where there is such a button, or Ok when it is the only one. For the
    // other sets, such as Yes and No, the result stays 0 and the box must be answered with a
    // button.
    if (r.buttons.contains(MB::IdCancel))
        r.escapeResult = MB::IdCancel;
    else if (r.buttons == QList<int>{MB::IdOk})
        r.escapeResult = MB::IdOk;
    return r;
}

CajaMensaje::CajaMensaje(const MessageBoxRequest &request, QWidget *parent)
    : QMessageBox(parent)
{
    setWindowTitle(request.caption);
    setTextFormat(Qt::PlainText);
    setText(request.text);
    setIcon(request.icon);
    for (const int id : request.buttons) {
        QPushButton *b = nullptr;
        switch (id) {
        case MB::IdOk: b = addButton(QMessageBox::Ok); break;
        case MB::IdCancel: b = addButton(QMessageBox::Cancel); break;
        case MB::IdAbort: b = addButton(QMessageBox::Abort); break;
        // Spanish Windows labels "Try again" the same as "Retry".
        case MB::IdRetry:
        case MB::IdTryAgain: b = addButton(QMessageBox::Retry); break;
        case MB::IdIgnore: b = addButton(QMessageBox::Ignore); break;
        case MB::IdYes: b = addButton(QMessageBox::Yes); break;
        case MB::IdNo: b = addButton(QMessageBox::No); break;
        // Qt has no standard "Continue" button.
        case MB::IdContinue: b = addButton(QStringLiteral("&Continuar"), QMessageBox::AcceptRole); break;
        }
        // The identifier is kept per button because Qt's own codes cannot tell them apart: Retry
        // and TryAgain both become QMessageBox::Retry.
        m_ids.insert(b, id);
        if (id == request.defaultButton)
            setDefaultButton(b);
    }
    m_escapable = request.escapeResult != 0;
    // With a result of 0 the lookup finds no button and passes nullptr.
    setEscapeButton(boton(request.escapeResult));
}

QAbstractButton *CajaMensaje::boton(int id) const
{
    return m_ids.key(id, nullptr);
}

int CajaMensaje::resultado() const
{
    // clickedButton() is null until a button is used, and the lookup then gives 0.
    return m_ids.value(clickedButton(), 0);
}

void CajaMensaje::keyPressEvent(QKeyEvent *event)
{
    // Swallowed here, before QMessageBox can pick an escape button of its own. Other keys go on to
    // the base class.
    if (!m_escapable && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void CajaMensaje::closeEvent(QCloseEvent *event)
{
    if (!m_escapable) {
        event->ignore();
        return;
    }
    QMessageBox::closeEvent(event);
}
