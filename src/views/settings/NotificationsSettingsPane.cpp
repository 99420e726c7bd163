#include "views/settings/NotificationsSettingsPane.h"

#include "app/MenuBarViewModel.h"
#include "model/SnoozeDuration.h"
#include "sessions/NotificationService.h"
#include "sessions/SoundPlayer.h"
#include "system/Preferences.h"
#include "views/common/Symbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>

namespace quorvel {

namespace {

constexpr int kVolumeSteps = 20; // 0.05 a step

QString remindAfterLabel(SnoozeDuration duration) {
    switch (duration) {
    case SnoozeDuration::fiveMinutes:
        return QStringLiteral("5 minutes");
    case SnoozeDuration::fifteenMinutes:
        return QStringLiteral("15 minutes");
    case SnoozeDuration::thirtyMinutes:
        return QStringLiteral("30 minutes");
    case SnoozeDuration::oneHour:
        return QStringLiteral("1 hour");
    }
    return {};
}

// A disabled, bold entry that heads a group of the sound list.
void addGroupHeading(QComboBox* box, const QString& text) {
    box->addItem(text);
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    QStandardItem* item = model->item(model->rowCount() - 1);
    item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
}

QLabel* symbolIcon(const QString& name) {
    auto* label = new QLabel;
    label->setPixmap(symbols::tintedPixmap(name, {16, 16}, palette::color(ColorName::secondary)));
    return label;
}

} // namespace

QString NotificationTypeRow::label(NotificationType type) {
    switch (type) {
    case NotificationType::sessionFinished:
        return QStringLiteral("Session finishes");
    case NotificationType::sessionWaiting:
        return QStringLiteral("Session needs input");
    case NotificationType::sessionStale:
        return QStringLiteral("Session goes stale");
    case NotificationType::planReady:
        return QStringLiteral("Plan is ready");
    case NotificationType::reviewComplete:
        return QStringLiteral("Review is complete");
    case NotificationType::prMerged:
        return QStringLiteral("PR is merged");
    }
    return {};
}

NotificationTypeRow::NotificationTypeRow(NotificationType type, SoundPlayer* soundPlayer, QWidget* parent)
    : QWidget(parent)
    , m_type(type)
    , m_soundPlayer(soundPlayer)
    , m_picker(new QComboBox) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel(label(type)));
    line->addStretch(1);
    line->addWidget(m_picker);
    m_picker->setFixedWidth(200);
    m_picker->setAccessibleName(label(type));
    m_picker->addItem(displayName(NotificationSound::none), static_cast<int>(NotificationSound::none));
    for (const auto& [group, sounds] : groupedByCategory()) {
        if (group == SoundCategory::none)
            continue;
        addGroupHeading(m_picker,
                        group == SoundCategory::custom ? QStringLiteral("Custom") : QStringLiteral("System"));
        for (NotificationSound sound : sounds)
            m_picker->addItem(displayName(sound), static_cast<int>(sound));
    }
    m_picker->setCurrentIndex(m_picker->findData(static_cast<int>(NotificationService::soundForType(type))));
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this] {
        const NotificationSound sound = selectedSound();
        NotificationService::setSoundForType(sound, m_type);
        if (m_soundPlayer)
            m_soundPlayer->playSound(sound);
    });
}

NotificationSound NotificationTypeRow::selectedSound() const {
    return static_cast<NotificationSound>(m_picker->currentData().toInt());
}

NotificationsSettingsPane::NotificationsSettingsPane(MenuBarViewModel* coordinator, QWidget* parent)
    : SettingsForm(QStringLiteral("Notifications"), parent)
    , m_coordinator(coordinator) {
    SoundPlayer* player = coordinator->soundPlayer();
    SettingsSection* notify = addSection(QStringLiteral("Notify when…"));
    for (NotificationType type :
         {NotificationType::sessionFinished, NotificationType::sessionWaiting, NotificationType::sessionStale,
          NotificationType::planReady, NotificationType::reviewComplete, NotificationType::prMerged})
        notify->addWidget(new NotificationTypeRow(type, player));

    SettingsSection* sound = addSection(QStringLiteral("Sound"));
    m_soundEnabled = new QCheckBox(QStringLiteral("Play notification sounds"));
    m_soundEnabled->setAccessibleName(m_soundEnabled->text());
    m_soundEnabled->setChecked(player->soundEnabled());
    sound->addWidget(m_soundEnabled);
    auto* volumeHolder = new QWidget;
    auto* volumeLine = new QHBoxLayout(volumeHolder);
    volumeLine->setContentsMargins(0, 0, 0, 0);
    m_volume = new QSlider(Qt::Horizontal);
    m_volume->setRange(0, kVolumeSteps);
    m_volume->setPageStep(2);
    m_volume->setMinimumWidth(220);
    m_volume->setValue(qRound(player->volume() * kVolumeSteps));
    volumeLine->addWidget(symbolIcon(QStringLiteral("speaker.fill")));
    volumeLine->addWidget(m_volume);
    volumeLine->addWidget(symbolIcon(QStringLiteral("speaker.wave.3.fill")));
    m_volumeRow = sound->addRow(QStringLiteral("Volume"), volumeHolder);
    m_volume->setAccessibleName(QStringLiteral("Volume"));
    m_volumeRow->setVisible(player->soundEnabled());
    connect(m_soundEnabled, &QCheckBox::toggled, this, [player](bool on) { player->setSoundEnabled(on); });
    connect(player, &SoundPlayer::soundEnabledChanged, this, [this, player] {
        const QSignalBlocker blocker(m_soundEnabled);
        m_soundEnabled->setChecked(player->soundEnabled());
        m_volumeRow->setVisible(player->soundEnabled());
    });
    connect(m_volume, &QSlider::valueChanged, this,
            [player](int steps) { player->setVolume(static_cast<float>(steps) / kVolumeSteps); });
    connect(player, &SoundPlayer::volumeChanged, this, [this, player] {
        const QSignalBlocker blocker(m_volume);
        m_volume->setValue(qRound(player->volume() * kVolumeSteps));
    });

    SettingsSection* snooze = addSection(QStringLiteral("Snooze"));
    m_snooze = new QComboBox;
    for (SnoozeDuration duration : allSnoozeDurations())
        m_snooze->addItem(remindAfterLabel(duration), snoozeMinutes(duration));
    m_snooze->setCurrentIndex(
        m_snooze->findData(snoozeMinutes(NotificationService::currentSnoozeDuration())));
    snooze->addRow(QStringLiteral("Remind after"), m_snooze);
    snooze->addCaption(QStringLiteral("Used for notification snooze and quick reminders."),
                       ColorName::secondary);
    connect(m_snooze, &QComboBox::currentIndexChanged, this, [this] {
        m_coordinator->preferences()->setValue(QLatin1String(kSnoozeDurationKey),
                                               m_snooze->currentData().toInt());
    });
    finish();
}

} // namespace quorvel
