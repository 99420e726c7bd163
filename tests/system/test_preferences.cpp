#include "support/FullFilesystem.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/Preferences.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace preferences_test {

using namespace quorvel;

class PreferencesTest : public QObject {
    Q_OBJECT

private slots:
    void typesSurviveARoundTripThroughTheFile() {
        test::TempHome home;
        {
            Preferences prefs;
            prefs.setValue("providerMode", "both");
            prefs.setValue("notificationVolume", 0.5);
            prefs.setValue("terminalScrollbackLines", 10000);
            prefs.setValue("resumeInBoard", true);
            prefs.setValue("dismissedSessionIds", QStringList{"claude:a", "codex:b"});
            prefs.setValue("sessionCustomNames", QVariantMap{{"claude:a", "Fix login"}});
            prefs.setValue("commitAndPush.skipDialog", false);
            prefs.sync();
        }
        const QString path = home.path() + "/../config/tavrik/Quorvel.json";
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(json.value("providerMode").toString(), QString("both"));
        QVERIFY(json.value("resumeInBoard").isBool());
        QVERIFY(json.value("commitAndPush.skipDialog").isBool()); // a dotted key is a plain key

        Preferences again;
        QCOMPARE(again.string("providerMode"), QString("both"));
        QCOMPARE(again.number("notificationVolume", 1.0), 0.5);
        QCOMPARE(again.integer("terminalScrollbackLines", 5000), 10000);
        QCOMPARE(again.boolean("resumeInBoard", false), true);
        QCOMPARE(again.stringList("dismissedSessionIds"), (QStringList{"claude:a", "codex:b"}));
        QCOMPARE(again.map("sessionCustomNames").value("claude:a").toString(), QString("Fix login"));
    }

    void wrongTypesFallBackAndRemoveNotifies() {
        test::TempHome home;
        Preferences prefs;
        prefs.setValue("x", "text");
        QCOMPARE(prefs.integer("x", 7), 7);
        QCOMPARE(prefs.boolean("x", true), true);
        QVERIFY(prefs.stringList("x").isEmpty());
        QSignalSpy spy(&prefs, &Preferences::valueChanged);
        prefs.remove("x");
        prefs.remove("x"); // nothing left to remove: no second signal
        QCOMPARE(spy.count(), 1);
        QVERIFY(!prefs.contains("x"));
    }

    void aCorruptFileIsKeptAside() {
        test::TempHome home;
        const QByteArray corrupt = "{ not json";
        home.write("../config/tavrik/Quorvel.json", corrupt);
        {
            Preferences prefs;
            QVERIFY(!prefs.contains("anything"));
            prefs.setValue("providerMode", "claude");
            prefs.sync();
        }
        QCOMPARE(home.read("../config/tavrik/Quorvel.json.broken"), corrupt);
        Preferences reread;
        QCOMPARE(reread.string("providerMode"), QString("claude"));
    }

