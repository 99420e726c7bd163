#include "views/settings/GeneralSettingsPane.h"

#include "app/MenuBarViewModel.h"
#include "model/AnalyticsSignal.h"
#include "model/SettingsKeys.h"
#include "system/AnalyticsClient.h"
#include "system/FileAccessChecker.h"
#include "system/Preferences.h"
#include "views/common/Alert.h"
#include "views/common/PlainText.h"
#include "views/settings/GeneralSettingsLogic.h"
#include "views/settings/LoginItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStandardPaths>

namespace quorvel {

namespace {

constexpr auto kOnboardingWindowId = "onboarding";

QCheckBox* toggle(const QString& text) {
    auto* box = new QCheckBox(text);
    box->setAccessibleName(text);
    return box;
}

// The folder the tool chooser opens in: where desktop entries are installed.
QString applicationsFolder() {
    for (const QString& folder : {QStringLiteral("/usr/share/applications"), QStringLiteral("/usr/bin")})
        if (QFileInfo(folder).isDir())
            return folder;
    return QDir::rootPath();
}

} // namespace

GeneralSettingsPane::GeneralSettingsPane(MenuBarViewModel* coordinator, OpenWindow openWindow,
                                         AnalyticsClient* analytics, QWidget* parent)
    : SettingsForm(QStringLiteral("General"), parent)
    , m_coordinator(coordinator)
    , m_openWindow(std::move(openWindow))
    , m_analytics(analytics ? analytics : &AnalyticsClient::shared())
    , m_launchProgram(QCoreApplication::applicationFilePath())
    , m_shownMode(coordinator->settings()->providerMode()) {
    buildProviderSection();

    SettingsSection* resume = addSection(QStringLiteral("Resume Behavior"));
    m_resumeInBoard = toggle(QStringLiteral("Open sessions in Quorvel Board"));
    m_resumeInBoard->setChecked(m_coordinator->settings()->resumeInBoard());
    resume->addWidget(m_resumeInBoard);
    resume->addCaption(
        QStringLiteral("When disabled, resuming a session from the tray opens your terminal instead."));
    connect(m_resumeInBoard, &QCheckBox::toggled, this,
            [this](bool on) { m_coordinator->settings()->setResumeInBoard(on); });
    connect(m_coordinator->settings(), &AppSettings::resumeInBoardChanged, this, [this] {
        const QSignalBlocker blocker(m_resumeInBoard);
        m_resumeInBoard->setChecked(m_coordinator->settings()->resumeInBoard());
    });

    buildToolsSection();
    buildFileAccessSection();

    SettingsSection* permissions = addSection(QStringLiteral("Permissions"));
    m_skipPermissions = toggle(QStringLiteral("Skip permission prompts"));
    m_skipPermissions->setChecked(m_coordinator->settings()->skipPermissions());
    permissions->addWidget(m_skipPermissions);
    permissions->addCaption(
        QStringLiteral("Launches all sessions with approval-skipping flags. The agent will "
                       "execute tools without asking for confirmation."));
    connect(m_skipPermissions, &QCheckBox::toggled, this,
            [this](bool on) { m_coordinator->settings()->setSkipPermissions(on); });
    connect(m_coordinator->settings(), &AppSettings::skipPermissionsChanged, this, [this] {
        const QSignalBlocker blocker(m_skipPermissions);
        m_skipPermissions->setChecked(m_coordinator->settings()->skipPermissions());
    });

    buildWorkflowSection();

    SettingsSection* launch = addSection(QStringLiteral("Launch"));
    m_launchAtLogin = toggle(QStringLiteral("Launch at login"));
    launch->addWidget(m_launchAtLogin);
    connect(m_launchAtLogin, &QCheckBox::toggled, this, &GeneralSettingsPane::setLaunchAtLogin);

    SettingsSection* setup = addSection(QStringLiteral("Setup"));
    auto* runSetup = new QPushButton(QStringLiteral("Run Setup Again"));
    runSetup->setAccessibleName(runSetup->text());
    auto* line = setup->addLine();
    line->addWidget(runSetup);
    line->addStretch(1);
    setup->addCaption(
        QStringLiteral("Re-run the initial setup to configure hooks, notifications, and GitHub."));
    connect(runSetup, &QPushButton::clicked, this, &GeneralSettingsPane::runSetupAgain);
    finish();
}

void GeneralSettingsPane::buildProviderSection() {
    SettingsSection* section = addSection(QStringLiteral("Provider"));
    m_providers = new QComboBox;
    m_providers->addItem(QStringLiteral("Claude"), static_cast<int>(ProviderMode::claude));
    m_providers->addItem(QStringLiteral("Codex"), static_cast<int>(ProviderMode::codex));
    m_providers->addItem(QStringLiteral("Both"), static_cast<int>(ProviderMode::both));
    m_providers->setCurrentIndex(m_providers->findData(static_cast<int>(m_shownMode)));
    section->addRow(QStringLiteral("Enabled providers"), m_providers);
    section->addCaption(
        QStringLiteral("Choose which coding agents to monitor. Selecting “Both” shows a picker in "
                       "the sidebar to switch between them."));
    connect(m_providers, &QComboBox::currentIndexChanged, this, [this] {
        m_coordinator->settings()->setProviderMode(
            static_cast<ProviderMode>(m_providers->currentData().toInt()));
    });
    // Any change of the mode (here or elsewhere) brings the provider filter along.
    connect(m_coordinator->settings(), &AppSettings::providerModeChanged, this, [this] {
        const ProviderMode previous = m_shownMode;
        m_shownMode = m_coordinator->settings()->providerMode();
        {
            const QSignalBlocker blocker(m_providers);
            m_providers->setCurrentIndex(m_providers->findData(static_cast<int>(m_shownMode)));
        }
        handleProviderModeChange(*m_coordinator, previous, m_shownMode);
    });
}

void GeneralSettingsPane::buildToolsSection() {
    SettingsSection* section = addSection(QStringLiteral("Tools"));
    auto toolRow = [&](const QString& label, Tool tool, QLabel*& name, QPushButton*& reset) {
        auto* holder = new QWidget;
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        name = styledLabel(QString(), TextStyle::body, ColorName::secondary);
        auto* choose = new QPushButton(QStringLiteral("Choose…"));
        choose->setAccessibleName(QStringLiteral("Choose %1").arg(label.toLower()));
        reset = new QPushButton(QStringLiteral("Reset"));
        reset->setAccessibleName(QStringLiteral("Reset %1").arg(label.toLower()));
        line->addWidget(name);
        line->addWidget(choose);
        line->addWidget(reset);
        section->addRow(label, holder);
        connect(choose, &QPushButton::clicked, this, [this, tool] { chooseTool(tool); });
        connect(reset, &QPushButton::clicked, this, [this, tool] {
            if (tool == Tool::build) {
                m_coordinator->settings()->setBuildToolPath(
                    QString::fromLatin1(AppSettings::kDefaultBuildToolPath));
                m_coordinator->settings()->setBuildToolName(
                    QString::fromLatin1(AppSettings::kDefaultBuildToolName));
            } else {
                m_coordinator->settings()->setGitToolPath(
                    QString::fromLatin1(AppSettings::kDefaultGitToolPath));
                m_coordinator->settings()->setGitToolName(
                    QString::fromLatin1(AppSettings::kDefaultGitToolName));
            }
        });
    };
    toolRow(QStringLiteral("Build tool"), Tool::build, m_buildToolName, m_resetBuildTool);
    toolRow(QStringLiteral("Git client"), Tool::git, m_gitToolName, m_resetGitTool);
    for (auto signal : {&AppSettings::buildToolPathChanged, &AppSettings::buildToolNameChanged,
                        &AppSettings::gitToolPathChanged, &AppSettings::gitToolNameChanged})
        connect(m_coordinator->settings(), signal, this, &GeneralSettingsPane::updateTools);
    updateTools();

    m_runTool = new QComboBox;
    for (RunToolPreset preset : {RunToolPreset::xcode, RunToolPreset::flutter, RunToolPreset::web,
                                 RunToolPreset::reactNative, RunToolPreset::rust, RunToolPreset::go})
        m_runTool->addItem(ExternalLauncher::runPresetLabel(preset), static_cast<int>(preset));
    m_runTool->setCurrentIndex(
        m_runTool->findData(static_cast<int>(m_coordinator->settings()->runToolPreset())));
    section->addRow(QStringLiteral("Run tool"), m_runTool);
    section->addCaption(
        QStringLiteral("Choose which applications to open when using the toolbar buttons. The run "
                       "tool determines what happens when you press the play button (Ctrl+Shift+R)."));
    connect(m_runTool, &QComboBox::currentIndexChanged, this, [this] {
        m_coordinator->settings()->setRunToolPreset(
            static_cast<RunToolPreset>(m_runTool->currentData().toInt()));
    });
    connect(m_coordinator->settings(), &AppSettings::runToolPresetChanged, this, [this] {
        const QSignalBlocker blocker(m_runTool);
        m_runTool->setCurrentIndex(
            m_runTool->findData(static_cast<int>(m_coordinator->settings()->runToolPreset())));
    });
}

void GeneralSettingsPane::updateTools() {
    m_buildToolName->setText(m_coordinator->settings()->buildToolName());
    m_buildToolName->setToolTip(plainToolTip(m_coordinator->settings()->buildToolPath()));
    m_resetBuildTool->setVisible(m_coordinator->settings()->buildToolPath() !=
                                 QLatin1String(AppSettings::kDefaultBuildToolPath));
    m_gitToolName->setText(m_coordinator->settings()->gitToolName());
    m_gitToolName->setToolTip(plainToolTip(m_coordinator->settings()->gitToolPath()));
    m_resetGitTool->setVisible(m_coordinator->settings()->gitToolPath() !=
                               QLatin1String(AppSettings::kDefaultGitToolPath));
}

void GeneralSettingsPane::chooseTool(Tool tool) {
    auto* dialog = new QFileDialog(this, tool == Tool::build ? QStringLiteral("Choose a Build Tool")
                                                             : QStringLiteral("Choose a Git Client"));
    dialog->setObjectName(QStringLiteral("toolChooser"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QStringLiteral("Applications (*.desktop)"), QStringLiteral("Programs (*)")});
    dialog->setDirectory(applicationsFolder());
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
    connect(dialog, &QFileDialog::fileSelected, this, [this, tool](const QString& path) {
        if (!path.isEmpty())
            applyToolChoice(tool, path);
    });
    dialog->open();
}

void GeneralSettingsPane::applyToolChoice(Tool tool, const QString& path) {
    const ToolChoiceResult result = toolChoice(path);
    if (!result.choice) {
        showAlert(this,
                  AlertSpec{QStringLiteral("This File Cannot Be Used as a Tool"),
                            result.error,
                            {AlertButton{QStringLiteral("OK"), AlertButton::Role::cancel, {}, true, true}},
                            {}});
        return;
    }
    if (tool == Tool::build) {
        m_coordinator->settings()->setBuildToolPath(result.choice->path);
        m_coordinator->settings()->setBuildToolName(result.choice->name);
    } else {
        m_coordinator->settings()->setGitToolPath(result.choice->path);
        m_coordinator->settings()->setGitToolName(result.choice->name);
    }
}

void GeneralSettingsPane::buildFileAccessSection() {
    SettingsSection* section = addSection(QStringLiteral("File Access"));
    QWidget* value = nullptr;
    const ProviderMode mode = m_coordinator->settings()->providerMode();
    if (FileAccessChecker::canReadAgentFolders(mode)) {
        value = symbolLabel(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Accessible"),
                            ColorName::green);
    } else {
        value = new QWidget;
        auto* line = new QHBoxLayout(value);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                    QStringLiteral("Not accessible"), ColorName::orange));
        auto* open = new QPushButton(QStringLiteral("Open Folder"));
        open->setAccessibleName(open->text());
        line->addWidget(open);
        connect(open, &QPushButton::clicked, this, [mode] { FileAccessChecker::openFileAccessFolder(mode); });
    }
    value->setObjectName(QStringLiteral("sessionDataAccess"));
    section->addRow(QStringLiteral("Session data"), value);
    section->addCaption(QStringLiteral("Quorvel needs to read session files to monitor your coding agents."));
}

