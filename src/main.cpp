#include "app/ApplicationIdentity.h"
#include "app/QuitOnSignal.h"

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
