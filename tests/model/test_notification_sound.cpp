#include "model/NotificationSound.h"
#include "support/TestMain.h"

#include <QtTest>

namespace notification_sound_test {

using namespace quorvel;

class NotificationSoundTest : public QObject {
    Q_OBJECT

private slots:
    void everySoundsNamesAndCategory() {
        // The full table: raw value, display name, category, system sound name.
        struct Row {
            const char* raw;
            const char* display;
            SoundCategory category;
            const char* system;
        };
        const Row rows[] = {
            {"none", "None", SoundCategory::none, nullptr},
            {"taskComplete", "Task Complete", SoundCategory::custom, nullptr},
            {"question", "Question", SoundCategory::custom, nullptr},
            {"error", "Error", SoundCategory::custom, nullptr},
            {"planReady", "Plan Ready", SoundCategory::custom, nullptr},
            {"reviewComplete", "Review Complete", SoundCategory::custom, nullptr},
            {"basso", "Basso", SoundCategory::system, "Basso"},
            {"blow", "Blow", SoundCategory::system, "Blow"},
            {"bottle", "Bottle", SoundCategory::system, "Bottle"},
            {"frog", "Frog", SoundCategory::system, "Frog"},
            {"funk", "Funk", SoundCategory::system, "Funk"},
            {"glass", "Glass", SoundCategory::system, "Glass"},
            {"hero", "Hero", SoundCategory::system, "Hero"},
            {"morse", "Morse", SoundCategory::system, "Morse"},
            {"ping", "Ping", SoundCategory::system, "Ping"},
            {"pop", "Pop", SoundCategory::system, "Pop"},
            {"purr", "Purr", SoundCategory::system, "Purr"},
            {"sosumi", "Sosumi", SoundCategory::system, "Sosumi"},
            {"submarine", "Submarine", SoundCategory::system, "Submarine"},
            {"tink", "Tink", SoundCategory::system, "Tink"},
        };
        const QList<NotificationSound> sounds = allCases<NotificationSound>();
        QCOMPARE(sounds.size(), int(std::size(rows)));
        for (qsizetype i = 0; i < sounds.size(); ++i) {
            const Row& row = rows[i];
            QCOMPARE(rawValue(sounds[i]), QString(row.raw));
            QCOMPARE(enumFromRaw<NotificationSound>(QString(row.raw)), sounds[i]);
            QCOMPARE(displayName(sounds[i]), QString(row.display));
            QCOMPARE(category(sounds[i]), row.category);
            QCOMPARE(systemSoundName(sounds[i]),
                     row.system ? std::optional<QString>(row.system) : std::optional<QString>());
        }
        QCOMPARE(enumFromRaw<NotificationSound>(u"Basso"), std::nullopt);
        QCOMPARE(enumFromRaw<NotificationSound>(u"Glass"), std::nullopt);
    }

    void groupsInCategoryOrder() {
        using S = NotificationSound;
        const auto groups = groupedByCategory();
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].first, SoundCategory::none);
        QCOMPARE(groups[0].second, QList<S>{S::none});
        QCOMPARE(groups[1].first, SoundCategory::custom);
        QCOMPARE(groups[1].second,
                 (QList<S>{S::taskComplete, S::question, S::error, S::planReady, S::reviewComplete}));
        QCOMPARE(groups[2].first, SoundCategory::system);
        QCOMPARE(groups[2].second.size(), 14);
        QCOMPARE(groups[2].second.first(), S::basso);
        QCOMPARE(groups[2].second.last(), S::tink);
    }

    void typesAndCategoriesFromRawValues() {
        QCOMPARE(enumFromRaw<NotificationType>(u"prMerged"), NotificationType::prMerged);
        QCOMPARE(enumFromRaw<NotificationType>(u"PRMerged"), std::nullopt);
        QCOMPARE(allCases<NotificationType>(),
                 (QList<NotificationType>{NotificationType::sessionFinished, NotificationType::sessionWaiting,
                                          NotificationType::sessionStale, NotificationType::planReady,
                                          NotificationType::reviewComplete, NotificationType::prMerged}));
        QCOMPARE(enumFromRaw<SoundCategory>(u"custom"), SoundCategory::custom);
        QCOMPARE(enumFromRaw<SoundCategory>(u"Custom"), std::nullopt);
    }
};

QUORVEL_TEST_GUILESS_MAIN(NotificationSoundTest)

} // namespace notification_sound_test

#include "test_notification_sound.moc"
