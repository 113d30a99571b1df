#include "dWexo.h"
#include "fMainWexo.h"
#include "instance/SingleInstance.h"
#include "uAplicacionWexo.h"

#include <QSystemTrayIcon>

#include <memory>

int main(int argc, char *argv[])
{
    TAplicacionWexo app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velsend"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velora Mailing Sender"));
    QApplication::setQuitOnLastWindowClosed(false); // the window hides to the tray

    // A second start activates the running instance and ends before anything is created.
    SingleInstance instance(QStringLiteral("Velsend"));
    if (!instance.claim())
        return 0;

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
