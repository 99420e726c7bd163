// The Notifications, Calendar, Updates, Feature Requests and Experimental panes.
#include "SettingsFixture.h"
#include "support/TestMain.h"

#include "calendar/CalendarService.h"
#include "sessions/NotificationService.h"
#include "sessions/SoundPlayer.h"
#include "support/RecordingSoundOutput.h"
#include "support/UpdateFeedServer.h"
#include "views/common/EmptyState.h"
#include "views/settings/CalendarSettingsPane.h"
#include "views/settings/NotificationsSettingsPane.h"
#include "views/settings/SmallSettingsPanes.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace other_panes_test {

using namespace quorvel;
using namespace quorvel::test;

class OtherPanesTest : public QObject {
    Q_OBJECT

private slots:
    void soundChoiceIsStoredAndPreviewed() {
        SettingsFixture fixture;
        Preferences().setValue(QStringLiteral("soundForSessionStale"), QStringLiteral("nope"));
        QList<RecordingSoundOutput::Play> plays;
        SoundPlayer player(std::make_unique<RecordingSoundOutput>(&plays), fixture.home.path());
        NotificationTypeRow stale(NotificationType::sessionStale, &player);
        QCOMPARE(stale.picker()->currentText(), QStringLiteral("Error"));
        NotificationTypeRow merged(NotificationType::prMerged, &player);
        QCOMPARE(merged.picker()->currentText(), QStringLiteral("Review Complete"));
        QCOMPARE(Preferences().value(QStringLiteral("soundForSessionStale")).toString(),
                 QStringLiteral("nope"));
        QVERIFY(plays.isEmpty());

        // "None", then the "Custom" and "System" groups, whose headings cannot be chosen.
        auto* model = qobject_cast<QStandardItemModel*>(stale.picker()->model());
        QCOMPARE(stale.picker()->itemText(0), QStringLiteral("None"));
        QCOMPARE(stale.picker()->itemText(1), QStringLiteral("Custom"));
        QVERIFY(!(model->item(1)->flags() & Qt::ItemIsEnabled));
        QCOMPARE(stale.picker()->itemText(7), QStringLiteral("System"));
        QCOMPARE(stale.picker()->count(), 1 + 1 + 5 + 1 + 14);

        choose(stale.picker(), QStringLiteral("Glass"));
        QCOMPARE(Preferences().value(QStringLiteral("soundForSessionStale")).toString(),
                 QStringLiteral("glass"));
        QCOMPARE(plays.size(), 1);
        QCOMPARE(plays.first().kind, QStringLiteral("theme"));
        choose(stale.picker(), QStringLiteral("Glass"));
        QCOMPARE(plays.size(), 1);
        choose(stale.picker(), QStringLiteral("None"));
        QCOMPARE(Preferences().value(QStringLiteral("soundForSessionStale")).toString(),
                 QStringLiteral("none"));
        QCOMPARE(plays.size(), 1);
        player.setSoundEnabled(false);
        choose(stale.picker(), QStringLiteral("Task Complete"));
        QCOMPARE(NotificationService::soundForType(NotificationType::sessionStale),
                 NotificationSound::taskComplete);
        QCOMPARE(plays.size(), 1);
    }

    void soundSwitchVolumeAndSnooze() {
        SettingsFixture fixture;
        fixture.coordinator->preferences()->setValue(QStringLiteral("snoozeDuration"), 45);
        NotificationsSettingsPane pane(fixture.coordinator.get());
        pane.show();
        auto* snooze = named<QComboBox>(&pane, QStringLiteral("Remind after"));
        QCOMPARE(snooze->currentText(), QStringLiteral("15 minutes"));
        QCOMPARE(fixture.storedPreferences().value(QStringLiteral("snoozeDuration")).toInt(), 45);
        choose(snooze, QStringLiteral("1 hour"));
        QCOMPARE(fixture.storedPreferences().value(QStringLiteral("snoozeDuration")).toInt(), 60);
        QCOMPARE(NotificationService::currentSnoozeDuration(), SnoozeDuration::oneHour);

        auto* volume = named<QSlider>(&pane, QStringLiteral("Volume"));
        QVERIFY(volume->isVisibleTo(&pane));
        volume->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(fixture.coordinator->soundPlayer()->volume(), 0.95f);
        auto* sounds = named<QCheckBox>(&pane, QStringLiteral("Play notification sounds"));
        sounds->click();
        QVERIFY(!fixture.coordinator->soundPlayer()->soundEnabled());
        QVERIFY(!volume->isVisibleTo(&pane));
        QCOMPARE(fixture.storedPreferences().value(QStringLiteral("notificationSoundEnabled")).toBool(true),
                 false);
    }

