#pragma once

#include "model/MonitoredRepo.h"

#include <QColor>
#include <QList>
#include <QString>

namespace quorvel {

// The accent colour of a linked repository.
struct ProjectColorResolver {
    // The colour chosen for the first linked repository with exactly this full name, when it reads
    // as a colour; otherwise one derived from the name, so a name always gets the same colour.
    static QColor color(const QString& repoFullName, const QList<MonitoredRepo>& linkedRepos);
    // The colour a name gets when none was chosen: hue from the name's hash, saturation 0.6,
    // brightness 0.8.
    static QColor derivedColor(const QString& repoFullName);
};

} // namespace quorvel
