#include "views/git/GitToolbar.h"

#include "app/MenuBarViewModel.h"
#include "views/common/Alert.h"
#include "views/common/Divider.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/git/BranchPicker.h"
#include "views/git/DiffBadges.h"
#include "views/git/GitActionsState.h"
#include "views/git/GitToolbarLogic.h"
#include "views/git/GitWorkflowActions.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr int kIconSize = 16;

// Related buttons drawn as one control: a faint rounded ground behind them.
class ControlGroup : public QWidget {
public:
    ControlGroup(const QString& name, QWidget* parent)
        : QWidget(parent) {
        setObjectName(name);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        painter.fillPath(ground, palette::withOpacity(palette::color(ColorName::primary, palette()), 0.06));
    }
};

struct ButtonSymbol {
    QToolButton* button;
    const char* symbol;
};

} // namespace

// ---- count badge button ----

CountBadgeButton::CountBadgeButton(QWidget* parent)
    : QToolButton(parent) {}

void CountBadgeButton::setCount(qint64 count) {
    if (count == m_count)
        return;
    m_count = count;
    update();
}

void CountBadgeButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    if (m_count <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPixelSize(9);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const QString digits = QString::number(m_count);
    const int width = std::max(metrics.horizontalAdvance(digits) + 8, metrics.height() + 2);
    const int height = metrics.height() + 2;
    // Over the symbol's top-trailing corner, shifted out and up.
    const QPoint corner(width / 2 + (this->width() + kIconSize) / 2, (this->height() - kIconSize) / 2);
    QRect badge(0, 0, width, height);
    badge.moveCenter(QPoint(std::min(corner.x() - width / 2 + 2, this->width() - width / 2 - 1),
                            std::max(corner.y() - 2, height / 2)));
    QPainterPath capsule;
    capsule.addRoundedRect(badge, height / 2.0, height / 2.0);
    painter.fillPath(capsule, palette::prominentFill(palette()));
    painter.setFont(font);
    painter.setPen(palette::prominentText(palette()));
    painter.drawText(badge, Qt::AlignCenter, digits);
}

// ---- the toolbar items ----

