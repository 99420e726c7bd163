// Scenes of the usage figures: the popover strip in both styles (alone and in the popover), the
// detail panel, and the usage settings pane. The figures come from a usage service of the scene's
// own, fed by the fixture's loopback server standing in for the vendor's API.
#include "ShotRegistry.h"

#include "support/GitHubTestServer.h"
#include "support/ViewFixture.h"
#include "system/Preferences.h"
#include "usage/UsageService.h"
#include "views/popover/MenuBarPopover.h"
#include "views/settings/UsageSettingsPane.h"
#include "views/usage/UsageDetailPanel.h"
#include "views/usage/UsageStatusStrip.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>

namespace quorvel::shots {

namespace usage_scenes {

// A service (owned by `owner`) whose figures arrive a moment after the scene is made: 5h at 42 %,
// 7d at 81 %, resets in 3 hours and in 4 days.
UsageService* serviceWithFigures(ShotContext& context, QObject* owner, UsageDisplayStyle style,
                                 bool withCredentials = true) {
    const QString home = context.fixture.home();
    const QString credentials = home + QStringLiteral("/.claude/.credentials.json");
    if (withCredentials) {
        QDir().mkpath(home + QStringLiteral("/.claude"));
        QFile file(credentials);
        if (file.open(QIODevice::WriteOnly)) {
            const qint64 expires = QDateTime::currentDateTimeUtc().addDays(1).toMSecsSinceEpoch();
            file.write(QJsonDocument(QJsonObject{{"claudeAiOauth", QJsonObject{{"accessToken", "shot-token"},
                                                                               {"expiresAt", expires}}}})
                           .toJson(QJsonDocument::Compact));
        }
    } else {
        QFile::remove(credentials);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QJsonObject five{{"utilization", 42.0},
                           {"resets_at", now.addSecs(3 * 3600 + 60).toString(Qt::ISODate)}};
    const QJsonObject seven{{"utilization", 81.0}, {"resets_at", now.addDays(4).toString(Qt::ISODate)}};
    context.fixture.server().overrideReply(
        "GET", "/api/oauth/usage",
        test::CannedReply::json(200, QJsonObject{{"five_hour", five}, {"seven_day", seven}}));
    auto* preferences = new Preferences(home + QStringLiteral("/usage-scenes.json"), owner);
    preferences->setValue(kShowUsageKey, true);
    preferences->setValue(kUsageDisplayStyleKey,
                          QString(style == UsageDisplayStyle::hero ? "hero" : "hairline"));
    UsageService::Options options;
    options.apiBase = context.fixture.server().url();
    auto* service = new UsageService(preferences, options, owner);
    if (withCredentials)
        service->fetchUsage();
    else
        service->setAuthStatus(AuthStatus::noCredentials);
    return service;
}

Shot stripShot(ShotContext& context, UsageDisplayStyle style) {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Usage"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(new UsageStatusStrip(serviceWithFigures(context, window, style)));
    layout->addStretch();
    return Shot{window, nullptr, {340, style == UsageDisplayStyle::hero ? 100 : 64}, 500};
}

const SceneRegistration hairline("usage-strip-hairline",
                                 [](ShotContext& c) { return stripShot(c, UsageDisplayStyle::hairline); });
const SceneRegistration hero("usage-strip-hero",
                             [](ShotContext& c) { return stripShot(c, UsageDisplayStyle::hero); });

const SceneRegistration inPopover("usage-strip-in-popover", [](ShotContext& context) {
    auto* popover = new MenuBarPopover(&context.coordinator, [](const QString&) {});
    popover->setUsageStrip(
        new UsageStatusStrip(serviceWithFigures(context, popover, UsageDisplayStyle::hero)));
    QObject::connect(popover, &QObject::destroyed, [] { UsageDetailPanelManager::shared()->hidePanel(); });
    return Shot{popover, nullptr, popover->size(), 600};
});

const SceneRegistration panel("usage-panel", [](ShotContext& context) {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Claude Usage"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* content =
        new UsageDetailPanelContent(serviceWithFigures(context, window, UsageDisplayStyle::hero), [] {});
    content->setFixedSize(280, 200);
    layout->addWidget(content);
    return Shot{window, nullptr, {296, 216}, 500};
});

const SceneRegistration panelSignedOut("usage-panel-no-credentials", [](ShotContext& context) {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Claude Usage"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* content = new UsageDetailPanelContent(
        serviceWithFigures(context, window, UsageDisplayStyle::hero, false), [] {});
    content->setFixedSize(280, 200);
    layout->addWidget(content);
    return Shot{window, nullptr, {296, 216}, 300};
});

const SceneRegistration pane("usage-settings-pane", [](ShotContext& context) {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new UsageSettingsPane(serviceWithFigures(context, window, UsageDisplayStyle::hairline)));
    return Shot{window, nullptr, {560, 620}, 500};
});

const SceneRegistration paneSignedOut("usage-settings-pane-no-credentials", [](ShotContext& context) {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    UsageService* service = serviceWithFigures(context, window, UsageDisplayStyle::hero, false);
    service->setShowUsage(false);
    layout->addWidget(new UsageSettingsPane(service));
    return Shot{window, nullptr, {560, 620}, 400};
});

} // namespace usage_scenes

} // namespace quorvel::shots