    void calendarsSyncAndColour() {
        SettingsFixture fixture;
        FakeCalendarBackend* store = fixture.calendarStore;
        store->calendars = {CalendarInfo{"work", "Work", QColor("#3478f6"), "On This Computer"},
                            CalendarInfo{"home", "Home", QColor("#34c759"), "On This Computer"}};
        store->lists = {CalendarInfo{"quorvel", "Quorvel", std::nullopt, "On This Computer"}};
        store->announceChange();
        CalendarService* service = fixture.coordinator->calendarService();
        QTRY_COMPARE(service->availableCalendars().size(), 2);
        CalendarSettingsPane pane(fixture.coordinator.get());
        pane.show();
        QCOMPARE(pane.findChild<QWidget*>(QStringLiteral("calendarAccessStatus"))->accessibleName(),
                 QStringLiteral("Granted"));
        auto* work = named<QCheckBox>(&pane, QStringLiteral("Work"));
        auto* home = named<QCheckBox>(&pane, QStringLiteral("Home"));
        QVERIFY(work->isChecked() && home->isChecked());

        work->click();
        QCOMPARE(service->enabledCalendarIDs(), QSet<QString>{QStringLiteral("home")});
        QCOMPARE(fixture.storedPreferences()
                     .value(QStringLiteral("enabledCalendarIDs"))
                     .toVariant()
                     .toStringList(),
                 QStringList{QStringLiteral("home")});
        QVERIFY(!work->isChecked());
        work->click();
        QVERIFY(service->enabledCalendarIDs().isEmpty());
        home->click();
        named<QPushButton>(&pane, QStringLiteral("Show All"))->click();
        QVERIFY(service->enabledCalendarIDs().isEmpty());
        QVERIFY(home->isChecked());

        // Sync on: the task list answers, so it is stored on and the colour can be picked.
        auto* sync = named<QCheckBox>(&pane, QStringLiteral("Sync to Reminders"));
        QVERIFY(!named(&pane, QStringLiteral("Reminder Appearance"))->isVisibleTo(&pane));
        sync->click();
        QTRY_VERIFY(fixture.storedPreferences().value(QStringLiteral("syncToAppleReminders")).toBool());
        QVERIFY(fixture.coordinator->reminders()->remindersService());
        QVERIFY(sync->isChecked());
        QVERIFY(named(&pane, QStringLiteral("Reminder Appearance"))->isVisibleTo(&pane));
        QCOMPARE(pane.reminderColor(), QColor(0xff, 0x95, 0x00));
        named<QToolButton>(&pane, QStringLiteral("Accent color"))->click();
        auto* colors = pane.findChild<QColorDialog*>(QStringLiteral("reminderColorDialog"));
        QVERIFY(colors);
        QVERIFY(!colors->testOption(QColorDialog::ShowAlphaChannel));
        colors->setCurrentColor(QColor(0x12, 0xab, 0x9f));
        colors->accept();
        QCOMPARE(fixture.storedPreferences().value(QStringLiteral("reminderColorHex")).toString(),
                 QStringLiteral("#12AB9F"));
    }

