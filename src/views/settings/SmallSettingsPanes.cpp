#include "views/settings/SmallSettingsPanes.h"

#include "app/UpdaterViewModel.h"
#include "system/SharedNetwork.h"
#include "views/common/EmptyState.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

// ---- updates ----

QString UpdatesSettingsPane::versionText(const QString& shortVersion, const QString& buildNumber) {
    // A build given no number shows none, rather than the word "Unknown" after its version.
    const QString version =
        QStringLiteral("Version ") + (shortVersion.isEmpty() ? QStringLiteral("Unknown") : shortVersion);
    return buildNumber.isEmpty() ? version : version + QStringLiteral(" (%1)").arg(buildNumber);
}

QString UpdatesSettingsPane::buildVersion() {
    return QStringLiteral(QUORVEL_VERSION);
}

QString UpdatesSettingsPane::buildNumber() {
    return QStringLiteral(QUORVEL_BUILD_NUMBER);
}

UpdatesSettingsPane::UpdatesSettingsPane(UpdaterViewModel* updater, QWidget* parent)
    : SettingsForm(QStringLiteral("Updates"), parent)
    , m_updater(updater) {
    SettingsSection* about = addSection();
    auto* identity = about->addLine();
    identity->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(QIcon(QStringLiteral(":/icons/quorvel.svg")).pixmap(QSize(64, 64), devicePixelRatioF()));
    icon->setFixedSize(64, 64);
    identity->addWidget(icon);
    auto* names = new QVBoxLayout;
    QLabel* name = styledLabel(QStringLiteral("Quorvel"), TextStyle::title2);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    names->addStretch(1);
    names->addWidget(name);
    QLabel* version =
        styledLabel(versionText(buildVersion(), buildNumber()), TextStyle::body, ColorName::secondary);
    version->setObjectName(QStringLiteral("versionText"));
    names->addWidget(version);
    names->addStretch(1);
    identity->addLayout(names, 1);

    SettingsSection* check = addSection();
    auto* checkLine = check->addLine();
    m_stateBox = new QWidget;
    auto* stateLayout = new QVBoxLayout(m_stateBox);
    stateLayout->setContentsMargins(0, 0, 0, 0);
    checkLine->addWidget(m_stateBox, 1);
    m_check = new QPushButton(QStringLiteral("Check for Updates"));
    m_check->setAccessibleName(m_check->text());
    m_check->setEnabled(m_updater->canCheckForUpdates());
    checkLine->addWidget(m_check);
    connect(m_updater, &UpdaterViewModel::canCheckForUpdatesChanged, this,
            [this] { m_check->setEnabled(m_updater->canCheckForUpdates()); });
    connect(m_check, &QPushButton::clicked, this,
            [this] { m_updater->updaterController()->checkForUpdates(); });

    auto* pageLine = check->addLine();
    pageLine->addStretch(1);
    m_openPage = new QPushButton(QStringLiteral("Open Download Page"));
    m_openPage->setAccessibleName(m_openPage->text());
    pageLine->addWidget(m_openPage);
    m_pageRow = pageLine->parentWidget();
    connect(m_openPage, &QPushButton::clicked, this,
            [this] { m_updater->updaterController()->openDownloadPage(); });

    m_lastChecked = styledLabel(QString(), TextStyle::body, ColorName::secondary);
    m_lastChecked->setObjectName(QStringLiteral("lastChecked"));
    m_lastCheckedRow = check->addRow(QStringLiteral("Last checked"), m_lastChecked);
    UpdaterBridge* bridge = m_updater->updaterController();
    connect(bridge, &UpdaterBridge::stateChanged, this, &UpdatesSettingsPane::showState);
    connect(bridge, &UpdaterBridge::lastUpdateCheckDateChanged, this, &UpdatesSettingsPane::showLastCheck);
    showState();
    showLastCheck();

    SettingsSection* automatic = addSection(QStringLiteral("Automatic Updates"));
    auto* checks = new QCheckBox(QStringLiteral("Automatically check for updates"));
    checks->setAccessibleName(checks->text());
    checks->setChecked(m_updater->automaticChecksEnabled());
    automatic->addWidget(checks);
    auto* downloads = new QCheckBox(QStringLiteral("Automatically download updates"));
    downloads->setAccessibleName(downloads->text());
    downloads->setChecked(m_updater->automaticDownloadsEnabled());
    automatic->addWidget(downloads);
    connect(checks, &QCheckBox::toggled, this, [this](bool on) { m_updater->setAutomaticChecksEnabled(on); });
    connect(downloads, &QCheckBox::toggled, this,
            [this](bool on) { m_updater->setAutomaticDownloadsEnabled(on); });
    finish();
}

void UpdatesSettingsPane::showLastCheck() {
    const auto last = m_updater->lastCheckDate();
    m_lastCheckedRow->setVisible(last.has_value());
    if (last)
        m_lastChecked->setText(QLocale().toString(last->toLocalTime(), QLocale::ShortFormat));
}

