#pragma once

#include "model/Provider.h"
#include "sessions/HookSettingsEditing.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Puts the app's hooks into the two agents' configuration files, takes them out again and tells
// whether they are in place: three Claude Code hook groups in ~/.claude/settings.json and the
// Codex notify command in ~/.codex/config.toml. Both run the hook helper script, which this
// class writes to ~/.vestrel/ingest_hook_event.py. The agents' files are edited as text: every
// byte outside the app's own entries stays as it was, each edit is read back before it is
// written, and a file that cannot be parsed (or has a key twice) is never rewritten. Main thread
// only; every operation is synchronous.
class HooksManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isClaudeInstalled READ isClaudeInstalled NOTIFY isClaudeInstalledChanged)
    Q_PROPERTY(bool isCodexInstalled READ isCodexInstalled NOTIFY isCodexInstalledChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError WRITE setLastError NOTIFY lastErrorChanged)

public:
    // Writes the hook helper (silently on failure) and reads both install flags.
    explicit HooksManager(QObject* parent = nullptr);

    bool isClaudeInstalled() const { return m_isClaudeInstalled; }
    bool isCodexInstalled() const { return m_isCodexInstalled; }
    std::optional<QString> lastError() const { return m_lastError; }
    void setLastError(const std::optional<QString>& error);

    // The providers of the mode whose configuration folder exists (claude before codex).
    QList<Provider> installedProviders(ProviderMode mode) const;
    void installHooks(ProviderMode mode);
    void uninstallClaudeHooks();
    void uninstallCodexNotify();
    // Creates the hook folder and writes the script; false (and, when reporting, lastError) on failure.
    bool writeHookHelper(bool reportErrors = true);
    void refreshHookStatus();
    void refreshCodexHookStatus();

    QString claudeSettingsPath() const { return m_claudeSettingsPath; }
    QString codexConfigPath() const { return m_codexConfigPath; }
    QString codexHooksPath() const { return m_codexHooksPath; }
    QString hookDirectory() const { return m_hookDirectory; }
    QString eventsPath() const { return m_eventsPath; }
    QString hookHelperPath() const { return m_hookHelperPath; }
    QString codexNotifyBackupPath() const { return m_codexNotifyBackupPath; }
    // Which hook lists the user had left empty before the install, so the uninstall keeps them.
    QString claudeEmptyContainersPath() const { return m_claudeEmptyContainersPath; }

    // The command line of one Claude hook ("session_start", "notification" or "stop").
    QString claudeHookCommand(const QString& eventArgument) const;
    // The app's notify command: python, the helper, "codex" and the notify flag.
    QStringList codexNotifyCommand() const;

signals:
    void isClaudeInstalledChanged();
    void isCodexInstalledChanged();
    void lastErrorChanged();

private:
    void setClaudeInstalled(bool installed);
    void setCodexInstalled(bool installed);
    // Gives the app's files in the hook folder to the user alone (0600).
    void makeOwnFilesPrivate() const;
    void installClaudeHooks();
    QList<OwnHook> claudeHooks() const;
    EmptyHookContainers loadClaudeEmptyContainers() const;
    std::optional<QString> saveClaudeEmptyContainers(const EmptyHookContainers& containers) const;
    void installCodexNotify();
    bool isOwnNotifyCommand(const QStringList& items) const;
    std::optional<QStringList> loadCodexNotifyBackup() const;
    // Takes the app's hook groups out of ~/.codex/hooks.json; the reason when the write failed.
    std::optional<QString> removeLegacyCodexHooks() const;

    bool m_isClaudeInstalled = false;
    bool m_isCodexInstalled = false;
    std::optional<QString> m_lastError;

    QString m_claudeSettingsPath;
    QString m_codexConfigPath;
    QString m_codexHooksPath;
    QString m_hookDirectory;
    QString m_eventsPath;
    QString m_hookHelperPath;
    QString m_codexNotifyBackupPath;
    // The replaced assignment itself, as it was written, so that it comes back byte for byte.
    QString m_codexNotifyTextBackupPath;
    QString m_claudeEmptyContainersPath;
};

} // namespace quorvel