GitToolbar::GitToolbar(MenuBarViewModel* coordinator, GitActionsState* state, QWidget* parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_state(state) {
    setObjectName(QStringLiteral("gitToolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* basic = new ControlGroup(QStringLiteral("gitBasicActions"), this);
    m_fetch = addButton(basic, QStringLiteral("Fetch"), QStringLiteral("arrow.triangle.2.circlepath"),
                        QStringLiteral("Fetch from remote"));
    m_pull = new CountBadgeButton(basic);
    m_push = new CountBadgeButton(basic);
    for (auto [button, title] : {std::pair{m_pull, "Pull"}, std::pair{m_push, "Push"}}) {
        button->setText(QLatin1String(title));
        button->setAccessibleName(QLatin1String(title));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setMinimumWidth(34);
        basic->layout()->addWidget(button);
    }
    layout->addWidget(basic);

    auto* workflow = new ControlGroup(QStringLiteral("gitWorkflowActions"), this);
    m_commit = addButton(workflow, QStringLiteral("Commit & Push"),
                         QStringLiteral("square.and.arrow.up.badge.checkmark.fill"),
                         QStringLiteral("Commit all changes & push"));
    m_merge = addButton(workflow, QStringLiteral("Merge Main"), QStringLiteral("arrow.triangle.merge"),
                        QStringLiteral("Fetch & merge default branch into current branch"));
    m_createPR = addButton(workflow, QStringLiteral("Create PR"), QStringLiteral("paperplane.fill"),
                           QStringLiteral("Create a pull request for the current branch"));
    layout->addWidget(workflow);

    m_uncommitted = new DiffBadge(DiffBadge::Kind::uncommitted, this);
    m_committed = new DiffBadge(DiffBadge::Kind::committed, this);
    layout->addWidget(m_uncommitted);
    layout->addWidget(m_committed);
    m_uncommitted->hide();
    m_committed->hide();

    m_picker = new BranchPicker(coordinator, this);
    m_picker->hide();
    layout->addWidget(m_picker);
    // The picker's height is kept while it is hidden: choosing the first session must not push
    // the window's content down.
    setMinimumHeight(m_picker->sizeHint().height());

    auto* tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("externalTools"));
    auto* toolsLayout = new QHBoxLayout(tools);
    toolsLayout->setContentsMargins(0, 0, 0, 0);
    toolsLayout->setSpacing(0);
    m_gitTool = addButton(tools, QString(), QStringLiteral("tuningfork"), QString());
    auto* divider = new Divider(Qt::Vertical, tools);
    divider->setFixedHeight(16);
    toolsLayout->addWidget(divider);
    m_buildTool = addButton(tools, QString(), QStringLiteral("hammer"), QString());
    layout->addWidget(tools);

    // The buttons act on what was selected when they were pressed.
    connect(m_fetch, &QToolButton::clicked, this, [this] {
        if (m_inputs.project)
            m_state->fetch(gittoolbar::workingDirectory(m_inputs.project, m_inputs.session));
    });
    connect(m_pull, &QToolButton::clicked, this, [this] {
        if (m_inputs.project)
            m_state->pull(gittoolbar::workingDirectory(m_inputs.project, m_inputs.session));
    });
    connect(m_push, &QToolButton::clicked, this, [this] {
        if (m_inputs.project)
            m_state->push(gittoolbar::workingDirectory(m_inputs.project, m_inputs.session));
    });
    connect(m_commit, &QToolButton::clicked, this, [this] {
        if (m_inputs.project && m_inputs.session)
            gitworkflow::commitAndPush(m_coordinator, m_state, GitTarget{m_inputs.project, m_inputs.session});
    });
    connect(m_merge, &QToolButton::clicked, this, [this] {
        if (m_inputs.project)
            gitworkflow::mergeMain(m_coordinator, m_state, GitTarget{m_inputs.project, m_inputs.session});
    });
    connect(m_createPR, &QToolButton::clicked, this, [this] {
        if (m_inputs.project && !m_inputs.hasExistingPullRequest)
            gitworkflow::createPR(m_coordinator, m_state, GitTarget{m_inputs.project, m_inputs.session});
    });
    connect(m_gitTool, &QToolButton::clicked, this, [this] {
        if (!m_inputs.project)
            return;
        m_awaitingToolLaunch = true;
        m_coordinator->launcher()->openInGitTool(m_inputs.project->path);
        m_awaitingToolLaunch = false;
    });
    connect(m_buildTool, &QToolButton::clicked, this, [this] {
        if (!m_inputs.project)
            return;
        m_awaitingToolLaunch = true;
        m_coordinator->launcher()->openProjectInBuildTool(m_inputs.project->path);
        m_awaitingToolLaunch = false;
    });

    connect(state, &GitActionsState::isPerformingActionChanged, this, &GitToolbar::updateEnabled);
    connect(coordinator->settings(), &AppSettings::gitToolNameChanged, this, &GitToolbar::updateToolTitles);
    connect(coordinator->settings(), &AppSettings::buildToolNameChanged, this, &GitToolbar::updateToolTitles);
    connect(coordinator->launcher(), &ExternalLauncher::toolLaunchErrorChanged, this,
            &GitToolbar::takeToolLaunchError);
    updateIcons();
    updateToolTitles();
    apply(Inputs{});
}

QToolButton* GitToolbar::addButton(QWidget* group, const QString& title, const QString& symbol,
                                   const QString& help) {
    auto* button = new QToolButton(group);
    button->setText(menuText(title));
    button->setAccessibleName(title);
    button->setToolTip(plainToolTip(help));
    button->setProperty("symbol", symbol);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setMinimumWidth(30);
    group->layout()->addWidget(button);
    return button;
}

void GitToolbar::updateIcons() {
    // The symbols follow the palette's text colour, so they read in light and dark alike.
    const QColor ink = palette::color(ColorName::primary, palette());
    for (QToolButton* button : {m_fetch, m_commit, m_merge, m_createPR, m_gitTool, m_buildTool})
        button->setIcon(symbols::tintedIcon(button->property("symbol").toString(), ink));
    m_pull->setIcon(symbols::tintedIcon(QStringLiteral("arrow.turn.left.down"), ink));
    m_push->setIcon(symbols::tintedIcon(QStringLiteral("arrow.turn.right.up"), ink));
}

void GitToolbar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
}

void GitToolbar::updateToolTitles() {
    const QString git = QStringLiteral("Open in ") + m_coordinator->settings()->gitToolName();
    const QString build = QStringLiteral("Open in ") + m_coordinator->settings()->buildToolName();
    m_gitTool->setText(menuText(git));
    m_gitTool->setAccessibleName(git);
    m_gitTool->setToolTip(plainToolTip(git));
    m_buildTool->setText(menuText(build));
    m_buildTool->setAccessibleName(build);
    m_buildTool->setToolTip(plainToolTip(build));
}

void GitToolbar::apply(const Inputs& inputs) {
    const bool hadProject = m_inputs.project.has_value();
    const bool hadUncommitted = m_uncommitted->isVisibleTo(this);
    const bool hadCommitted = m_committed->isVisibleTo(this);
    const QSize pickerHint = m_picker->sizeHint();
    const QString uncommittedLabel = m_uncommitted->labelText();
    const QString committedLabel = m_committed->labelText();
    m_inputs = inputs;
    m_pull->setCount(inputs.aheadBehind ? inputs.aheadBehind->behind : 0);
    m_push->setCount(inputs.aheadBehind ? inputs.aheadBehind->ahead : 0);
    m_pull->setToolTip(gittoolbar::pullHelpText(inputs.aheadBehind));
    m_push->setToolTip(gittoolbar::pushHelpText(inputs.aheadBehind));
    m_pull->setAccessibleDescription(m_pull->toolTip());
    m_push->setAccessibleDescription(m_push->toolTip());

    const bool uncommitted = inputs.diffSummary && !inputs.diffSummary->uncommittedFiles.isEmpty();
    const bool committed = inputs.diffSummary && !inputs.diffSummary->files.isEmpty();
    if (uncommitted)
        m_uncommitted->setSummary(*inputs.diffSummary);
    if (committed)
        m_committed->setSummary(*inputs.diffSummary);
    // A badge that goes takes its popover with it.
    for (auto [badge, shown] : {std::pair{m_uncommitted, uncommitted}, std::pair{m_committed, committed}}) {
        if (!shown && badge->popover())
            badge->popover()->close();
        badge->setVisible(shown);
    }

    if (inputs.project) {
        m_picker->setInputs(BranchPicker::Inputs{*inputs.project, inputs.workspaceLabel, inputs.currentBranch,
                                                 inputs.workingCopyPath});
    } else if (m_picker->popover()) {
        m_picker->popover()->close();
    }
    m_picker->setVisible(inputs.project.has_value());
    updateEnabled();
    // The toolbar sizes its items by their hints: tell it when ours changed (the picker's names,
    // a badge coming or going), or it keeps the old width and squeezes them.
    const bool resized = hadProject != inputs.project.has_value() || hadUncommitted != uncommitted ||
                         hadCommitted != committed || pickerHint != m_picker->sizeHint() ||
                         uncommittedLabel != m_uncommitted->labelText() ||
                         committedLabel != m_committed->labelText();
    if (!resized)
        return;
    layout()->activate();
    updateGeometry();
    if (QWidget* slot = parentWidget()) {
        if (slot->layout())
            slot->layout()->activate();
        slot->updateGeometry();
    }
}

void GitToolbar::updateEnabled() {
    const bool groups = m_inputs.project.has_value() && !m_state->isPerformingAction();
    for (QToolButton* button :
         {m_fetch, static_cast<QToolButton*>(m_pull), static_cast<QToolButton*>(m_push)})
        button->setEnabled(groups);
    m_commit->setEnabled(groups && m_inputs.session.has_value());
    m_merge->setEnabled(groups);
    m_createPR->setEnabled(groups && !m_inputs.hasExistingPullRequest);
    m_gitTool->setEnabled(m_inputs.project.has_value());
    m_buildTool->setEnabled(m_inputs.project.has_value());
}

void GitToolbar::takeToolLaunchError() {
    const std::optional<QString> error = m_coordinator->launcher()->toolLaunchError();
    // Only a launch this toolbar asked for: another window (the tray's card) shows its own.
    if (!error || !m_awaitingToolLaunch)
        return;
    m_coordinator->launcher()->setToolLaunchError(std::nullopt);
    AlertSpec spec;
    spec.title = QStringLiteral("Error");
    spec.message = *error;
    spec.buttons = {AlertButton{QStringLiteral("OK"), AlertButton::Role::cancel, {}}};
    showAlert(window(), spec);
}

} // namespace quorvel
