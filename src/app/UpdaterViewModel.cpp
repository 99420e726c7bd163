#include "app/UpdaterViewModel.h"

#include "system/Preferences.h"

namespace quorvel {

UpdaterViewModel::UpdaterViewModel(Preferences* preferences, const QString& feedUrl, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_feedUrl(feedUrl.isEmpty() ? buildFeedUrl() : feedUrl) {
    applyCanCheck(false);
}

QString UpdaterViewModel::buildFeedUrl() {
    return QString::fromUtf8(QUORVEL_UPDATE_FEED_URL);
}

std::optional<QString> UpdaterViewModel::unavailableReason() const {
    if (m_canCheckForUpdates)
        return std::nullopt;
    return QStringLiteral("Checking for updates is not available in this build of Quorvel.");
}

void UpdaterViewModel::applyCanCheck(bool value) {
    if (value == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = value;
    emit canCheckForUpdatesChanged();
}

bool UpdaterViewModel::automaticChecksEnabled() const {
    return m_preferences->boolean(QLatin1String(kAutomaticChecksKey), false);
}

void UpdaterViewModel::setAutomaticChecksEnabled(bool enabled) {
    m_preferences->setValue(QLatin1String(kAutomaticChecksKey), enabled);
}

bool UpdaterViewModel::automaticDownloadsEnabled() const {
    return m_preferences->boolean(QLatin1String(kAutomaticDownloadsKey), false);
}

void UpdaterViewModel::setAutomaticDownloadsEnabled(bool enabled) {
    m_preferences->setValue(QLatin1String(kAutomaticDownloadsKey), enabled);
}

} // namespace quorvel
