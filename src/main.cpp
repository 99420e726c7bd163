#include "app/ApplicationIdentity.h"
#include "app/QuitOnSignal.h"
#include "app/QuorvelApp.h"
#include "app/SingleInstance.h"
#include "views/scenes/ApplicationScenes.h"
#include "views/scenes/StartFailure.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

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
    QuitOnSignal quitOnSignal;

    // One Quorvel per user: a later launch (the desktop handing over "quorvel://oauth-callback…",
    // or the user starting it again) passes its arguments to the running one and exits.
    SingleInstance singleInstance;
    switch (singleInstance.start(app.arguments().mid(1))) {
    case SingleInstance::Start::handedOver:
        return 0;
    case SingleInstance::Start::busy:
        std::fprintf(stderr, "quorvel: another Quorvel is running but does not answer\n");
        return 1;
    case SingleInstance::Start::running:
        break;
    }
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/quorvel.svg")));

    // The coordinator and the store of linked repositories; then the windows and the tray icon,
    // which go before them.
    QString error;
    const auto quorvel = QuorvelApp::create(&error);
    if (!quorvel) {
        std::fprintf(stderr, "quorvel: %s\n", qPrintable(error));
        startFailureBox(error)->exec();
        return 1;
    }
    ApplicationScenes scenes(quorvel.get());
    quorvel->connectSingleInstance(&singleInstance);

    return app.exec();
}
