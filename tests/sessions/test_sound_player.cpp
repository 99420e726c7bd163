#include "sessions/CanberraSoundOutput.h"
#include "sessions/SoundPlayer.h"
#include "support/CapturedDebugLines.h"
#include "support/RecordingSoundOutput.h"
#include "support/TempHome.h"
#include "support/TestMain.h"

#include <QtTest>

namespace sound_player_test {

using namespace quorvel;

using RecordingOutput = test::RecordingSoundOutput;

// The debug lines a call printed.
template <typename F>
QByteArray capturedLines(F&& call) {
    test::CapturedDebugLines lines;
    call();
    return lines.take();
}

QString sourceSoundsDirectory() {
    return qEnvironmentVariable("QUORVEL_SOURCE_DIR") + "/resources/sounds";
}

class SoundPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void freshPlayerStoresNothingUntilSet() {
        test::TempHome home;
        QList<RecordingOutput::Play> plays;
        SoundPlayer player(std::make_unique<RecordingOutput>(&plays), sourceSoundsDirectory());
        QCOMPARE(player.volume(), 1.0f);
        QVERIFY(player.soundEnabled());
        QVERIFY(!Preferences().contains(kNotificationVolumeKey));
        QVERIFY(!Preferences().contains(kNotificationSoundEnabledKey));
        player.playSound(NotificationSound::glass);
        QCOMPARE(plays.size(), 1);
        QCOMPARE(plays.first().volume, 1.0f);
    }

    void storedValuesAreReadAndWrittenBack() {
        test::TempHome home;
        {
            Preferences prefs;
            prefs.setValue(kNotificationVolumeKey, 0.25);
            prefs.setValue(kNotificationSoundEnabledKey, false);
        }
        QList<RecordingOutput::Play> plays;
        SoundPlayer player(std::make_unique<RecordingOutput>(&plays), sourceSoundsDirectory());
        QCOMPARE(player.volume(), 0.25f);
        QVERIFY(!player.soundEnabled());

        QSignalSpy volumeSpy(&player, &SoundPlayer::volumeChanged);
        Preferences prefs;
        prefs.remove(kNotificationVolumeKey);
        player.setVolume(0.25f); // same value: written again, nobody told
        QCOMPARE(volumeSpy.count(), 0);
        QCOMPARE(prefs.number(kNotificationVolumeKey, -1), 0.25);
        player.setVolume(0.3f);
        QCOMPARE(volumeSpy.count(), 1);
        QCOMPARE(prefs.number(kNotificationVolumeKey, -1), 0.3);
    }

    void playsOnlyWhenEnabledAndNotNone() {
        test::TempHome home;
        QList<RecordingOutput::Play> plays;
        SoundPlayer player(std::make_unique<RecordingOutput>(&plays), sourceSoundsDirectory());
        player.setVolume(0.5f);
        player.playSound(NotificationSound::none);
        QVERIFY(plays.isEmpty());

        player.playSound(NotificationSound::question);
        player.playSound(NotificationSound::tink);
        QCOMPARE(plays.size(), 2);
        QCOMPARE(plays.at(0).kind, QString("file"));
        QCOMPARE(plays.at(0).what, sourceSoundsDirectory() + "/question.wav");
        QCOMPARE(plays.at(0).volume, 0.5f);
        QCOMPARE(plays.at(1).kind, QString("theme"));
        QCOMPARE(plays.at(1).what, QString("audio-volume-change"));
        QCOMPARE(player.activePlayer(), std::optional<quint32>(100));
        QCOMPARE(player.activeSystemSound(), std::optional<quint32>(101));

        player.setSoundEnabled(false);
        player.playSound(NotificationSound::glass);
        player.playSound(NotificationSound::taskComplete);
        QCOMPARE(plays.size(), 2);
    }

