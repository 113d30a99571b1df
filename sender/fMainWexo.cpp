#include "fMainWexo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>

TfrmMainWexo *frmMainWexo = nullptr;

QString TfrmMainWexo::TextoTitulo()
{
    return QStringLiteral("Sistema de Envios Velora Mailing 2024");
}

TfrmMainWexo::TfrmMainWexo(QWidget *parent)
    : QMainWindow(parent, Qt::Tool)
    , m_tray(new QSystemTrayIcon(this))
    , m_trayMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("frmMainWexo"));
    setWindowTitle(TextoTitulo());
    QApplication::setApplicationDisplayName(TextoTitulo());
    resize(714, 451);
    setMinimumWidth(720);
    setCentralWidget(new QLabel(QStringLiteral("Seleccione una campaña y haga clic en enviar"), this));

    const QIcon icon(QStringLiteral(":/icons/velsend.svg"));
    setWindowIcon(icon);
    m_tray->setObjectName(QStringLiteral("tryVOSK"));
    m_tray->setIcon(icon);
    m_tray->setToolTip(TextoTitulo());
    m_trayMenu->setObjectName(QStringLiteral("ppWexo"));
    QAction *abrir = m_trayMenu->addAction(QStringLiteral("&Abrir"), this, &TfrmMainWexo::Abrir);
    abrir->setObjectName(QStringLiteral("mnAbrir"));
    m_trayMenu->setDefaultAction(abrir);
    m_trayMenu->addAction(QStringLiteral("&Salir"), this, &TfrmMainWexo::mnSalirClick)
        ->setObjectName(QStringLiteral("mnSalir"));
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            Abrir();
    });
    m_tray->show();
    frmMainWexo = this;
}

TfrmMainWexo::~TfrmMainWexo()
{
    if (frmMainWexo == this)
        frmMainWexo = nullptr;
}

void TfrmMainWexo::Abrir()
{
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void TfrmMainWexo::closeEvent(QCloseEvent *event)
{
    if (m_saliendo) {
        event->accept();
        return;
    }
    event->ignore();
    hide();
}

void TfrmMainWexo::mnSalirClick()
{
    m_saliendo = true;
    m_tray->hide();
    QApplication::quit();
}
