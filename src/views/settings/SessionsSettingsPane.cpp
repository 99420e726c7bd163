#include "views/settings/SessionsSettingsPane.h"

#include "app/MenuBarViewModel.h"
#include "model/SessionRecency.h"
#include "model/TerminalScrollbackOption.h"
#include "sessions/HooksManager.h"
#include "sessions/SessionMonitor.h"
#include "system/HomeDirectory.h"
#include "system/Preferences.h"
#include "system/ProjectIcons.h"
#include "views/common/EmptyState.h"
#include "views/settings/SessionsSettingsLogic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kStalenessStep = 15;
constexpr int kStalenessMinimum = 15;
constexpr int kStalenessMaximum = 480;

template <typename Enum>
void selectData(QComboBox* box, Enum value) {
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(box->findData(static_cast<int>(value)));
}

QWidget* trackingStatus(const QString& name, bool installed) {
    QWidget* label =
        installed ? symbolLabel(QStringLiteral("checkmark.circle.fill"),
                                name + QStringLiteral(" tracking installed"), ColorName::green)
                  : symbolLabel(QStringLiteral("xmark.circle"),
                                name + QStringLiteral(" tracking not installed"), ColorName::secondary);
    return label;
}

} // namespace

SessionsSettingsPane::SessionsSettingsPane(MenuBarViewModel* coordinator, EmbeddedTerminalManager* terminals,
                                           QWidget* parent)
    : SettingsForm(QStringLiteral("Sessions"), parent)
    , m_coordinator(coordinator)
    , m_monitor(coordinator->sessionMonitor())
    , m_hooks(coordinator->hooksManager())
    , m_terminals(terminals ? terminals : coordinator->embeddedTerminalManager()) {
    buildDisplaySection();
    buildDetectionSection();
    buildTerminalSection();
    buildTrackingSection();
    finish();
}

void SessionsSettingsPane::buildDisplaySection() {
    SettingsSection* section = addSection(QStringLiteral("Session Display"));
    m_recency = new QComboBox;
    for (SessionRecency recency :
         {SessionRecency::lastDay, SessionRecency::lastWeek, SessionRecency::lastTwoWeeks,
          SessionRecency::lastMonth, SessionRecency::all})
        m_recency->addItem(rawValue(recency), static_cast<int>(recency));
    selectData(m_recency, m_monitor->recencyFilter());
    section->addRow(QStringLiteral("Show sessions from"), m_recency);
    // Choosing the shown value again refreshes too.
    connect(m_recency, &QComboBox::activated, this, [this] {
        m_monitor->setRecencyFilter(static_cast<SessionRecency>(m_recency->currentData().toInt()));
    });
    connect(m_monitor, &SessionMonitor::recencyFilterChanged, this,
            [this] { selectData(m_recency, m_monitor->recencyFilter()); });

    m_indicator = new QComboBox;
    m_indicator->addItem(QStringLiteral("Dots"), static_cast<int>(SessionIndicatorStyle::dots));
    m_indicator->addItem(QStringLiteral("Rails"), static_cast<int>(SessionIndicatorStyle::rails));
    selectData(m_indicator, m_coordinator->settings()->sessionIndicatorStyle());
    section->addRow(QStringLiteral("Session indicator"), m_indicator);
    connect(m_indicator, &QComboBox::currentIndexChanged, this, [this] {
        m_coordinator->settings()->setSessionIndicatorStyle(
            static_cast<SessionIndicatorStyle>(m_indicator->currentData().toInt()));
    });
    connect(m_coordinator->settings(), &AppSettings::sessionIndicatorStyleChanged, this,
            [this] { selectData(m_indicator, m_coordinator->settings()->sessionIndicatorStyle()); });

    m_showIcons = new QCheckBox(QStringLiteral("Show project icons"));
    m_showIcons->setAccessibleName(m_showIcons->text());
    m_showIcons->setChecked(m_coordinator->settings()->showProjectIcons());
    section->addWidget(m_showIcons);
    connect(m_showIcons, &QCheckBox::toggled, this,
            [this](bool on) { m_coordinator->settings()->setShowProjectIcons(on); });

    m_iconStyleRow = new QWidget;
    auto* styleColumn = new QVBoxLayout(m_iconStyleRow);
    styleColumn->setContentsMargins(0, 0, 0, 0);
    auto* styleLine = new QHBoxLayout;
    auto* styleLabel = new QLabel(QStringLiteral("Project icon style"));
    m_iconStyle = new QComboBox;
    m_iconStyle->setAccessibleName(styleLabel->text());
    m_iconStyle->addItem(QStringLiteral("Classic"), static_cast<int>(ProjectIconStyle::classic));
    m_iconStyle->addItem(QStringLiteral("Technical"), static_cast<int>(ProjectIconStyle::technical));
    m_iconStyle->addItem(QStringLiteral("Monochrome"), static_cast<int>(ProjectIconStyle::monochrome));
    styleLine->addWidget(styleLabel);
    styleLine->addStretch(1);
    styleLine->addWidget(m_iconStyle);
    styleColumn->addLayout(styleLine);
    m_preview = styledLabel(QString(), TextStyle::caption, ColorName::tertiary);
    m_preview->setObjectName(QStringLiteral("iconPreview"));
    styleColumn->addWidget(m_preview);
    section->addWidget(m_iconStyleRow);
    connect(m_iconStyle, &QComboBox::currentIndexChanged, this, [this] {
        m_coordinator->settings()->setProjectIconStyle(
            static_cast<ProjectIconStyle>(m_iconStyle->currentData().toInt()));
    });
    connect(m_coordinator->settings(), &AppSettings::projectIconStyleChanged, this,
            &SessionsSettingsPane::updateIconRows);
    connect(m_coordinator->settings(), &AppSettings::showProjectIconsChanged, this,
            &SessionsSettingsPane::updateIconRows);
    updateIconRows();
}

