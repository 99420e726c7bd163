#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

class Preferences;

// What the settings window's updates pane shows of software updates. This build checks no release
// feed, so checking is unavailable and the pane says so; the two automatic-update choices are
// kept for when it can.
class UpdaterViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr auto kAutomaticChecksKey = "automaticUpdateChecksEnabled";
    static constexpr auto kAutomaticDownloadsKey = "automaticUpdateDownloadsEnabled";

    // `feedUrl` empty: the build's feed (none unless set at build time).
    explicit UpdaterViewModel(Preferences* preferences, const QString& feedUrl = QString(),
                              QObject* parent = nullptr);

    static QString buildFeedUrl();

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    // Why checking is not possible, or none when it is.
    std::optional<QString> unavailableReason() const;
    QString feedUrl() const { return m_feedUrl; }
    std::optional<QDateTime> lastCheckDate() const { return std::nullopt; }

    bool automaticChecksEnabled() const;
    void setAutomaticChecksEnabled(bool enabled);
    bool automaticDownloadsEnabled() const;
    void setAutomaticDownloadsEnabled(bool enabled);

signals:
    void canCheckForUpdatesChanged();

private:
    void applyCanCheck(bool value);

    Preferences* m_preferences;
    QString m_feedUrl;
    bool m_canCheckForUpdates = false;
};

} // namespace quorvel
