#include "model/MonitoredRepo.h"

namespace quorvel {

QString MonitoredRepo::fullName() const {
    if (!owner.isEmpty() && !name.isEmpty())
        return owner + QLatin1Char('/') + name;
    if (!normalizedRemote.isEmpty()) {
        const QStringList parts = normalizedRemote.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return parts.mid(qMax(0, parts.size() - 2)).join(QLatin1Char('/'));
    }
    return name;
}

QString MonitoredRepo::displayName() const {
    if (!name.isEmpty())
        return name;
    if (!localPath.isEmpty()) {
        QString path = localPath;
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (path == QLatin1String("/"))
            return path;
        return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
    return QStringLiteral("Unknown");
}

bool MonitoredRepo::sameFields(const MonitoredRepo& other) const {
    return owner == other.owner && name == other.name && localPath == other.localPath &&
           remoteURL == other.remoteURL && normalizedRemote == other.normalizedRemote &&
           defaultBranch == other.defaultBranch && linkedAt == other.linkedAt &&
           linkMethodRaw == other.linkMethodRaw && lastValidationError == other.lastValidationError &&
           colorHex == other.colorHex;
}

const QList<MonitoredRepoField>& monitoredRepoSchema() {
    static const QList<MonitoredRepoField> fields = {
        {QStringLiteral("owner"), QString()},
        {QStringLiteral("name"), QString()},
        {QStringLiteral("localPath"), QString()},
        {QStringLiteral("remoteURL"), QString()},
        {QStringLiteral("normalizedRemote"), QString()},
        {QStringLiteral("defaultBranch"), QString()},
        {QStringLiteral("linkedAt"), QVariant()},
        {QStringLiteral("linkMethodRaw"), QString::fromLatin1(kMonitoredRepoLinkMethodManual)},
        {QStringLiteral("lastValidationError"), QString()},
        {QStringLiteral("colorHex"), QString()},
    };
    return fields;
}

} // namespace quorvel