    // A file that stops parsing while the app runs (a hand edit, a sync tool) is never written
    // over: it is kept aside and the file is written again from what the app holds, with the
    // change that was being saved. An emptied or deleted file is written again the same way.
    void aFileThatBreaksWhileRunningIsKeptAsideAndReseeded_data() {
        QTest::addColumn<QByteArray>("corrupt"); // null: the file is deleted
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("cut short") << QByteArray("{\n  \"dismissedSessionIds\": [\"claude:a\"") << true;
        QTest::newRow("not an object") << QByteArray("[1, 2]") << true;
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12) << true;
        QTest::newRow("blank") << QByteArray(" \n") << false;
        QTest::newRow("emptied") << QByteArray("") << false;
        QTest::newRow("deleted") << QByteArray() << false;
    }

    void aFileThatBreaksWhileRunningIsKeptAsideAndReseeded() {
        QFETCH(QByteArray, corrupt);
        QFETCH(bool, keptAside);
        test::TempHome home;
        Preferences prefs;
        prefs.setValue("issueWorkLinks", QVariantMap{{"octo/app#1", QVariantMap{{"issueNumber", 1}}}});
        prefs.setValue("pinnedSessionIds", QStringList{"claude:p"});
        prefs.setValue("sessionCustomNames", QVariantMap{{"claude:a", "Fix login"}});
        prefs.sync();

        const QString relative = "../config/tavrik/Quorvel.json";
        if (corrupt.isNull()) {
            QVERIFY(QFile::remove(home.filePath(relative)));
        } else {
            // Another program's write is seen by its size and time.
            QFile file(home.write(relative, corrupt));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5),
                                     QFileDevice::FileModificationTime));
        }

        prefs.setValue("providerMode", "codex");
        prefs.remove("sessionCustomNames"); // a removal by the app still counts
        prefs.sync();

        QCOMPARE(QFile::exists(home.filePath(relative + ".broken")), keptAside);
        if (keptAside)
            QCOMPARE(home.read(relative + ".broken"), corrupt);
        const QJsonObject json = QJsonDocument::fromJson(home.read(relative)).object();
        QCOMPARE(json.value("providerMode").toString(), QString("codex"));
        QCOMPARE(json.value("pinnedSessionIds").toArray().first().toString(), QString("claude:p"));
        QVERIFY(!json.contains("sessionCustomNames"));
        QVERIFY(json.value("issueWorkLinks").toObject().contains("octo/app#1"));

        Preferences reread;
        QCOMPARE(reread.stringList("pinnedSessionIds"), QStringList{"claude:p"});
        QCOMPARE(reread.string("providerMode"), QString("codex"));
    }

    void aFileEmptiedBeforeTheAutomaticWriteKeepsEverySetting() {
        test::TempHome home;
        const QString relative = "../config/tavrik/Quorvel.json";
        {
            Preferences prefs;
            prefs.setValue("pinnedSessionIds", QStringList{"claude:p"});
            prefs.setValue("gone", 1);
            prefs.sync();
            prefs.setValue("providerMode", "codex");
            prefs.remove("gone");
            QFile file(home.write(relative, ""));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5),
                                     QFileDevice::FileModificationTime));
        } // written as the settings object goes
        const QJsonObject json = QJsonDocument::fromJson(home.read(relative)).object();
        QCOMPARE(json.value("providerMode").toString(), QString("codex"));
        QCOMPARE(json.value("pinnedSessionIds").toArray().first().toString(), QString("claude:p"));
        QVERIFY(!json.contains("gone"));
    }

    // A full disk never empties the file: the old settings stay whole, the failure is told once
    // (not at every change), and the next change after space comes back is saved and clears it.
    void aFullDiskKeepsTheFileAndIsToldOnce() {
        test::TempHome home;
        const QString folder = home.filePath("../config/tavrik");
        QVERIFY(QDir().mkpath(folder));
        test::FullFilesystem disk(folder);
        Preferences prefs;
        QSignalSpy problems(&prefs, &Preferences::problemChanged);
        prefs.setValue("providerMode", "claude");
        prefs.setValue("pinnedSessionIds", QStringList{"claude:p"});
        prefs.sync();
        const QByteArray saved = home.read("../config/tavrik/Quorvel.json");
        QVERIFY(!saved.isEmpty());

        disk.fill();
        prefs.setValue("providerMode", "codex");
        prefs.sync();
        prefs.setValue("resumeInBoard", true);
        prefs.sync();
        disk.free();
        QCOMPARE(home.read("../config/tavrik/Quorvel.json"), saved);
        QVERIFY(prefs.problem());
        QCOMPARE(prefs.problem()->kind, PreferencesProblem::Kind::notSaved);
        QVERIFY2(prefs.problem()->message.contains(prefs.filePath()), qPrintable(prefs.problem()->message));
        QVERIFY(problems.wait(1000));
        QCOMPARE(problems.count(), 1);
        QCOMPARE(prefs.string("providerMode"), QString("codex")); // kept while the app runs

        prefs.setValue("notificationVolume", 0.5);
        prefs.sync();
        QCOMPARE(prefs.problem(), std::nullopt);
        const QJsonObject json = QJsonDocument::fromJson(home.read("../config/tavrik/Quorvel.json")).object();
        QCOMPARE(json.value("providerMode").toString(), QString("codex"));
        QCOMPARE(json.value("resumeInBoard").toBool(), true);
        QCOMPARE(json.value("pinnedSessionIds").toArray().first().toString(), QString("claude:p"));
    }

    // Changes that cannot be saved because the folder is read-only are told too, also through an
    // instance made only for one change (as some services do) and gone at once.
    void aReadOnlyFolderIsTold() {
        test::TempHome home;
        const QString folder = home.filePath("../config/tavrik");
        QVERIFY(QDir().mkpath(folder));
        test::FullFilesystem disk(folder);
        if (!disk.canMakeReadOnly())
            QSKIP("root without the right to mount cannot make a folder read-only");
        Preferences prefs;
        QSignalSpy problems(&prefs, &Preferences::problemChanged);
        prefs.setValue("providerMode", "claude");
        prefs.sync();
        disk.makeReadOnly();
        Preferences().setValue("snoozeDuration", 600);
        QVERIFY(problems.wait(1000));
        QVERIFY(prefs.problem());
        QVERIFY2(prefs.problem()->message.contains("read-only"), qPrintable(prefs.problem()->message));
        QCOMPARE(QJsonDocument::fromJson(home.read("../config/tavrik/Quorvel.json"))
                     .object()
                     .value("providerMode"),
                 QJsonValue("claude"));
    }

    // A file that cannot be read at start resets the settings: said once, naming the copy kept.
    void aBrokenFileAtStartIsTold() {
        test::TempHome home;
        home.write("../config/tavrik/Quorvel.json", "{ \"providerMode\": ");
        Preferences prefs;
        QVERIFY(!prefs.contains("providerMode"));
        QVERIFY(prefs.problem());
        QCOMPARE(prefs.problem()->kind, PreferencesProblem::Kind::resetAtStart);
        QVERIFY2(prefs.problem()->message.contains("Quorvel.json.broken"),
                 qPrintable(prefs.problem()->message));
        prefs.setValue("providerMode", "both");
        prefs.sync();
        QCOMPARE(prefs.problem()->kind, PreferencesProblem::Kind::resetAtStart); // a save does not undo it

        test::TempHome other;
        Preferences fine;
        QVERIFY(!fine.problem());
    }
};

QUORVEL_TEST_GUILESS_MAIN(PreferencesTest)

} // namespace preferences_test

#include "test_preferences.moc"
