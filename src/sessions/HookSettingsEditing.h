#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace quorvel {

// Editing of the agents' hook settings (a JSON object whose "hooks" object maps an event name to
// a list of hook groups, each {"matcher": ..., "hooks": [{"type": "command", "command": ...}]}),
// as text: the app's own entries are put in and taken out and every other byte of the user's file
// stays as it was. A hook command is the app's when its text holds the marker word. Each edit is
// read back and given only when it holds what was meant and every other value unchanged.

// One of the app's hooks: the event it runs on and its command line.
struct OwnHook {
    QByteArray event;
    QString command;
};

// The containers that stood empty in the file before the app's entries went into them: "/" for
// the top-level object, "/hooks", "/hooks/<event>", each with the text between its brackets.
// Taking the app's entries out gives them back like that instead of removing them.
using EmptyHookContainers = QMap<QString, QByteArray>;

struct HookSettingsEdit {
    QByteArray text;
    std::optional<QString> error; // why the text was not edited
    bool changed = false;
    EmptyHookContainers emptyBefore; // the install's record for the later removal
};

// Whether any event's groups hold one of the app's commands; false for a text not understood.
bool holdsOwnHook(QByteArrayView text);

// Takes the app's earlier entries out (as removeOwnHooks does) and adds one group per hook at the
// end of its event's list, creating "hooks" and the event where missing.
HookSettingsEdit installOwnHooks(QByteArrayView text, const QList<OwnHook>& hooks,
                                 const EmptyHookContainers& emptyBefore);

// Takes every hook object holding the app's command out, under every event; a group goes only when
// nothing else is left in it, an event list or "hooks" when it is left empty (unless it stood empty
// before, see EmptyHookContainers).
HookSettingsEdit removeOwnHooks(QByteArrayView text, const EmptyHookContainers& emptyBefore);

// The text of a settings file holding only the hooks, for a file that does not exist yet.
QByteArray newHookSettings(const QList<OwnHook>& hooks);

} // namespace quorvel
