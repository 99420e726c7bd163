#include "app/ApplicationIdentity.h"
#include "app/QuitOnSignal.h"
#include "app/QuorvelApp.h"
#include "app/SingleInstance.h"
#include "views/common/ReadableStyle.h"
#include "views/scenes/ApplicationScenes.h"

#include <QApplication>
#include <QIcon>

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
    // Selections, hovered menu items and placeholders read well whatever the theme's colours.
    makeApplicationReadable();
    QuitOnSignal quitOnSignal;

    // One Quorvel per user: a later launch (the desktop handing over "quorvel://oauth-callback…",
    // or the user starting it again) passes its arguments to the running one and exits.
    SingleInstance singleInstance;
    if (singleInstance.sendToRunningInstance(app.arguments().mid(1)))
        return 0;
    if (singleInstance.isEnabled() && !singleInstance.listen())
        std::fprintf(stderr, "quorvel: cannot listen for later launches\n");
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/quorvel.svg")));

    // The coordinator and the store of linked repositories; then the windows and the tray icon,
    // which go before them.
    QString error;
    const auto quorvel = QuorvelApp::create(&error);
    if (!quorvel) {
        std::fprintf(stderr, "quorvel: %s\n", qPrintable(error));
        return 1;
    }
    ApplicationScenes scenes(quorvel.get());
    quorvel->connectSingleInstance(&singleInstance);

    return app.exec();
}
