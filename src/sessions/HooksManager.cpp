#include "sessions/HooksManager.h"

#include "model/ShellQuoting.h"
#include "sessions/AtomicFileWrite.h"
#include "sessions/HookHelperScript.h"
#include "sessions/TomlNotifyEditing.h"
#include "system/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <nlohmann/json.hpp>

#include <array>

namespace quorvel {

namespace {

// ordered_json keeps the keys of the user's files in the order they were written.
using Json = nlohmann::ordered_json;

constexpr std::array<std::pair<const char*, const char*>, 3> kClaudeEvents = {
    {{"SessionStart", "session_start"}, {"Notification", "notification"}, {"Stop", "stop"}}};

const QString kClaudeFailure = QStringLiteral("Failed to write Claude settings: ");
const QString kCodexFailure = QStringLiteral("Failed to update Codex config: ");
const QString kHelperFailure = QStringLiteral("Failed to write hook helper: ");

struct JsonFile {
    enum class State { missing, unreadable, blank, unparsable, parsed } state = State::missing;
    Json value;
    QString reason;
    bool endsWithNewline = false;
};

JsonFile readJsonFile(const QString& path) {
    JsonFile result;
    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.state = JsonFile::State::unreadable;
        result.reason = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    result.endsWithNewline = bytes.endsWith('\n');
    if (bytes.trimmed().isEmpty()) {
        result.state = JsonFile::State::blank;
        return result;
    }
    result.value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    result.state = result.value.is_discarded() ? JsonFile::State::unparsable : JsonFile::State::parsed;
    return result;
}

// Pretty-printed; a final line break is kept when the file had one (and given to a new file).
std::optional<QString> writeJsonFile(const QString& path, const Json& value, bool endsWithNewline) {
    std::string text;
    try {
        text = value.dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    if (endsWithNewline)
        text += '\n';
    return writeFileAtomically(path, QByteArray::fromStdString(text));
}

bool isMarkedHookGroup(const Json& group) {
    if (!group.is_object())
        return false;
    const auto hooks = group.find("hooks");
    if (hooks == group.end() || !hooks->is_array())
        return false;
    for (const Json& hook : *hooks) {
        if (!hook.is_object())
            continue;
        const auto command = hook.find("command");
        if (command != hook.end() && command->is_string() &&
            command->get<std::string>().find(kHookMarkerWord) != std::string::npos)
            return true;
    }
    return false;
}

bool holdsMarkedGroup(const Json& groups) {
    if (!groups.is_array())
        return false;
    for (const Json& group : groups) {
        if (isMarkedHookGroup(group))
            return true;
    }
    return false;
}

Json withoutMarkedGroups(const Json& groups) {
    Json kept = Json::array();
    for (const Json& group : groups) {
        if (!isMarkedHookGroup(group))
            kept.push_back(group);
    }
    return kept;
}

// Takes the marked groups out under every event key; an event left without groups goes, and so
// does "hooks" when no event is left. False when there was nothing of the app's to take out.
bool removeMarkedGroups(Json& root) {
    const auto hooksIt = root.find("hooks");
    if (hooksIt == root.end() || !hooksIt->is_object())
        return false;
    Json& hooks = *hooksIt;
    bool changed = false;
    std::vector<std::string> emptied;
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (!holdsMarkedGroup(it.value()))
            continue;
        changed = true;
        it.value() = withoutMarkedGroups(it.value());
        if (it.value().empty())
            emptied.push_back(it.key());
    }
    for (const std::string& key : emptied)
        hooks.erase(key);
    if (changed && hooks.empty())
        root.erase("hooks");
    return changed;
}

std::optional<QString> readFileBytes(const QString& path, QByteArray& bytes) {
    bytes.clear();
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the file could not be read (%1)").arg(file.errorString());
    bytes = file.readAll();
    return std::nullopt;
}

} // namespace

HooksManager::HooksManager(QObject* parent)
    : QObject(parent)
    , m_claudeSettingsPath(homePath(QStringLiteral("/.claude/settings.json")))
    , m_codexConfigPath(homePath(QStringLiteral("/.codex/config.toml")))
    , m_codexHooksPath(homePath(QStringLiteral("/.codex/hooks.json")))
    , m_hookDirectory(homePath(QStringLiteral("/.vestrel")))
    , m_eventsPath(m_hookDirectory + QStringLiteral("/events.jsonl"))
    , m_hookHelperPath(m_hookDirectory + QStringLiteral("/ingest_hook_event.py"))
    , m_codexNotifyBackupPath(m_hookDirectory + QStringLiteral("/codex_notify_backup.json")) {
    writeHookHelper(false);
    refreshHookStatus();
    refreshCodexHookStatus();
}

void HooksManager::setLastError(const std::optional<QString>& error) {
    if (m_lastError == error)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

void HooksManager::setClaudeInstalled(bool installed) {
    if (m_isClaudeInstalled == installed)
        return;
    m_isClaudeInstalled = installed;
    emit isClaudeInstalledChanged();
}

void HooksManager::setCodexInstalled(bool installed) {
    if (m_isCodexInstalled == installed)
        return;
    m_isCodexInstalled = installed;
    emit isCodexInstalledChanged();
}

QList<Provider> HooksManager::installedProviders(ProviderMode mode) const {
    QList<Provider> providers;
    if (mode != ProviderMode::codex && QFileInfo::exists(homePath(QStringLiteral("/.claude"))))
        providers.append(Provider::claude);
    if (mode != ProviderMode::claude && QFileInfo::exists(homePath(QStringLiteral("/.codex"))))
        providers.append(Provider::codex);
    return providers;
}

QString HooksManager::claudeHookCommand(const QString& eventArgument) const {
    // The helper path is quoted for the shell; for a path without a single quote this is the
    // plain '<path>' form, and a quote in the home folder's name cannot break the command.
    return QString::fromLatin1(kHookPython) + QLatin1Char(' ') + shellQuoted(m_hookHelperPath) +
           QStringLiteral(" claude ") + eventArgument +
           QStringLiteral(" \"$CLAUDE_SESSION_ID\" \"$(pwd)\" # ") + QString::fromLatin1(kHookMarkerWord);
}

QStringList HooksManager::codexNotifyCommand() const {
    return {QString::fromLatin1(kHookPython), m_hookHelperPath, QStringLiteral("codex"),
            QString::fromLatin1(kCodexNotifyFlag)};
}

bool HooksManager::isOwnNotifyCommand(const QStringList& items) const {
    return items.contains(m_hookHelperPath) && items.contains(QString::fromLatin1(kCodexNotifyFlag));
}

bool HooksManager::writeHookHelper(bool reportErrors) {
    std::optional<QString> failure;
    if (!QDir().mkpath(m_hookDirectory))
        failure = QStringLiteral("could not create the folder %1").arg(m_hookDirectory);
    else
        failure = writeFileAtomically(m_hookHelperPath,
                                      hookHelperScriptText(m_eventsPath, m_codexNotifyBackupPath).toUtf8());
    if (!failure)
        return true;
    if (reportErrors)
        setLastError(kHelperFailure + *failure);
    return false;
}

void HooksManager::refreshHookStatus() {
    const JsonFile file = readJsonFile(m_claudeSettingsPath);
    bool installed = false;
    if (file.state == JsonFile::State::parsed && file.value.is_object()) {
        const auto hooks = file.value.find("hooks");
        if (hooks != file.value.end() && hooks->is_object()) {
            for (const auto& [event, groups] : hooks->items()) {
                if (holdsMarkedGroup(groups)) {
                    installed = true;
                    break;
                }
            }
        }
    }
    setClaudeInstalled(installed);
}

void HooksManager::refreshCodexHookStatus() {
    QByteArray text;
    bool installed = false;
    if (!readFileBytes(m_codexConfigPath, text)) {
        if (const auto items = parseTomlStringArray(QStringLiteral("notify"), text))
            installed = isOwnNotifyCommand(*items);
    }
    setCodexInstalled(installed);
}

void HooksManager::installHooks(ProviderMode mode) {
    setLastError(std::nullopt);
    if (!writeHookHelper(true))
        return;
    const QList<Provider> providers = installedProviders(mode);
    if (providers.contains(Provider::claude))
        installClaudeHooks();
    if (providers.contains(Provider::codex))
        installCodexNotify();
}

void HooksManager::installClaudeHooks() {
    JsonFile file = readJsonFile(m_claudeSettingsPath);
    Json root = Json::object();
    switch (file.state) {
    case JsonFile::State::missing:
    case JsonFile::State::blank:
        file.endsWithNewline = true;
        break;
    case JsonFile::State::unreadable:
        setLastError(kClaudeFailure + QStringLiteral("the file could not be read (%1)").arg(file.reason));
        return;
    case JsonFile::State::unparsable:
        setLastError(kClaudeFailure + QStringLiteral("the file is not valid JSON, so it was left unchanged"));
        return;
    case JsonFile::State::parsed:
        if (!file.value.is_object()) {
            setLastError(kClaudeFailure +
                         QStringLiteral("the file does not hold a JSON object, so it was left unchanged"));
            return;
        }
        root = std::move(file.value);
        break;
    }

    Json hooks = Json::object();
    if (const auto it = root.find("hooks"); it != root.end()) {
        if (!it->is_object()) {
            setLastError(kClaudeFailure +
                         QStringLiteral("its \"hooks\" value is not an object, so it was left unchanged"));
            return;
        }
        hooks = *it;
    }
    for (const auto& [event, argument] : kClaudeEvents) {
        Json groups = Json::array();
        if (const auto it = hooks.find(event); it != hooks.end()) {
            if (!it->is_array()) {
                setLastError(kClaudeFailure +
                             QStringLiteral("its \"hooks\" entry \"%1\" is not a list, so it was left "
                                            "unchanged")
                                 .arg(QString::fromLatin1(event)));
                return;
            }
            groups = withoutMarkedGroups(*it);
        }
        Json command = Json::object();
        command["type"] = "command";
        command["command"] = claudeHookCommand(QString::fromLatin1(argument)).toStdString();
        Json group = Json::object();
        group["matcher"] = "*";
        group["hooks"] = Json::array({command});
        groups.push_back(std::move(group));
        hooks[event] = std::move(groups);
    }
    root["hooks"] = std::move(hooks);

    if (const auto failure = writeJsonFile(m_claudeSettingsPath, root, file.endsWithNewline)) {
        setLastError(kClaudeFailure + *failure);
        return;
    }
    setClaudeInstalled(true);
}

void HooksManager::uninstallClaudeHooks() {
    JsonFile file = readJsonFile(m_claudeSettingsPath);
    if (file.state != JsonFile::State::parsed || !file.value.is_object()) {
        setClaudeInstalled(false);
        return;
    }
    // Groups of the app under any event key go, also those an older version put under other events.
    if (removeMarkedGroups(file.value)) {
        if (const auto failure = writeJsonFile(m_claudeSettingsPath, file.value, file.endsWithNewline)) {
            setLastError(kClaudeFailure + *failure);
            return;
        }
    }
    setClaudeInstalled(false);
}

std::optional<QStringList> HooksManager::loadCodexNotifyBackup() const {
    QFile file(m_codexNotifyBackupPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray())
        return std::nullopt;
    QStringList items;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        items.append(value.toString());
    }
    return items;
}

void HooksManager::installCodexNotify() {
    const QString key = QStringLiteral("notify");
    QByteArray text;
    if (const auto failure = readFileBytes(m_codexConfigPath, text)) {
        setLastError(kCodexFailure + *failure);
        return;
    }
    const TomlKeyRange current = findTomlKeyRange(key, text);
    if (current.error) {
        setLastError(kCodexFailure + *current.error);
        return;
    }
    const TomlEdit edit = renderTomlKey(key, codexNotifyCommand(), QByteArray(kCodexMarkerComment), text);
    if (edit.error) {
        setLastError(kCodexFailure + *edit.error);
        return;
    }

    const QStringList items = current.items.value_or(QStringList{});
    if (items.isEmpty()) {
        QFile::remove(m_codexNotifyBackupPath);
    } else if (!items.contains(QString::fromLatin1(kCodexNotifyFlag))) {
        // A command carrying the helper's own flag (this install, or one from an earlier home
        // path) is never kept: handing notifications on to it would loop back into the helper.
        const QByteArray backup =
            QJsonDocument(QJsonArray::fromStringList(items)).toJson(QJsonDocument::Compact);
        if (const auto failure = writeFileAtomically(m_codexNotifyBackupPath, backup)) {
            setLastError(kCodexFailure + *failure);
            return;
        }
    }

    if (const auto failure = writeFileAtomically(m_codexConfigPath, edit.text)) {
        setLastError(kCodexFailure + *failure);
        return;
    }
    if (const auto failure = removeLegacyCodexHooks()) {
        setLastError(kCodexFailure + *failure);
        return;
    }
    setCodexInstalled(true);
}

void HooksManager::uninstallCodexNotify() {
    const QString key = QStringLiteral("notify");
    QByteArray text;
    // A file that cannot be read or parsed holds nothing of the app's that could be taken out.
    const std::optional<QStringList> items =
        readFileBytes(m_codexConfigPath, text) ? std::nullopt : parseTomlStringArray(key, text);
    if (items && isOwnNotifyCommand(*items)) {
        std::optional<QStringList> backup = loadCodexNotifyBackup();
        if (backup && backup->contains(QString::fromLatin1(kCodexNotifyFlag)))
            backup.reset();
        const TomlEdit edit = backup && !backup->isEmpty() ? renderTomlKey(key, *backup, std::nullopt, text)
                                                           : removeTomlKey(key, kCodexMarkerComment, text);
        if (edit.error) {
            setLastError(kCodexFailure + *edit.error);
            return;
        }
        if (const auto failure = writeFileAtomically(m_codexConfigPath, edit.text)) {
            setLastError(kCodexFailure + *failure);
            return;
        }
        QFile::remove(m_codexNotifyBackupPath);
    }
    if (const auto failure = removeLegacyCodexHooks()) {
        setLastError(kCodexFailure + *failure);
        return;
    }
    setCodexInstalled(false);
}

std::optional<QString> HooksManager::removeLegacyCodexHooks() const {
    JsonFile file = readJsonFile(m_codexHooksPath);
    if (file.state != JsonFile::State::parsed || !file.value.is_object())
        return std::nullopt;
    if (!removeMarkedGroups(file.value))
        return std::nullopt;
    return writeJsonFile(m_codexHooksPath, file.value, file.endsWithNewline);
}

} // namespace quorvel
