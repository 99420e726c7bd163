// What the user is told when the preferences file or the store cannot be used: once, in a window.
#include "app/MenuBarViewModel.h"
#include "app/QuorvelApp.h"
#include "support/FullFilesystem.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "support/VisibleAlerts.h"
#include "system/Preferences.h"
#include "views/scenes/ApplicationScenes.h"
#include "views/scenes/StartFailure.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

namespace settings_file_problems_test {

using namespace quorvel;
using namespace quorvel::test;

class SettingsFileProblemsTest : public QObject {
    Q_OBJECT

    struct RunningApp {
        std::unique_ptr<QuorvelApp> app;
        std::unique_ptr<ApplicationScenes> windows;
    };

    static RunningApp start(const TempHome& home) {
        RunningApp running;
        QString error;
        running.app = QuorvelApp::create(&error, home.filePath("store.sqlite"));
        if (running.app)
            running.windows = std::make_unique<ApplicationScenes>(running.app.get());
        return running;
    }

    static int alertsTitled(const QString& title) {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->isVisible() && box->windowTitle() == title)
                ++count;
        return count;
    }

private slots:
    // A preferences file that cannot be read at start: the board says the settings were reset and
    // where the unreadable file was kept.
    void aBrokenFileAtStartIsToldOverTheBoard() {
        TempHome home;
        home.write("../config/tavrik/Quorvel.json", "{\"providerMode\": \"codex\", ");
        const RunningApp running = start(home);
        QVERIFY(running.app);
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = visibleAlertTitled("Settings Were Reset")));
        QVERIFY2(alert->informativeText().contains("Quorvel.json.broken"),
                 qPrintable(alert->informativeText()));
        QCOMPARE(alert->parentWidget(), running.windows->window(ApplicationScenes::kBoardId));
        alert->buttons().first()->click();
        QTRY_COMPARE(alertsTitled("Settings Were Reset"), 0);
    }

    // Changes that cannot be saved (a full disk) are told once, not at every change.
    void unsavedChangesAreToldOnce() {
        TempHome home;
        const QString folder = home.filePath("../config/tavrik");
        QVERIFY(QDir().mkpath(folder));
        FullFilesystem disk(folder);
        const RunningApp running = start(home);
        QVERIFY(running.app);
        Preferences* preferences = running.app->coordinator()->preferences();
        preferences->setValue("providerMode", "claude");
        preferences->sync();
        QTest::qWait(100);
        QCOMPARE(alertsTitled("Settings Not Saved"), 0);

        disk.fill();
        preferences->setValue("providerMode", "codex");
        QTRY_COMPARE(alertsTitled("Settings Not Saved"), 1);
        QVERIFY(
            visibleAlertTitled("Settings Not Saved")->informativeText().contains(preferences->filePath()));
        preferences->setValue("resumeInBoard", true);
        preferences->sync();
        QTest::qWait(200);
        QCOMPARE(alertsTitled("Settings Not Saved"), 1);
        disk.free();
    }

    // A store that cannot be opened at start stops the app with a window saying why.
    void aStoreThatCannotBeOpenedIsToldInAWindow() {
        TempHome home;
        home.write("store.sqlite", "not a database, the user's file all the same\n");
        QString error;
        QVERIFY(!QuorvelApp::create(&error, home.filePath("store.sqlite")));
        QMessageBox* box = startFailureBox(error);
        box->show();
        QCOMPARE(visibleAlertTitled("Quorvel Cannot Start"), box);
        QVERIFY2(box->text().contains(home.filePath("store.sqlite")), qPrintable(box->text()));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        box->close();
    }
};

QUORVEL_TEST_MAIN(SettingsFileProblemsTest)

} // namespace settings_file_problems_test

#include "test_settings_file_problems.moc"
