// The JSON hook editor on any text: the result reads as JSON (to another reader as well), the
// app's groups stand last under their events, install then uninstall gives back what uninstalling
// alone gives (the input itself, byte for byte, when it held nothing of the app's), and installing
// twice changes nothing.
#include "FuzzCheck.h"

#include "sessions/HookSettingsEditing.h"
#include "sessions/JsonSpans.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace quorvel;

namespace {

const QList<OwnHook> kHooks = {
    {"SessionStart", "/usr/bin/python3 '/h/.vestrel/x.py' claude session_start # vestrel"},
    {"Notification", "python3 \"a\\b\" notification\t# vestrel"},
    {"Stop", "python3 stop # vestrel"}};

// Qt's reader, which neither takes a byte order mark nor keeps numbers as written, but is not ours.
std::optional<QJsonObject> qtReading(QByteArray text) {
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QJsonObject qtGroup(const OwnHook& hook) {
    return QJsonObject{{"matcher", "*"},
                       {"hooks", QJsonArray{QJsonObject{{"type", "command"}, {"command", hook.command}}}}};
}

bool isReadBackFailure(const HookSettingsEdit& edit) {
    return edit.error && edit.error->contains(QStringLiteral("would not read back"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool understood = readJsonSpans(text).root.has_value();

    const HookSettingsEdit removed = removeOwnHooks(text, {});
    const HookSettingsEdit installed = installOwnHooks(text, kHooks, {});
    FUZZ_CHECK(!isReadBackFailure(removed));
    FUZZ_CHECK(!isReadBackFailure(installed));
    if (!understood) {
        FUZZ_CHECK(removed.error && installed.error);
        return 0;
    }
    if (removed.error) {
        FUZZ_CHECK(installed.error); // the top level is not an object
        return 0;
    }
    FUZZ_CHECK(!holdsOwnHook(removed.text));
    FUZZ_CHECK(removed.changed == (removed.text != text));
    if (installed.error)
        return 0; // "hooks" or one of the events has another shape

    FUZZ_CHECK(holdsOwnHook(installed.text));
    if (qtReading(text)) {
        const std::optional<QJsonObject> root = qtReading(installed.text);
        FUZZ_CHECK(root);
        const QJsonObject hooks = root->value("hooks").toObject();
        for (const OwnHook& hook : kHooks) {
            const QJsonArray groups = hooks.value(QString::fromUtf8(hook.event)).toArray();
            FUZZ_CHECK(!groups.isEmpty() && groups.last().toObject() == qtGroup(hook));
        }
    }

    const HookSettingsEdit again = installOwnHooks(installed.text, kHooks, installed.emptyBefore);
    FUZZ_CHECK(!again.error && !again.changed && again.text == installed.text);

    const HookSettingsEdit uninstalled = removeOwnHooks(installed.text, installed.emptyBefore);
    FUZZ_CHECK(!uninstalled.error && uninstalled.changed);
    FUZZ_CHECK(uninstalled.text == removed.text);
    return 0;
}
