#include "system/FileAccessChecker.h"

#include "system/HomeDirectory.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <dirent.h>

namespace quorvel {

namespace {
QString claudeFolder() {
    return homePath(QStringLiteral(".claude"));
}
} // namespace

bool FileAccessChecker::canReadClaudeFolder() {
    // opendir, not QDir: QDir gives an empty list both for an empty folder and for a failure.
    DIR* directory = ::opendir(QFile::encodeName(claudeFolder()).constData());
    if (!directory)
        return false;
    ::closedir(directory);
    return true;
}

QString FileAccessChecker::fileAccessFolder() {
    const QString folder = claudeFolder();
    return QFileInfo(folder).isDir() ? folder : homeDirectory();
}

void FileAccessChecker::openFullDiskAccessSettings() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileAccessFolder()));
}

} // namespace quorvel