    void problemsAreReportedOnStandardOutput() {
        test::TempHome home;
        QTemporaryDir emptySounds;
        QList<RecordingOutput::Play> plays;
        auto output = std::make_unique<RecordingOutput>(&plays);
        RecordingOutput* device = output.get();
        SoundPlayer player(std::move(output), emptySounds.path());

        QCOMPARE(capturedLines([&] { player.playSound(NotificationSound::question); }),
                 QByteArray("[SoundPlayer] Sound file not found: question.wav\n"));
        QVERIFY(plays.isEmpty());

        player.playSound(NotificationSound::hero);
        const auto held = player.activeSystemSound();
        QVERIFY(held);
        device->missing = true;
        QCOMPARE(capturedLines([&] { player.playSound(NotificationSound::glass); }),
                 QByteArray("[SoundPlayer] System sound not found: Glass\n"));
        device->missing = false;
        device->fail = true;
        QCOMPARE(capturedLines([&] { player.playSound(NotificationSound::ping); }),
                 QByteArray("[SoundPlayer] Failed to play Ping: device is gone\n"));
        // A sound that did not start leaves the one held before.
        QCOMPARE(player.activeSystemSound(), held);

        auto failingOutput = std::make_unique<RecordingOutput>(&plays);
        failingOutput->fail = true;
        SoundPlayer shipped(std::move(failingOutput), sourceSoundsDirectory());
        QCOMPARE(capturedLines([&] { shipped.playSound(NotificationSound::planReady); }),
                 QByteArray("[SoundPlayer] Failed to play plan-ready: device is gone\n"));
        QVERIFY(!shipped.activePlayer());
    }

    void everySoundHasSomethingToPlay() {
        QSet<QString> events;
        QSet<QByteArray> contents;
        for (const NotificationSound sound : allCases<NotificationSound>()) {
            const auto resource = SoundPlayer::resourceName(sound);
            const auto event = SoundPlayer::themeEventId(sound);
            switch (category(sound)) {
            case SoundCategory::none:
                QVERIFY(!resource && !event);
                break;
            case SoundCategory::custom: {
                QVERIFY(resource && !event);
                QFile file(sourceSoundsDirectory() + "/" + *resource + ".wav");
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                const QByteArray bytes = file.readAll();
                QVERIFY(bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE");
                contents.insert(bytes);
                break;
            }
            case SoundCategory::system:
                QVERIFY(event && !resource);
                // The freedesktop theme (sound-theme-freedesktop) has a sound for every event used.
                QVERIFY2(QFile::exists("/usr/share/sounds/freedesktop/stereo/" + *event + ".oga"),
                         qPrintable(*event));
                events.insert(*event);
                break;
            }
        }
        QCOMPARE(events.size(), 14);
        QCOMPARE(contents.size(), 5);
    }

    void shippedSoundsAreFoundBesideTheApp() {
        // The build copies resources/sounds to share/quorvel/sounds beside bin/, as an install does.
        const QString folder = SoundPlayer::defaultSoundsDirectory();
        for (const QString name : {"task-complete", "question", "error", "plan-ready", "review-complete"})
            QVERIFY2(QFile::exists(folder + "/" + name + ".wav"), qPrintable(folder));
    }

    // No audio device in the test run: libcanberra reports it and the player carries on.
    void realOutputWithoutADeviceFailsGracefully() {
        test::TempHome home;
        SoundPlayer player(std::make_unique<CanberraSoundOutput>(), sourceSoundsDirectory());
        const QByteArray fileLog = capturedLines([&] { player.playSound(NotificationSound::taskComplete); });
        const QByteArray themeLog = capturedLines([&] { player.playSound(NotificationSound::glass); });
        if (player.activePlayer())
            QVERIFY(fileLog.isEmpty());
        else
            QVERIFY2(fileLog.startsWith("[SoundPlayer] Failed to play task-complete: "), fileLog.constData());
        if (player.activeSystemSound())
            QVERIFY(themeLog.isEmpty());
        else
            QVERIFY2(themeLog.startsWith("[SoundPlayer] Failed to play Glass: ") ||
                         themeLog == "[SoundPlayer] System sound not found: Glass\n",
                     themeLog.constData());
    }
};

QUORVEL_TEST_GUILESS_MAIN(SoundPlayerTest)

} // namespace sound_player_test

#include "test_sound_player.moc"
