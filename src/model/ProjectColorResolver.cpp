#include "model/ProjectColorResolver.h"

#include "model/ColorHex.h"
#include "model/Fnv1a.h"

namespace quorvel {

QColor ProjectColorResolver::color(const QString& repoFullName, const QList<MonitoredRepo>& linkedRepos) {
    for (const MonitoredRepo& repo : linkedRepos) {
        if (repo.fullName() != repoFullName)
            continue;
        if (!repo.colorHex.isEmpty()) {
            if (const auto chosen = colorFromHex(repo.colorHex))
                return *chosen;
        }
        break;
    }
    return derivedColor(repoFullName);
}

QColor ProjectColorResolver::derivedColor(const QString& repoFullName) {
    const double hue = static_cast<double>(fnv1aHash(repoFullName) % 360) / 360.0;
    return QColor::fromHsvF(static_cast<float>(hue), 0.6f, 0.8f, 1.0f);
}

} // namespace quorvel
