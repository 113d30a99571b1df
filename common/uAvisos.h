#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

// A notice in a small window of its own that stays on top: it never holds the program or the
// other windows (it is not modal and does not take the focus). "Aceptar" hides it; a new notice
// takes the place of the one shown.
class TVentanaAviso : public QWidget
{
    Q_OBJECT
public:
    explicit TVentanaAviso(QWidget *parent = nullptr);

    void Mostrar(const QString &titulo, const QString &texto);
    QString Titulo() const;
    QString Texto() const;

private:
    QLabel *lblTitulo;
    QLabel *lblTexto;
    QPushButton *btnAceptar;
};

// Shows the user notices without ever waiting for them: through the desktop's notification
// service when one answers; else as a balloon of the tray icon when there is a notification
// area; else in a TVentanaAviso.
class TAvisos : public QObject
{
    Q_OBJECT
public:
    explicit TAvisos(QObject *parent = nullptr);
    ~TAvisos() override;

    // The program's icon in the notification area, when it has one.
    void setBandeja(QSystemTrayIcon *bandeja) { FBandeja = bandeja; }

    void Mostrar(const QString &aplicacion, const QString &nombre, const QString &titulo, const QString &texto);

    // The window of the last notice shown there, or none.
    TVentanaAviso *Ventana() const { return FVentana.get(); }

signals:
    // Every notice, as it goes out, whichever way it takes.
    void Mostrado(const QString &titulo, const QString &texto);

private:
    QPointer<QSystemTrayIcon> FBandeja;
    std::unique_ptr<TVentanaAviso> FVentana;
};
