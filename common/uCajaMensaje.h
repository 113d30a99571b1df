#pragma once

#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QString>

// Windows MessageBox flags and the identifiers it returns; callers pass and get these.
namespace MB {
enum Flags : int {
    Ok = 0x0, OkCancel = 0x1, AbortRetryIgnore = 0x2, YesNoCancel = 0x3, YesNo = 0x4,
    RetryCancel = 0x5, CancelTryContinue = 0x6,
    IconError = 0x10, IconQuestion = 0x20, IconWarning = 0x30, IconInformation = 0x40,
    DefButton1 = 0x000, DefButton2 = 0x100, DefButton3 = 0x200, DefButton4 = 0x300,
};
enum Id : int {
    IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7,
    IdTryAgain = 10, IdContinue = 11,
};
} // namespace MB

// A message box decoded from the Windows flags: what it shows and how it answers.
struct MessageBoxRequest
{
    QString text;
    QString caption;
    int flags = 0;
    QList<int> buttons;     // button identifiers, in Windows' order
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int defaultButton = 0;  // identifier of the button Enter presses
    int escapeResult = 0;   // identifier Escape or the close box return; 0 when they do nothing

    static MessageBoxRequest fromFlags(const QString &text, const QString &caption, int flags);
};

// The QMessageBox for a request, with Windows' Escape rules instead of Qt's guesses:
// Qt would let Escape pick "No" or "Abort", Windows ignores it there.
class CajaMensaje : public QMessageBox
{
    Q_OBJECT

public:
    explicit CajaMensaje(const MessageBoxRequest &request, QWidget *parent = nullptr);

    // The button shown for an identifier, or nullptr.
    QAbstractButton *boton(int id) const;
    // Identifier of the button that closed the box; 0 while none has.
    int resultado() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QHash<QAbstractButton *, int> m_ids;
    bool m_escapable = false;
};