// The answer of the last check, in place of the line above the button.
void UpdatesSettingsPane::showState() {
    using Phase = UpdaterBridge::Phase;
    const UpdaterBridge* updater = m_updater->updaterController();
    const auto release = updater->availableRelease();
    const QString version = release ? release->version : QString();
    QWidget* state = nullptr;
    if (const auto unavailable = m_updater->unavailableReason()) {
        state = symbolLabel(QStringLiteral("info.circle"), *unavailable, ColorName::secondary);
    } else {
        switch (updater->phase()) {
        case Phase::idle:
            // Nothing was checked (in this run, or ever): nothing is known to be up to date.
            state =
                symbolLabel(QStringLiteral("info.circle"),
                            m_updater->lastCheckDate() ? QStringLiteral("Not checked since Quorvel started")
                                                       : QStringLiteral("Not checked yet"),
                            ColorName::secondary);
            break;
        case Phase::checking:
            state = symbolLabel(QStringLiteral("arrow.triangle.2.circlepath"),
                                QStringLiteral("Checking for updates…"), ColorName::secondary);
            break;
        case Phase::upToDate:
            state = symbolLabel(QStringLiteral("checkmark.circle.fill"), QStringLiteral("You're up to date"),
                                ColorName::green);
            break;
        case Phase::available:
            state = symbolLabel(QStringLiteral("arrow.down"),
                                QStringLiteral("Quorvel %1 is available.").arg(version), ColorName::accent);
            break;
        case Phase::downloading:
            state = symbolLabel(QStringLiteral("arrow.down"),
                                QStringLiteral("Downloading Quorvel %1…").arg(version), ColorName::secondary);
            break;
        case Phase::downloaded:
            state = symbolLabel(QStringLiteral("checkmark.circle.fill"),
                                QStringLiteral("Quorvel %1 was downloaded to %2")
                                    .arg(version, QDir::toNativeSeparators(updater->downloadedFile())),
                                ColorName::green);
            break;
        case Phase::failed:
            state = errorLabel(updater->failure());
            break;
        }
    }
    state->setObjectName(QStringLiteral("updateState"));
    QLayout* layout = m_stateBox->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(state);
    state->show(); // now, not from the layout's queued show: screen readers and tests read it at once
    // The release's page stays on offer until its file is here.
    const bool offer = release && updater->phase() != Phase::downloading &&
                       updater->phase() != Phase::downloaded && isHttpsOrLoopbackUrl(release->downloadPage);
    m_pageRow->setVisible(offer);
}

// ---- feature requests ----

QString FeatureRequestsSettingsPane::buildBoardUrl() {
    return QStringLiteral(QUORVEL_FEATURE_REQUESTS_URL);
}

FeatureRequestsSettingsPane::FeatureRequestsSettingsPane(const QString& boardUrl, QWidget* parent)
    : SettingsForm(QStringLiteral("Feature Requests"), parent) {
    const QUrl url(boardUrl.isEmpty() ? buildBoardUrl() : boardUrl, QUrl::StrictMode);
    const bool secure = isHttpsOrLoopbackUrl(url);
    EmptyState* face = nullptr;
    if (!secure) {
        face = new EmptyState(QStringLiteral("lightbulb"), QStringLiteral("Feature Requests Unavailable"),
                              QStringLiteral("This build of Quorvel has no feature-request board."));
    } else {
        face =
            new EmptyState(QStringLiteral("lightbulb"), QStringLiteral("Feature Requests"),
                           QStringLiteral("Suggest features and vote on the ideas of others on the board."));
        QPushButton* open = face->addAction(QStringLiteral("Open Feature Requests"));
        open->setAccessibleName(open->text());
        connect(open, &QPushButton::clicked, this, [url] { QDesktopServices::openUrl(url); });
    }
    face->setObjectName(QStringLiteral("featureRequestsFace"));
    contentLayout()->addWidget(face, 1);
}

// ---- experimental ----

ExperimentalSettingsPane::ExperimentalSettingsPane(QWidget* parent)
    : SettingsForm(QStringLiteral("Experimental"), parent) {
    SettingsSection* notice = addSection();
    notice->addWidget(
        symbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                    QStringLiteral("Features listed here are functional but still being refined. "
                                   "Issues may arise. Feedback is welcome."),
                    ColorName::orange, TextStyle::callout));
    SettingsSection* worktrees = addSection(QStringLiteral("Worktrees"));
    auto* enable = new QCheckBox(QStringLiteral("Enable worktree support"));
    enable->setAccessibleName(enable->text());
    enable->setChecked(false);
    enable->setEnabled(false);
    worktrees->addWidget(enable);
    worktrees->addWidget(
        symbolLabel(QStringLiteral("wrench.and.screwdriver"),
                    QStringLiteral("This feature is temporarily disabled while we work on stability "
                                   "improvements. It will return in a future update."),
                    ColorName::secondary, TextStyle::caption));
    worktrees->addCaption(QStringLiteral("Git worktrees let you work on multiple branches simultaneously by "
                                         "creating separate working copies of your "
                                         "repository. This enables parallel Claude sessions on different "
                                         "features without stashing or switching "
                                         "branches."));
    finish();
}

} // namespace quorvel
