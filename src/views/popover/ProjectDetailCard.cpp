#include "views/popover/ProjectDetailCard.h"
#include "model/DisplayText.h"
#include "views/common/PlainText.h"

#include "app/MenuBarViewModel.h"
#include "views/common/PRStatusLabel.h"
#include "views/common/Palette.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/common/WorkspaceTabsView.h"
#include "views/popover/CircleButton.h"
#include "views/popover/PopoverLogic.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr int kToolButton = 28;

// What a pull-request row shows; rows are rebuilt only when one of these changes.
bool sameRows(const QList<GitHubPR>& a, const QList<GitHubPR>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const GitHubPR& x, const GitHubPR& y) {
        return x.id == y.id && x.number == y.number && x.title == y.title && x.status() == y.status() &&
               x.htmlUrl == y.htmlUrl;
    });
}

} // namespace

PullRequestRow::PullRequestRow(const GitHubPR& pull, QWidget* parent)
    : QAbstractButton(parent)
    , m_pull(pull)
    , m_status(new PRStatusLabel(popover::pullRequestLabel(pull), pull.status(), this))
    , m_title(new QLabel(this)) {
    setToolTip(QStringLiteral("Open pull request on GitHub"));
    setAccessibleName(popover::pullRequestLabel(pull) + QLatin1Char(' ') + pull.title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(textstyle::font(TextStyle::caption));
    m_title->setText(pull.title);
    m_title->setMinimumWidth(0);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_status->setFont(textstyle::font(TextStyle::caption));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    layout->addWidget(m_status);
    layout->addWidget(m_title, 1);
    for (QWidget* child : {static_cast<QWidget*>(m_status), static_cast<QWidget*>(m_title)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize PullRequestRow::sizeHint() const {
    return layout()->sizeHint();
}

void PullRequestRow::paintEvent(QPaintEvent*) {
    if (!underMouse() && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(shape, palette::withOpacity(palette::color(ColorName::primary, palette()), 0.05));
}

void PullRequestRow::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The layout has placed the title: cut it to its width.
    m_title->setText(m_title->fontMetrics().elidedText(isolatedLine(m_pull.title), Qt::ElideRight,
                                                       std::max(0, m_title->width())));
}

ProjectDetailCard::ProjectDetailCard(MenuBarViewModel* coordinator, QWidget* parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_header(new QWidget(this))
    , m_branchIcon(new QLabel(m_header))
    , m_branch(new QLabel(m_header))
    , m_gitTool(new CircleButton(QStringLiteral("tuningfork"), QString(), QString(), kToolButton, m_header))
    , m_buildTool(
          new CircleButton(QStringLiteral("hammer.fill"), QString(), QString(), kToolButton, m_header))
    , m_tabs(new WorkspaceTabsView(this))
    , m_error(new QLabel(this))
    , m_pullsBox(new QWidget(this))
    , m_pullsLayout(new QVBoxLayout(m_pullsBox)) {
    setObjectName(QStringLiteral("project-detail-card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 2, 12, 8);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    m_branch->setTextFormat(Qt::PlainText);
    m_branch->setObjectName(QStringLiteral("project-branch"));
    m_branch->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_branchIcon);
    header->addWidget(m_branch, 1);
    // Takes the room while no branch is shown, so the buttons stay at the trailing edge.
    header->addStretch(0);
    header->addWidget(m_gitTool);
    header->addWidget(m_buildTool);
    // The header keeps its height when the buttons are hidden.
    m_header->setMinimumHeight(kToolButton);
    m_header->installEventFilter(this);
    m_header->setAttribute(Qt::WA_Hover);
    layout->addWidget(m_header);

    layout->addWidget(m_tabs);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setObjectName(QStringLiteral("project-tool-error"));
    m_error->setFont(textstyle::font(TextStyle::caption));
    layout->addWidget(m_error);
    m_pullsLayout->setContentsMargins(0, 0, 0, 0);
    m_pullsLayout->setSpacing(4);
    layout->addWidget(m_pullsBox);

    connect(m_gitTool, &QAbstractButton::clicked, this,
            [this] { m_coordinator->launcher()->openInGitTool(m_project.path); });
    connect(m_buildTool, &QAbstractButton::clicked, this,
            [this] { m_coordinator->launcher()->openProjectInBuildTool(m_project.path); });
    connect(m_tabs, &WorkspaceTabsView::selectedWorkspaceIDChanged, this, [this](const QString& id) {
        m_selectedWorkspaceID = id;
        m_coordinator->setSelectedMenuBarWorkspaceID(id);
        refresh();
    });
    for (auto signal : {&RepositoryLinker::projectLinksChanged, &RepositoryLinker::allPRsByRepoChanged,
                        &RepositoryLinker::resolvedRepoNamesChanged})
        connect(m_coordinator->linker(), signal, this, &ProjectDetailCard::refresh);
    for (auto signal : {&AppSettings::gitToolNameChanged, &AppSettings::buildToolNameChanged,
                        &AppSettings::showExperimentalWorktreesChanged})
        connect(m_coordinator->settings(), signal, this, &ProjectDetailCard::refresh);
    connect(m_coordinator->launcher(), &ExternalLauncher::toolLaunchErrorChanged, this,
            &ProjectDetailCard::takeToolLaunchError);
    m_error->hide();
    setHovering(false);
}

void ProjectDetailCard::setProject(const Project& project) {
    if (project.id != m_project.id) {
        m_selectedWorkspaceID = QStringLiteral("main");
        clearError();
    }
    m_project = project;
    m_tabs->setSelectedWorkspaceID(m_selectedWorkspaceID);
    refresh();
}

std::optional<QString> ProjectDetailCard::shownBranch() const {
    return m_branch->isHidden() ? std::nullopt : std::optional(m_branch->text());
}

void ProjectDetailCard::refresh() {
    const auto link = m_coordinator->linker()->projectLinks().constFind(m_project.path);
    const std::optional<QString> branch = popover::cardBranch(
        m_project, m_coordinator->settings()->showExperimentalWorktrees(), m_selectedWorkspaceID,
        link == m_coordinator->linker()->projectLinks().constEnd() ? std::nullopt
                                                                   : std::optional<ProjectLink>(*link));
    m_branch->setText(isolatedLine(branch.value_or(QString())));
    m_branch->setToolTip(plainToolTip(branch.value_or(QString())));
    m_branch->setVisible(branch.has_value());
    m_branchIcon->setVisible(branch.has_value());
    m_branchIcon->setPixmap(symbols::tintedPixmap(QStringLiteral("arrow.trianglehead.branch"), QSize(14, 14),
                                                  palette::color(ColorName::secondary, palette()),
                                                  devicePixelRatioF()));

    const QString git = m_coordinator->settings()->gitToolName();
    const QString build = m_coordinator->settings()->buildToolName();
    m_gitTool->setAccessibleName(git);
    m_gitTool->setToolTip(plainToolTip(QStringLiteral("Open in ") + git));
    m_buildTool->setAccessibleName(build);
    m_buildTool->setToolTip(plainToolTip(QStringLiteral("Open in ") + build));

    const bool tabs =
        m_coordinator->settings()->showExperimentalWorktrees() && m_project.workspaces.size() >= 2;
    if (tabs)
        m_tabs->setWorkspaces(m_project.workspaces);
    m_tabs->setVisible(tabs);
    updatePullRequests();
}

void ProjectDetailCard::updatePullRequests() {
    const QList<GitHubPR> pulls = m_coordinator->linker()->openPRs(m_project.path);
    m_pullsBox->setVisible(!pulls.isEmpty());
    if (sameRows(pulls, m_shownPulls))
        return;
    m_shownPulls = pulls;
    qDeleteAll(m_pullRows);
    m_pullRows.clear();
    for (const GitHubPR& pull : pulls) {
        auto* row = new PullRequestRow(pull, m_pullsBox);
        connect(row, &QAbstractButton::clicked, this,
                [this, url = pull.htmlUrl] { m_coordinator->launcher()->openURLString(url); });
        m_pullsLayout->addWidget(row);
        m_pullRows.append(row);
    }
}

void ProjectDetailCard::setHovering(bool hovering) {
    m_hovering = hovering;
    m_gitTool->setVisible(hovering);
    m_buildTool->setVisible(hovering);
}

void ProjectDetailCard::takeToolLaunchError() {
    const std::optional<QString> error = m_coordinator->launcher()->toolLaunchError();
    if (!error || !isVisible())
        return;
    m_error->setText(*error);
    QPalette colors = m_error->palette();
    colors.setColor(QPalette::WindowText, palette::color(ColorName::red, palette()));
    m_error->setPalette(colors);
    m_error->show();
    m_coordinator->launcher()->setToolLaunchError(std::nullopt);
}

void ProjectDetailCard::clearError() {
    m_error->clear();
    m_error->hide();
}

void ProjectDetailCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

bool ProjectDetailCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter)
            setHovering(true);
        else if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave)
            setHovering(false);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
