#include "app/ApplicationIdentity.h"
#include "app/QuitOnSignal.h"
#include "app/SingleInstance.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <cstdio>

int main(int argc, char* argv[]) {
    using namespace quorvel;
    if (!displayAvailable()) {
        std::fprintf(stderr, "quorvel: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
        return 1;
    }

    QApplication::setOrganizationName(kOrganizationName);
    QApplication::setApplicationName(kApplicationName);
    QApplication::setDesktopFileName(kDesktopFileName);
    QApplication app(argc, argv);

    // One Quorvel per user: a later launch (the desktop handing over "quorvel://oauth-callback…",
    // or the user starting it again) passes its arguments to the running one and exits.
    SingleInstance singleInstance;
    if (singleInstance.sendToRunningInstance(app.arguments().mid(1)))
        return 0;
    if (!singleInstance.listen())
        std::fprintf(stderr, "quorvel: cannot listen for later launches\n");
    app.setQuitOnLastWindowClosed(false);
    QuitOnSignal quitOnSignal;
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/quorvel.svg")));

    QSystemTrayIcon tray(app.windowIcon());
    tray.setToolTip(QStringLiteral("Quorvel"));
    QMenu menu;
    menu.addAction(QStringLiteral("Quit Quorvel"), &app, &QApplication::quit);
    tray.setContextMenu(&menu);
    tray.show();

    return app.exec();
}
