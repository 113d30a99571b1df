#pragma once

#include <QMainWindow>

class QSystemTrayIcon;
class QMenu;

// The sender's one window. It lives in the notification area: hidden at start, opened from
// the tray icon; closing it hides it, "Salir" quits.
class TfrmMainWexo : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMainWexo(QWidget *parent = nullptr);
    ~TfrmMainWexo() override;

    static QString TextoTitulo();

    // Brings the window to the front (tray "Abrir", a second start of the program).
    void Abrir();
    QSystemTrayIcon *tryVOSK() const { return m_tray; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void mnSalirClick();

    QSystemTrayIcon *m_tray;
    QMenu *m_trayMenu;
    bool m_saliendo = false;
};

extern TfrmMainWexo *frmMainWexo;
