#include "views/settings/SmallSettingsPanes.h"

#include "app/UpdaterViewModel.h"
#include "views/common/EmptyState.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

// ---- updates ----

QString UpdatesSettingsPane::versionText(const QString& shortVersion, const QString& buildNumber) {
    const QString unknown = QStringLiteral("Unknown");
    return QStringLiteral("Version %1 (%2)")
        .arg(shortVersion.isEmpty() ? unknown : shortVersion, buildNumber.isEmpty() ? unknown : buildNumber);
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
    const auto unavailable = m_updater->unavailableReason();
    QWidget* state = unavailable
                         ? symbolLabel(QStringLiteral("info.circle"), *unavailable, ColorName::secondary)
                         : symbolLabel(QStringLiteral("checkmark.circle.fill"),
                                       QStringLiteral("Quorvel is up to date"), ColorName::green);
    state->setObjectName(QStringLiteral("updateState"));
    checkLine->addWidget(state, 1);
    m_check = new QPushButton(QStringLiteral("Check for Updates"));
    m_check->setAccessibleName(m_check->text());
    m_check->setEnabled(m_updater->canCheckForUpdates());
    checkLine->addWidget(m_check);
    connect(m_updater, &UpdaterViewModel::canCheckForUpdatesChanged, this,
            [this] { m_check->setEnabled(m_updater->canCheckForUpdates()); });
    if (const auto last = m_updater->lastCheckDate()) {
        QLabel* date = styledLabel(QLocale().toString(last->toLocalTime(), QLocale::ShortFormat),
                                   TextStyle::body, ColorName::secondary);
        check->addRow(QStringLiteral("Last checked"), date);
    }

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

// ---- feature requests ----

QString FeatureRequestsSettingsPane::buildBoardUrl() {
    return QStringLiteral(QUORVEL_FEATURE_REQUESTS_URL);
}

FeatureRequestsSettingsPane::FeatureRequestsSettingsPane(const QString& boardUrl, QWidget* parent)
    : SettingsForm(QStringLiteral("Feature Requests"), parent) {
    const QUrl url(boardUrl.isEmpty() ? buildBoardUrl() : boardUrl, QUrl::StrictMode);
    const bool secure = url.isValid() && !url.host().isEmpty() &&
                        (url.scheme() == QLatin1String("https") ||
                         (url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback()));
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
