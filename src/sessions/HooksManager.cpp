#include "sessions/HooksManager.h"

#include "model/ShellQuoting.h"
#include "sessions/HookHelperScript.h"
#include "sessions/HookSettingsEditing.h"
#include "sessions/TomlNotifyEditing.h"
#include "system/AtomicFileWrite.h"
#include "system/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <sys/stat.h>

namespace quorvel {

namespace {

constexpr std::array<std::pair<const char*, const char*>, 3> kClaudeEvents = {
    {{"SessionStart", "session_start"}, {"Notification", "notification"}, {"Stop", "stop"}}};

const QString kClaudeFailure = QStringLiteral("Failed to write Claude settings: ");
const QString kCodexFailure = QStringLiteral("Failed to update Codex config: ");
const QString kHelperFailure = QStringLiteral("Failed to write hook helper: ");

// The app's files in the hook folder hold the user's prompts and commands: theirs alone.
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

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

bool isBlank(const QByteArray& bytes) {
    return bytes.trimmed().isEmpty();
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
    , m_codexNotifyBackupPath(m_hookDirectory + QStringLiteral("/codex_notify_backup.json"))
    , m_codexNotifyTextBackupPath(m_hookDirectory + QStringLiteral("/codex_notify_backup.toml"))
    , m_claudeEmptyContainersPath(m_hookDirectory + QStringLiteral("/claude_empty_hooks.json")) {
    writeHookHelper(false);
    makeOwnFilesPrivate();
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
    std::optional<QString> failure = ensurePrivateFolder(m_hookDirectory);
    const QByteArray script = hookHelperScriptText(m_eventsPath, m_codexNotifyBackupPath).toUtf8();
    // A helper already as it should be is left alone (on a full disk there is nothing to fail).
    QByteArray current;
    if (!failure && (readFileBytes(m_hookHelperPath, current) || current != script))
        failure = writeFileAtomically(m_hookHelperPath, script, kPrivateFile);
    if (!failure)
        return true;
    if (reportErrors)
        setLastError(kHelperFailure + *failure);
    else
        qWarning("%s", qUtf8Printable(kHelperFailure + *failure));
    return false;
}

void HooksManager::makeOwnFilesPrivate() const {
    // Files an earlier version made readable by everyone.
    for (const QString& path : {m_eventsPath, m_hookHelperPath, m_codexNotifyBackupPath,
                                m_codexNotifyTextBackupPath, m_claudeEmptyContainersPath}) {
        const QByteArray encoded = QFile::encodeName(path);
        struct stat info {};
        if (::lstat(encoded.constData(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
            ::chmod(encoded.constData(), info.st_mode & 0600);
    }
}

void HooksManager::refreshHookStatus() {
    QByteArray text;
    setClaudeInstalled(!readFileBytes(m_claudeSettingsPath, text) && holdsOwnHook(text));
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

QList<OwnHook> HooksManager::claudeHooks() const {
    QList<OwnHook> hooks;
    for (const auto& [event, argument] : kClaudeEvents)
        hooks.append({event, claudeHookCommand(QString::fromLatin1(argument))});
    return hooks;
}

EmptyHookContainers HooksManager::loadClaudeEmptyContainers() const {
    QFile file(m_claudeEmptyContainersPath);
    EmptyHookContainers containers;
    if (!file.open(QIODevice::ReadOnly))
        return containers;
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (it.value().isString())
            containers.insert(it.key(), it.value().toString().toUtf8());
    }
    return containers;
}

std::optional<QString> HooksManager::saveClaudeEmptyContainers(const EmptyHookContainers& containers) const {
    if (containers.isEmpty()) {
        QFile::remove(m_claudeEmptyContainersPath);
        return std::nullopt;
    }
    QJsonObject record;
    for (auto it = containers.begin(); it != containers.end(); ++it)
        record.insert(it.key(), QString::fromUtf8(it.value()));
    return writeFileAtomically(m_claudeEmptyContainersPath,
                               QJsonDocument(record).toJson(QJsonDocument::Compact), kPrivateFile);
}

void HooksManager::installClaudeHooks() {
    const auto failure =
        editFileChecked(m_claudeSettingsPath, [this](const QByteArray& text) -> FileEditResult {
            HookSettingsEdit edit;
            if (isBlank(text)) {
                edit.text = newHookSettings(claudeHooks());
                edit.changed = true;
            } else {
                edit = installOwnHooks(text, claudeHooks(), loadClaudeEmptyContainers());
            }
            if (edit.error)
                return {std::nullopt, edit.error};
            if (!edit.changed)
                return {};
            // The record first: a settings file with the app's entries never lacks it.
            if (const auto failure = saveClaudeEmptyContainers(edit.emptyBefore))
                return {std::nullopt, failure};
            return {edit.text, std::nullopt};
        });
    if (failure) {
        setLastError(kClaudeFailure + *failure);
        return;
    }
    setClaudeInstalled(true);
}

void HooksManager::uninstallClaudeHooks() {
    bool understood = true;
    const auto failure = editFileChecked(m_claudeSettingsPath, [this, &understood](const QByteArray& text) {
        understood = true;
        if (isBlank(text))
            return FileEditResult{};
        // The app's commands under any event key go, also those an older version put under other events.
        const HookSettingsEdit edit = removeOwnHooks(text, loadClaudeEmptyContainers());
        if (edit.error) {
            understood = false;
            return FileEditResult{std::nullopt, edit.error};
        }
        return FileEditResult{edit.changed ? std::optional(edit.text) : std::nullopt, std::nullopt};
    });
    if (failure) {
        setLastError(kClaudeFailure + *failure);
        // Nothing of the app's can be found in a file that is not understood; it stays as it is.
        if (!understood)
            setClaudeInstalled(false);
        return;
    }
    QFile::remove(m_claudeEmptyContainersPath);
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
    const QJsonArray values = document.array();
    for (const QJsonValue& value : values) {
        if (!value.isString())
            return std::nullopt;
        items.append(value.toString());
    }
    return items;
}

void HooksManager::installCodexNotify() {
    const QString key = QStringLiteral("notify");
    const auto failure = editFileChecked(m_codexConfigPath, [&](const QByteArray& text) -> FileEditResult {
        const TomlKeyRange current = findTomlKeyRange(key, text);
        if (current.error)
            return {std::nullopt, current.error};
        const TomlEdit edit = renderTomlKey(key, codexNotifyCommand(), QByteArray(kCodexMarkerComment), text);
        if (edit.error)
            return {std::nullopt, edit.error};

        const QStringList items = current.items.value_or(QStringList{});
        if (items.isEmpty()) {
            QFile::remove(m_codexNotifyBackupPath);
            QFile::remove(m_codexNotifyTextBackupPath);
        } else if (!items.contains(QString::fromLatin1(kCodexNotifyFlag))) {
            // A command carrying the helper's own flag (this install, or one from an earlier home
            // path) is never kept: handing notifications on to it would loop back into the helper.
            const QByteArray backup =
                QJsonDocument(QJsonArray::fromStringList(items)).toJson(QJsonDocument::Compact);
            const QByteArray assignment = text.sliced(current.begin, current.valueEnd - current.begin);
            // The user's command line, so no wider access than the user's own file gives.
            for (const auto& [path, bytes] : {std::pair{m_codexNotifyBackupPath, backup},
                                              std::pair{m_codexNotifyTextBackupPath, assignment}}) {
                if (const auto failure = writeFileAtomically(path, bytes, kPrivateFile))
                    return {std::nullopt, failure};
            }
        }
        return {edit.text, std::nullopt};
    });
    if (failure) {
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
    bool restored = false;
    const auto failure = editFileChecked(m_codexConfigPath, [&](const QByteArray& text) -> FileEditResult {
        restored = false;
        const TomlKeyRange current = findTomlKeyRange(key, text);
        // Nothing of the app's can be found in a file that is not understood; it stays as it is.
        if (current.error) {
            setLastError(kCodexFailure + *current.error);
            return {};
        }
        if (!current.items)
            return {};
        if (!isOwnNotifyCommand(*current.items)) {
            // The user put a notify line of their own where the app's was: the app's marker above
            // it is the app's to take away, their line is not.
            const TomlEdit edit = removeTomlMarker(key, kCodexMarkerComment, text);
            if (edit.error)
                return {std::nullopt, edit.error};
            return {edit.text != text ? std::optional(edit.text) : std::nullopt, std::nullopt};
        }
        std::optional<QStringList> backup = loadCodexNotifyBackup();
        if (backup && backup->contains(QString::fromLatin1(kCodexNotifyFlag)))
            backup.reset();
        TomlEdit edit;
        if (backup && !backup->isEmpty()) {
            // The replaced text itself when it still says the same command; else the command anew.
            QByteArray assignment;
            const bool restorable = !readFileBytes(m_codexNotifyTextBackupPath, assignment) &&
                                    parseTomlStringArray(key, assignment) == backup;
            if (restorable)
                edit = restoreTomlKey(key, kCodexMarkerComment, assignment, text);
            if (!restorable || edit.error)
                edit = renderTomlKey(key, *backup, std::nullopt, text);
        } else {
            edit = removeTomlKey(key, kCodexMarkerComment, text);
        }
        if (edit.error)
            return {std::nullopt, edit.error};
        restored = true;
        return {edit.text, std::nullopt};
    });
    if (failure) {
        setLastError(kCodexFailure + *failure);
        return;
    }
    if (restored) {
        QFile::remove(m_codexNotifyBackupPath);
        QFile::remove(m_codexNotifyTextBackupPath);
    }
    if (const auto failure = removeLegacyCodexHooks()) {
        setLastError(kCodexFailure + *failure);
        return;
    }
    setCodexInstalled(false);
}

std::optional<QString> HooksManager::removeLegacyCodexHooks() const {
    return editFileChecked(m_codexHooksPath, [](const QByteArray& text) {
        if (isBlank(text))
            return FileEditResult{};
        // A file that is not understood is left alone: only the app's own entries are ever taken out.
        const HookSettingsEdit edit = removeOwnHooks(text, {});
        if (edit.error || !edit.changed)
            return FileEditResult{};
        return FileEditResult{edit.text, std::nullopt};
    });
}

} // namespace quorvel
