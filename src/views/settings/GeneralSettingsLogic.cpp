#include "views/settings/GeneralSettingsLogic.h"

#include "app/MenuBarViewModel.h"

#include <QFile>
#include <QFileInfo>

namespace quorvel {

void handleProviderModeChange(MenuBarViewModel& coordinator, ProviderMode previous, ProviderMode current) {
    if (previous == current)
        return;
    if (current == ProviderMode::claude)
        coordinator.settings()->setProviderFilter(Provider::claude);
    else if (current == ProviderMode::codex)
        coordinator.settings()->setProviderFilter(Provider::codex);
}

namespace {

// The untranslated Name= of a desktop entry's main group.
QString desktopEntryName(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (inMainGroup && line.startsWith(QLatin1String("Name="))) {
            return line.mid(5).trimmed();
        }
    }
    return {};
}

QString withoutExtension(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

} // namespace

ToolChoiceResult toolChoice(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {std::nullopt, QStringLiteral("%1 is not a file.").arg(path)};
    if (path.endsWith(QLatin1String(".desktop"))) {
        QString name = desktopEntryName(path);
        if (name.isEmpty())
            name = withoutExtension(path);
        return {ToolChoice{path, name}, {}};
    }
    if (!info.isExecutable())
        return {
            std::nullopt,
            QStringLiteral("%1 is neither a program nor a .desktop file, so it cannot be opened as a tool.")
                .arg(path)};
    return {ToolChoice{path, withoutExtension(path)}, {}};
}

} // namespace quorvel
