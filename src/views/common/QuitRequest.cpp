#include "views/common/QuitRequest.h"

#include "app/ApplicationQuit.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "views/common/Alert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace quorvel {

namespace quitrequest {

QPointer<QMessageBox>& openQuestion() {
    static QPointer<QMessageBox> box;
    return box;
}

} // namespace quitrequest

QString workingAgentsQuestion(int workingAgents) {
    if (workingAgents == 1)
        return QStringLiteral("1 agent is still working. Quit and stop it?");
    return QStringLiteral("%1 agents are still working. Quit and stop them?").arg(workingAgents);
}

void requestQuit(EmbeddedTerminalManager* terminals, std::chrono::milliseconds grace) {
    QPointer<QMessageBox>& open = quitrequest::openQuestion();
    if (open) {
        open->raise();
        open->activateWindow();
        return;
    }
    const int working = terminals ? terminals->workingTerminalCount() : 0;
    if (working == 0) {
        quitApplication(grace);
        return;
    }
    // Over the window the user is in; a popup (a menu, the tray's popover) closes as the question
    // opens, so the question then stands on its own.
    QWidget* parent = QApplication::activeWindow();
    if (parent && parent->windowType() == Qt::Popup)
        parent = nullptr;
    AlertSpec spec;
    spec.title = workingAgentsQuestion(working);
    spec.buttons = {
        {QStringLiteral("Cancel"), AlertButton::Role::cancel, {}, true, true},
        {QStringLiteral("Quit"), AlertButton::Role::destructive, [grace] { quitApplication(grace); }},
    };
    open = showAlert(parent, spec);
    open->raise();
    open->activateWindow();
}

} // namespace quorvel