    void refusedSyncTurnsTheSwitchOff() {
        SettingsFixture fixture;
        FakeCalendarBackend* store = fixture.calendarStore;
        store->setStatus(CalendarAccess::restricted);
        store->accessAnswer = {false, std::nullopt};
        store->statusAfterRequest = CalendarAccess::restricted;
        CalendarSettingsPane pane(fixture.coordinator.get());
        pane.show();
        QTRY_COMPARE(pane.findChild<QWidget*>(QStringLiteral("calendarAccessStatus"))->accessibleName(),
                     QStringLiteral("Denied"));
        QVERIFY(named<QPushButton>(&pane, QStringLiteral("Open System Settings")));
        QVERIFY(!named(&pane, QStringLiteral("Calendars"))->isVisibleTo(&pane));
        auto* sync = named<QCheckBox>(&pane, QStringLiteral("Sync to Reminders"));
        sync->click();
        QTRY_VERIFY(!sync->isChecked());
        QCOMPARE(fixture.storedPreferences().value(QStringLiteral("syncToAppleReminders")).toBool(true),
                 false);
        QVERIFY(store->accessRequests >= 1);
    }

    void updatesSayCheckingIsUnavailable() {
        SettingsFixture fixture;
        UpdatesSettingsPane pane(fixture.updater.get());
        pane.show();
        QVERIFY(!fixture.updater->canCheckForUpdates());
        QCOMPARE(pane.findChild<QWidget*>(QStringLiteral("updateState"))->accessibleName(),
                 *fixture.updater->unavailableReason());
        QVERIFY(!shownTexts(&pane).contains(QStringLiteral("Quorvel is up to date")));
        QVERIFY(!named<QPushButton>(&pane, QStringLiteral("Check for Updates"))->isEnabled());
        QVERIFY(!pane.findChild<QLabel*>(QStringLiteral("lastChecked"))->isVisibleTo(&pane));
        QCOMPARE(pane.findChild<QLabel*>(QStringLiteral("versionText"))->text(),
                 UpdatesSettingsPane::versionText(UpdatesSettingsPane::buildVersion(),
                                                  UpdatesSettingsPane::buildNumber()));
        QCOMPARE(UpdatesSettingsPane::versionText(QStringLiteral("1.2"), {}), QStringLiteral("Version 1.2"));
        QCOMPARE(UpdatesSettingsPane::versionText(QStringLiteral("1.2"), QStringLiteral("7")),
                 QStringLiteral("Version 1.2 (7)"));
        QCOMPARE(UpdatesSettingsPane::versionText({}, QStringLiteral("7")),
                 QStringLiteral("Version Unknown (7)"));

        named<QCheckBox>(&pane, QStringLiteral("Automatically check for updates"))->click();
        QVERIFY(fixture.updater->automaticChecksEnabled());
        QVERIFY(!fixture.updater->automaticDownloadsEnabled());
        UpdatesSettingsPane again(fixture.updater.get());
        QVERIFY(named<QCheckBox>(&again, QStringLiteral("Automatically check for updates"))->isChecked());
    }