void SessionsSettingsPane::updateIconRows() {
    {
        const QSignalBlocker blocker(m_showIcons);
        m_showIcons->setChecked(m_coordinator->settings()->showProjectIcons());
    }
    selectData(m_iconStyle, m_coordinator->settings()->projectIconStyle());
    m_iconStyleRow->setVisible(m_coordinator->settings()->showProjectIcons());
    QStringList icons;
    for (const char* path : {"sample/alpha", "sample/beta", "sample/gamma"})
        icons.append(projectIcon(QString::fromLatin1(path), m_coordinator->settings()->projectIconStyle(),
                                 *m_coordinator->preferences()));
    m_preview->setText(QStringLiteral("Preview: ") + icons.join(QLatin1Char(' ')));
}

void SessionsSettingsPane::buildDetectionSection() {
    SettingsSection* section = addSection(QStringLiteral("Session Detection"));
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    m_staleness = new QSlider(Qt::Horizontal);
    m_staleness->setRange(kStalenessMinimum / kStalenessStep, kStalenessMaximum / kStalenessStep);
    m_staleness->setPageStep(4);
    m_staleness->setMinimumWidth(220);
    m_staleness->setAccessibleName(QStringLiteral("Staleness threshold"));
    m_stalenessValue = new QLabel;
    m_stalenessValue->setFont(textstyle::monospaced(TextStyle::body));
    m_stalenessValue->setObjectName(QStringLiteral("stalenessValue"));
    line->addWidget(m_staleness);
    line->addWidget(m_stalenessValue);
    line->addWidget(new QLabel(QStringLiteral("min")));
    section->addRow(QStringLiteral("Staleness threshold"), holder);
    auto show = [this] {
        const double minutes = m_monitor->stalenessThresholdMinutes();
        {
            const QSignalBlocker blocker(m_staleness);
            m_staleness->setValue(qRound(minutes / kStalenessStep));
        }
        m_stalenessValue->setText(QLocale().toString(qRound(minutes)));
    };
    show();
    connect(m_staleness, &QSlider::valueChanged, this,
            [this](int steps) { m_monitor->setStalenessThresholdMinutes(steps * kStalenessStep); });
    connect(m_monitor, &SessionMonitor::stalenessThresholdMinutesChanged, this, show);
}

void SessionsSettingsPane::buildTerminalSection() {
    SettingsSection* section = addSection(QStringLiteral("Embedded Terminal"));
    m_scrollback = new QComboBox;
    for (TerminalScrollbackOption option : allTerminalScrollbackOptions())
        m_scrollback->addItem(QLocale().toString(scrollbackLines(option)) + QStringLiteral(" lines"),
                              scrollbackLines(option));
    Preferences* preferences = m_coordinator->preferences();
    const int stored = scrollbackLines(
        terminalScrollbackOptionFromStored(preferences->value(QLatin1String(kTerminalScrollbackLinesKey))));
    {
        const QSignalBlocker blocker(m_scrollback);
        m_scrollback->setCurrentIndex(m_scrollback->findData(stored));
    }
    section->addRow(QStringLiteral("Scrollback buffer"), m_scrollback);
    section->addCaption(
        QStringLiteral("Controls how much terminal output Quorvel keeps available when you scroll "
                       "back in embedded sessions."));
    section->addWidget(
        symbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                    QStringLiteral("Higher values use more memory for each embedded terminal and can "
                                   "make session restoration slower. Changes apply immediately to "
                                   "live embedded terminals."),
                    ColorName::orange, TextStyle::caption));
    connect(m_scrollback, &QComboBox::currentIndexChanged, this, [this, preferences] {
        const int lines = m_scrollback->currentData().toInt();
        preferences->setValue(QLatin1String(kTerminalScrollbackLinesKey), lines);
        applyScrollback(*m_terminals, lines);
    });
}

