#include "dWexo.h"
#include "fMainWexo.h"
#include "instance/SingleInstance.h"
#include "notify/DesktopNotifier.h"
#include "uAplicacionWexo.h"

#include <QSystemTrayIcon>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    TAplicacionWexo app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velsend"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velora Mailing Sender"));
    QApplication::setQuitOnLastWindowClosed(false); // the window hides to the tray

    // A second start activates the running instance and ends before anything is created.
    SingleInstance instance(QStringLiteral("Velsend"));
    switch (instance.tryClaim()) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::Running:
        return 0;
    case SingleInstance::Claim::Failed: {
        // Neither running nor able to run alone: said, not swallowed.
        const QString texto = QStringLiteral("Velora Mailing Sender no puede iniciar: ") + instance.errorString();
        std::fputs((texto + u'\n').toLocal8Bit().constData(), stderr);
        DesktopNotifier::notify(QApplication::applicationDisplayName(), QStringLiteral("Inicio"),
                                QApplication::applicationDisplayName(), texto);
        return 1;
    }
    }

    auto dataModule = std::make_unique<TdmWexo>();
    auto mainWindow = std::make_unique<TfrmMainWexo>(*dataModule);
    app.setManejadorExcepciones([w = mainWindow.get()](const std::exception &e) { w->apeZARNException(e); });
    QObject::connect(&instance, &SingleInstance::activationRequested, mainWindow.get(), &TfrmMainWexo::Abrir);
    // Without a notification area nothing could open a hidden window, so show it.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        mainWindow->hide();
    else
        mainWindow->Abrir();

    const int result = QApplication::exec();
    app.setManejadorExcepciones({});
    mainWindow.reset();
    dataModule.reset();
    return result;
}