    // With a feed: the user's check is answered in the pane, a newer version offered, then (with
    // automatic downloads on) downloaded, or the failure told in red.
    void updatesCheckOffersAndDownloads() {
        SettingsFixture fixture;
        UpdateFeedServer feed;
        QTemporaryDir downloads;
        UpdaterBridge::Options options;
        options.feedUrl = feed.feedUrl();
        options.currentVersion = QStringLiteral("1.0");
        options.downloadFolder = downloads.path();
        UpdaterViewModel updater(fixture.coordinator->preferences(), options);
        UpdatesSettingsPane pane(&updater);
        pane.show();
        const auto state = [&pane] {
            return pane.findChild<QWidget*>(QStringLiteral("updateState"))->accessibleName();
        };
        auto* check = named<QPushButton>(&pane, QStringLiteral("Check for Updates"));
        auto* openPage = named<QPushButton>(&pane, QStringLiteral("Open Download Page"));
        auto* lastChecked = pane.findChild<QLabel*>(QStringLiteral("lastChecked"));
        QCOMPARE(state(), QStringLiteral("Not checked yet"));
        QVERIFY(check->isEnabled());
        QVERIFY(!openPage->isVisibleTo(&pane));
        QVERIFY(!lastChecked->isVisibleTo(&pane));

        feed.publish({{QStringLiteral("1.0"), "same"}});
        QTest::mouseClick(check, Qt::LeftButton);
        QTRY_COMPARE(state(), QStringLiteral("You're up to date"));
        QVERIFY(lastChecked->isVisibleTo(&pane));
        QCOMPARE(lastChecked->text(),
                 QLocale().toString(updater.lastCheckDate()->toLocalTime(), QLocale::ShortFormat));

        // From here on the feed answers only when let: the pane is seen while a check runs.
        feed.publish({{QStringLiteral("1.1"), "newer"}});
        feed.server.holdReplies("GET", "/feed.xml");
        const auto answerFeed = [&feed] {
            QTRY_COMPARE(feed.server.heldCount(), 1);
            feed.server.releaseHeldAt(0);
        };
        QTest::mouseClick(check, Qt::LeftButton);
        QTRY_COMPARE(state(), QStringLiteral("Checking for updates…"));
        QVERIFY(!check->isEnabled());
        answerFeed();
        QTRY_COMPARE(state(), QStringLiteral("Quorvel 1.1 is available."));
        QVERIFY(check->isEnabled());
        QVERIFY(openPage->isVisibleTo(&pane));
        {
            // The next start shows what this check found, until it is checked again.
            UpdaterViewModel restarted(fixture.coordinator->preferences(), options);
            UpdatesSettingsPane again(&restarted);
            QCOMPARE(again.findChild<QWidget*>(QStringLiteral("updateState"))->accessibleName(),
                     QStringLiteral("Quorvel 1.1 is available."));
            QVERIFY(named<QPushButton>(&again, QStringLiteral("Open Download Page"))->isVisibleTo(&again));
            // Once 1.1 runs, that finding is old news.
            UpdaterBridge::Options updated = options;
            updated.currentVersion = QStringLiteral("1.1");
            UpdaterViewModel installed(fixture.coordinator->preferences(), updated);
            UpdatesSettingsPane current(&installed);
            QCOMPARE(current.findChild<QWidget*>(QStringLiteral("updateState"))->accessibleName(),
                     QStringLiteral("Not checked since Quorvel started"));
        }

        named<QCheckBox>(&pane, QStringLiteral("Automatically download updates"))->click();
        QTest::mouseClick(check, Qt::LeftButton);
        answerFeed();
        const QString path = QDir(downloads.path()).filePath(UpdateFeedServer::fileName("1.1"));
        QTRY_COMPARE(state(), QStringLiteral("Quorvel 1.1 was downloaded to %1").arg(path));
        QVERIFY(QFile::exists(path));
        QVERIFY(!openPage->isVisibleTo(&pane));

        QFile::remove(path);
        feed.publish({{QStringLiteral("1.1"), "newer", QByteArray(64, '0')}});
        QTest::mouseClick(check, Qt::LeftButton);
        answerFeed();
        QTRY_VERIFY(state().startsWith(QStringLiteral("Quorvel 1.1 could not be downloaded: its SHA-256")));
        QVERIFY(shownTexts(&pane).contains(state()));
        QVERIFY(!QFile::exists(path));
        QVERIFY(openPage->isVisibleTo(&pane)); // the page is still there to get it by hand
    }

    void featureRequestsAndExperimental() {
        {
            FeatureRequestsSettingsPane pane;
            if (FeatureRequestsSettingsPane::buildBoardUrl().isEmpty())
                QCOMPARE(pane.findChild<EmptyState*>()->title(),
                         QStringLiteral("Feature Requests Unavailable"));
        }
        {
            FeatureRequestsSettingsPane pane(QStringLiteral("http://example.test/board"));
            QCOMPARE(pane.findChild<EmptyState*>()->title(), QStringLiteral("Feature Requests Unavailable"));
        }
        {
            FeatureRequestsSettingsPane pane(QStringLiteral("https://example.test/board"));
            QVERIFY(named<QPushButton>(&pane, QStringLiteral("Open Feature Requests")));
        }
        ExperimentalSettingsPane pane;
        pane.show();
        auto* worktrees = named<QCheckBox>(&pane, QStringLiteral("Enable worktree support"));
        QVERIFY(!worktrees->isEnabled());
        QTest::mouseClick(worktrees, Qt::LeftButton);
        QVERIFY(!worktrees->isChecked());
    }
};

QUORVEL_TEST_MAIN(OtherPanesTest)

} // namespace other_panes_test

#include "test_other_panes.moc"
