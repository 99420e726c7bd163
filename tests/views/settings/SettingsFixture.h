#pragma once

#include "app/MenuBarViewModel.h"
#include "app/UpdaterViewModel.h"
#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "support/FakeCalendarBackend.h"
#include "support/GitHubTestServer.h"
#include "support/NamedWidgets.h"
#include "support/TempHome.h"
#include "system/AnalyticsClient.h"
#include "system/Preferences.h"
#include "views/settings/SettingsView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace quorvel::test {

// An updater with no feed, whatever this build was given.
inline UpdaterBridge::Options withoutFeed() {
    UpdaterBridge::Options options;
    options.feedUrl = QUrl();
    return options;
}

// A coordinator over a throwaway HOME whose calendar store is in memory, with analytics that
// record the signals sent, for driving the settings window and its panes.
struct SettingsFixture {
    TempHome home;
    // The GitHub the coordinator talks to: a token is checked with it when it is saved.
    GitHubTestServer gitHub;
    FakeCalendarBackend* calendarStore = nullptr;
    std::unique_ptr<MenuBarViewModel> coordinator;
    std::unique_ptr<UpdaterViewModel> updater;
    std::unique_ptr<AnalyticsClient> analytics;
    QList<QByteArray> sentSignals;
    QStringList openedWindows;

    SettingsFixture() {
        coordinator = std::make_unique<MenuBarViewModel>(nullptr, [this] {
            calendarStore = new FakeCalendarBackend;
            return calendarStore;
        });
        // Only the API: the web host decides which remotes are GitHub's.
        GitHubEndpoints endpoints;
        endpoints.api = gitHub.url();
        coordinator->gitHubAuthService()->setEndpoints(endpoints);
        coordinator->gitHubService()->setEndpoints(endpoints);
        updater = std::make_unique<UpdaterViewModel>(coordinator->preferences(), withoutFeed());
        analytics = std::make_unique<AnalyticsClient>(QUrl(QStringLiteral("http://127.0.0.1:9/signals")));
        analytics->configure(QStringLiteral("11111111-2222-3333-4444-555555555555"));
        analytics->setTransport([this](const QUrl&, const QByteArray& body) { sentSignals.append(body); });
    }

    SettingsEnvironment environment() {
        SettingsEnvironment environment;
        environment.coordinator = coordinator.get();
        environment.updater = updater.get();
        environment.analytics = analytics.get();
        environment.openWindow = [this](const QString& id) { openedWindows.append(id); };
        return environment;
    }

    // What the preferences file holds now.
    QJsonObject storedPreferences() const {
        coordinator->preferences()->sync();
        QFile file(coordinator->preferences()->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
};

// Picks the entry of `box` with that text, as a user would.
inline void choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

// Every label text under `root` that is not hidden.
inline QStringList shownTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

} // namespace quorvel::test
