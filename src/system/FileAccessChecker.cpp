#include "system/FileAccessChecker.h"

#include "system/HomeDirectory.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <dirent.h>

#include <algorithm>

namespace quorvel {

namespace {
QString claudeFolder() {
    return homePath(QStringLiteral(".claude"));
}

bool canList(const QString& folder) {
    // opendir, not QDir: QDir gives an empty list both for an empty folder and for a failure.
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return false;
    ::closedir(directory);
    return true;
}

QStringList agentFolders(ProviderMode mode) {
    QStringList folders;
    if (mode != ProviderMode::codex)
        folders.append(claudeFolder());
    if (mode != ProviderMode::claude)
        folders.append(homePath(QStringLiteral(".codex")));
    return folders;
}
} // namespace

bool FileAccessChecker::canReadClaudeFolder() {
    return canList(claudeFolder());
}

bool FileAccessChecker::canReadAgentFolders(ProviderMode mode) {
    const QStringList folders = agentFolders(mode);
    return std::all_of(folders.begin(), folders.end(), canList);
}

QString FileAccessChecker::fileAccessFolder(ProviderMode mode) {
    const QStringList folders = agentFolders(mode);
    const auto unreadable =
        std::find_if(folders.begin(), folders.end(), [](const QString& f) { return !canList(f); });
    const QString folder = unreadable != folders.end() ? *unreadable : folders.first();
    return QFileInfo(folder).isDir() ? folder : homeDirectory();
}

void FileAccessChecker::openFileAccessFolder(ProviderMode mode) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileAccessFolder(mode)));
}

QString FileAccessChecker::fileAccessFolder() {
    const QString folder = claudeFolder();
    return QFileInfo(folder).isDir() ? folder : homeDirectory();
}

void FileAccessChecker::openFullDiskAccessSettings() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileAccessFolder()));
}

} // namespace quorvel