void GeneralSettingsPane::buildWorkflowSection() {
    SettingsSection* section = addSection(QStringLiteral("Workflow Dialogs"));
    const struct {
        const char* title;
        const char* key;
        const char* caption;
    } flags[] = {
        {"Skip commit message dialog", kCommitSkipKey,
         "Commit and push immediately with an auto-generated message."},
        {"Skip merge confirmation dialog", kMergeSkipKey,
         "Fetch and merge the default branch immediately without confirmation."},
        {"Skip pull request dialog", kCreatePRSkipKey,
         "Create a pull request immediately with an auto-generated title and description."},
    };
    for (const auto& flag : flags) {
        QCheckBox* box = toggle(QString::fromUtf8(flag.title));
        const QString key = QString::fromLatin1(flag.key);
        section->addWidget(box);
        section->addCaption(QString::fromUtf8(flag.caption));
        m_workflowFlags.append({box, key});
        connect(box, &QCheckBox::toggled, this,
                [this, key](bool on) { m_coordinator->preferences()->setValue(key, on); });
    }
    updateWorkflowFlags();
    // The git sheets write the same flags: show what is stored whenever it changes.
    connect(m_coordinator->preferences(), &Preferences::valueChanged, this, [this](const QString& key) {
        for (const auto& [box, flagKey] : m_workflowFlags)
            if (flagKey == key)
                updateWorkflowFlags();
    });
}

void GeneralSettingsPane::updateWorkflowFlags() {
    for (const auto& [box, key] : m_workflowFlags) {
        const QSignalBlocker blocker(box);
        box->setChecked(m_coordinator->preferences()->boolean(key, false));
    }
}

void GeneralSettingsPane::showEvent(QShowEvent* event) {
    SettingsForm::showEvent(event);
    if (event->spontaneous())
        return;
    m_analytics->send(AnalyticsSignal::settingsOpened);
    const QSignalBlocker blocker(m_launchAtLogin);
    m_launchAtLogin->setChecked(LoginItem::isEnabled());
}

void GeneralSettingsPane::setLaunchAtLogin(bool enabled) {
    if (!LoginItem::setEnabled(enabled, m_launchProgram))
        return;
    // The switch shows what is really in place; no second attempt follows.
    const QSignalBlocker blocker(m_launchAtLogin);
    m_launchAtLogin->setChecked(LoginItem::isEnabled());
}

void GeneralSettingsPane::runSetupAgain() {
    m_coordinator->preferences()->setValue(QLatin1String(kHasCompletedOnboardingKey), false);
    if (m_openWindow)
        m_openWindow(QLatin1String(kOnboardingWindowId));
}

} // namespace quorvel