void SessionsSettingsPane::buildTrackingSection() {
    m_trackingSection = addSection(QStringLiteral("Real-Time Tracking"));
    m_trackingStatusHolder = new QWidget;
    auto* statusColumn = new QVBoxLayout(m_trackingStatusHolder);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    m_trackingSection->addWidget(m_trackingStatusHolder);
    auto* line = m_trackingSection->addLine();
    m_trackingButton = new QPushButton;
    line->addWidget(m_trackingButton);
    line->addStretch(1);
    m_trackingSection->addCaption(QStringLiteral(
        "Claude uses hooks for lifecycle events. Codex uses notify in config.toml for reliable "
        "turn-complete alerts; other Codex state changes still fall back to session file activity."));
    m_trackingError = errorLabel(QString(), &m_trackingErrorText);
    m_trackingError->setObjectName(QStringLiteral("trackingError"));
    m_trackingSection->addWidget(m_trackingError);
    connect(m_trackingButton, &QPushButton::clicked, this, &SessionsSettingsPane::pressTrackingButton);
    for (auto signal : {&HooksManager::isClaudeInstalledChanged, &HooksManager::isCodexInstalledChanged,
                        &HooksManager::lastErrorChanged})
        connect(m_hooks, signal, this, &SessionsSettingsPane::updateTracking);
    connect(m_coordinator->settings(), &AppSettings::providerModeChanged, this,
            &SessionsSettingsPane::updateTracking);
    updateTracking();
}

void SessionsSettingsPane::updateTracking() {
    auto* column = static_cast<QVBoxLayout*>(m_trackingStatusHolder->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The agents the mode covers, each as it stands on this computer.
    m_claudeStatus = nullptr;
    m_codexStatus = nullptr;
    const QList<Provider> found = m_hooks->installedProviders(m_coordinator->settings()->providerMode());
    for (const Provider provider : coveredProviders(m_coordinator->settings()->providerMode())) {
        const bool claude = provider == Provider::claude;
        const QString name = claude ? QStringLiteral("Claude Code") : QStringLiteral("Codex");
        QWidget* status =
            found.contains(provider)
                ? trackingStatus(name, claude ? m_hooks->isClaudeInstalled() : m_hooks->isCodexInstalled())
                : symbolLabel(QStringLiteral("xmark.circle"),
                              name + (claude ? QStringLiteral(" not found (no ~/.claude folder)")
                                             : QStringLiteral(" not found (no ~/.codex folder)")),
                              ColorName::secondary);
        (claude ? m_claudeStatus : m_codexStatus) = status;
        column->addWidget(status);
    }
    const TrackingAction action = trackingAction(*m_hooks, m_coordinator->settings()->providerMode());
    m_trackingButton->setVisible(action != TrackingAction::none);
    const bool installs = action == TrackingAction::install;
    m_trackingButton->setText(installs ? QStringLiteral("Install Tracking") : QStringLiteral("Uninstall"));
    m_trackingButton->setAccessibleName(m_trackingButton->text());
    clearTextColor(m_trackingButton);
    m_trackingButton->setProperty("prominent", installs);
    if (installs)
        makeProminent(m_trackingButton);
    else
        setTextColor(m_trackingButton, ColorName::red);
    const auto error = m_hooks->lastError();
    m_trackingError->setVisible(error.has_value());
    m_trackingErrorText->setText(error.value_or(QString()));
    m_trackingError->setAccessibleName(error.value_or(QString()));
}

void SessionsSettingsPane::pressTrackingButton() {
    if (trackingButtonInstalls(*m_hooks, m_coordinator->settings()->providerMode())) {
        m_hooks->installHooks(m_coordinator->settings()->providerMode());
        return;
    }
    m_hooks->setLastError(std::nullopt);
    const QList<Provider> covered = coveredProviders(m_coordinator->settings()->providerMode());
    if (covered.contains(Provider::claude))
        m_hooks->uninstallClaudeHooks();
    if (covered.contains(Provider::codex))
        m_hooks->uninstallCodexNotify();
}

} // namespace quorvel
