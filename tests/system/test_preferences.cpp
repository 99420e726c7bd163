#include "support/TempHome.h"
#include "system/Preferences.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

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
};

QTEST_GUILESS_MAIN(PreferencesTest)
#include "test_preferences.moc"
