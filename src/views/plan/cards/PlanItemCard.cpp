#include "views/plan/cards/PlanItemCard.h"

#include "github/GitHubService.h"
#include "model/PlanDragItem.h"
#include "model/ProjectColorResolver.h"
#include "views/common/ColorDot.h"
#include "views/common/EmptyState.h"
#include "views/common/Fade.h"
#include "views/common/Palette.h"
#include "views/common/PulsingDot.h"
#include "views/common/RevealTransitions.h"
#include "views/common/StatusCircle.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/plan/PlanDrops.h"
#include "views/plan/PlanViewModel.h"
#include "views/plan/cards/InlineIssueEditor.h"
#include "views/plan/cards/IssueEditSession.h"
#include "views/plan/cards/PlanItemCardAccessible.h"
#include "views/plan/cards/PlanRowPainting.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

// A caption painted in one of the named colours (or a colour of its own).
class PlanCardCaption : public QWidget {
public:
    explicit PlanCardCaption(QWidget* parent)
        : QWidget(parent) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setText(const QString& text, ColorName color) {
        m_text = text;
        m_color = color;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(planrow::captionFont());
        return {metrics.horizontalAdvance(m_text) + 2, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(planrow::captionFont());
        painter.setPen(palette::color(m_color, palette()));
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_text;
    ColorName m_color = ColorName::secondary;
};

// ---- text area ----

PlanCardTextArea::PlanCardTextArea(QWidget* parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PlanCardTextArea::setContent(const QString& title, bool achieved, const planrow::Metadata& metadata) {
    const bool relayout = title != m_title;
    if (relayout)
        m_titleAdvance.reset();
    m_title = title;
    m_achieved = achieved;
    m_metadata = metadata;
    setAccessibleName(title);
    if (relayout)
        updateGeometry();
    update();
}

void PlanCardTextArea::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_titleAdvance.reset();
    QWidget::changeEvent(event);
}

int PlanCardTextArea::titleHeight(int width) const {
    if (!m_titleAdvance)
        m_titleAdvance = planrow::titleAdvance(m_title);
    return planrow::titleHeightForAdvance(*m_titleAdvance, width);
}

int PlanCardTextArea::heightForWidth(int width) const {
    return titleHeight(width) + 4 + planrow::metadataHeight();
}

QSize PlanCardTextArea::sizeHint() const {
    return {240, heightForWidth(width() > 0 ? width() : 240)};
}

void PlanCardTextArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int titleHeight = this->titleHeight(width());
    planrow::paintTitle(painter, QRect(0, 0, width(), titleHeight), m_title,
                        palette::color(m_achieved ? ColorName::secondary : ColorName::primary, palette()),
                        m_achieved);
    planrow::paintMetadata(painter, QRect(0, titleHeight + 4, width(), planrow::metadataHeight()), palette(),
                           m_metadata);
}

// ---- card ----

PlanItemCard::PlanItemCard(PlanViewServices services, PlanViewModel* planViewModel, QWidget* parent)
    : PlanItemCardBase(parent)
    , m_services(std::move(services))
    , m_planViewModel(planViewModel) {
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_Hover);
    installPlanItemCardAccessible();
    const auto repaint = [this](qreal) { update(); };
    m_selectedFade = new Fade(planrow::kSelectMs, QEasingCurve::OutCubic, repaint, this);
    m_newlyAddedFade = new Fade(planrow::kNewlyAddedMs, QEasingCurve::OutQuad, repaint, this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(planrow::kHorizontal, planrow::kCollapsedVertical, planrow::kHorizontal,
                              planrow::kCollapsedVertical);
    stack->setSpacing(0);
    m_top = new QHBoxLayout;
    m_top->setSpacing(planrow::kLeadingGap);
    m_circle = new StatusCircle(this);
    connect(m_circle, &StatusCircle::clicked, this, [this] {
        if (m_actions.onCircleAction)
            m_actions.onCircleAction();
    });
    m_top->addWidget(m_circle, 0, Qt::AlignVCenter);
    m_text = new PlanCardTextArea(this);
    m_top->addWidget(m_text, 1);
    m_titleField = inlineTitleField(this);
    m_titleField->installEventFilter(this);
    m_titleField->hide();
    connect(m_titleField, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_session)
            m_session->editTitle(text);
    });
    m_top->addWidget(m_titleField, 1);

    m_trailingBox = new QWidget(this);
    auto* trailing = new QHBoxLayout(m_trailingBox);
    trailing->setContentsMargins(8, 0, 0, 0);
    trailing->setSpacing(4);
    m_start =
        new QPushButton(symbols::icon(QStringLiteral("play.fill")), QStringLiteral("Start"), m_trailingBox);
    m_start->setAccessibleName(QStringLiteral("Start"));
    makeProminent(m_start);
    m_start->setFont(textstyle::font(TextStyle::caption, QFont::Medium));
    connect(m_start, &QPushButton::clicked, this, [this] {
        if (m_actions.onStart)
            m_actions.onStart();
    });
    trailing->addWidget(m_start);
    m_dot = new PulsingDot(palette::color(ColorName::blue), m_trailingBox);
    trailing->addWidget(m_dot);
    m_waitingDot = new ColorDot(ColorName::orange, m_trailingBox);
    trailing->addWidget(m_waitingDot);
    m_trailingLabel = new PlanCardCaption(m_trailingBox);
    trailing->addWidget(m_trailingLabel);
    m_top->addWidget(m_trailingBox, 0, Qt::AlignVCenter);
    stack->addLayout(m_top);

    m_editorRow = new QWidget(this);
    auto* editorLayout = new QHBoxLayout(m_editorRow);
    editorLayout->setContentsMargins(planrow::kLeadingSide, 0, 0, 0);
    m_editorRow->hide();
    stack->addWidget(m_editorRow);

    m_singleClick.setSingleShot(true);
    connect(&m_singleClick, &QTimer::timeout, this, &PlanItemCard::requestSelect);
    if (GitHubService* github = m_services.github) {
        connect(github, &GitHubService::issuesChanged, this, &PlanItemCard::refreshContent);
        connect(github, &GitHubService::closedIssuesChanged, this, &PlanItemCard::refreshContent);
    }
    if (m_services.watchRepos)
        m_services.watchRepos(this, [this] {
            m_repoColor = QColor();
            refreshContent();
        });
    m_services.watchLiveStatus(this, [this] {
        if (m_item.status == PlanItemStatus::inProgress)
            refreshTrailing();
    });
}

PlanItemCard::~PlanItemCard() {
    // A save still waiting for its pause goes out after the card has gone.
    if (m_session)
        m_session->release();
}

std::optional<GitHubIssue> PlanItemCard::currentIssue() const {
    if (!m_services.github)
        return std::nullopt;
    return cachedIssue(m_services.github->issues(), m_services.github->closedIssues(), m_item.repoFullName,
                       m_item.issueNumber);
}

void PlanItemCard::setItem(const PlanItem& item) {
    const bool titleChanged = item.issueTitle != m_item.issueTitle;
    if (!m_hasItem || item.repoFullName != m_item.repoFullName)
        m_repoColor = QColor();
    m_item = item;
    m_hasItem = true;
    m_circle->setStatus(item.status);
    setAccessibleName(item.issueTitle);
    if (titleChanged && m_session)
        m_session->setFallbackTitle(item.issueTitle);
    refreshContent();
    refreshTrailing();
}

void PlanItemCard::setState(const PlanCardState& state) {
    const bool animate = m_hasState && isVisible();
    m_hasState = true;
    m_state = state;
    m_circle->setLoading(state.isCircleLoading);
    if (state.isExpanded && !m_editor) {
        openEditor();
        if (animate)
            RevealEffect::reveal(m_editorRow, planrow::kExpandMs);
    } else if (!state.isExpanded && m_editor) {
        // The editor goes at once; a picture of it folds away in its place.
        CollapsingSnapshot* snapshot =
            animate ? CollapsingSnapshot::of(m_editorRow, planrow::kExpandMs, this) : nullptr;
        closeEditor();
        if (snapshot)
            static_cast<QVBoxLayout*>(layout())->insertWidget(1, snapshot);
    }
    for (auto [fade, on] :
         {std::pair{m_selectedFade, state.isSelected}, {m_newlyAddedFade, state.isNewlyAdded}}) {
        if (animate)
            fade->setOn(on);
        else
            fade->jumpTo(on);
    }
}

void PlanItemCard::requestSelect() {
    if (!m_state.isExpanded && m_actions.onSelect)
        m_actions.onSelect();
}

void PlanItemCard::requestToggleExpand() {
    if (m_actions.onToggleExpand)
        m_actions.onToggleExpand();
}

void PlanItemCard::setActions(const PlanCardActions& actions) {
    m_actions = actions;
    m_circle->setHasAction(bool(actions.onCircleAction));
    refreshTrailing();
}

void PlanItemCard::refreshContent() {
    if (!m_hasItem)
        return;
    if (!m_repoColor.isValid())
        m_repoColor = ProjectColorResolver::color(
            m_item.repoFullName, m_services.fetchRepos ? m_services.fetchRepos() : QList<MonitoredRepo>());
    const auto issue = currentIssue();
    m_milestone = issue && issue->milestone ? std::optional<QString>(issue->milestone->title) : std::nullopt;
    planrow::Metadata metadata;
    metadata.projectName = cardProjectDisplayName(m_item.repoFullName);
    metadata.projectColor = m_repoColor;
    metadata.number = m_item.issueNumber;
    for (const PlanItem::LabelSnapshot& label : m_item.issueLabels)
        metadata.labels.append(GitHubIssue::Label{label.id, label.name, label.color});
    metadata.milestone = m_milestone;
    m_text->setContent(m_item.issueTitle, m_item.status == PlanItemStatus::achieved, metadata);
    // The line under the title, in words, for screen readers.
    QStringList words{metadata.projectName, QLatin1Char('#') + QString::number(m_item.issueNumber)};
    for (const GitHubIssue::Label& label : std::as_const(metadata.labels))
        words << label.name;
    if (m_milestone)
        words << *m_milestone;
    setAccessibleDescription(words.join(QStringLiteral(" · ")));
}

void PlanItemCard::refreshTrailing() {
    if (!m_hasItem)
        return;
    const bool live = m_item.status == PlanItemStatus::inProgress;
    const LiveSessionStatus status =
        m_services.liveStatus(this, live ? m_item.linkedSessionIDs : QSet<QString>());
    m_trailing = cardTrailing(m_item, bool(m_actions.onStart), status);
    const bool collapsed = !m_state.isExpanded;
    m_start->setVisible(collapsed && m_trailing.kind == CardTrailing::Kind::start);
    const bool running = m_trailing.kind == CardTrailing::Kind::live &&
                         m_trailing.live.kind == LiveSessionStatus::Kind::running;
    const bool waiting = m_trailing.kind == CardTrailing::Kind::live &&
                         m_trailing.live.kind == LiveSessionStatus::Kind::waiting;
    // A running session pulses; one waiting for input shows a still orange dot.
    m_dot->setVisible(collapsed && running);
    m_waitingDot->setVisible(collapsed && waiting);
    const bool text =
        m_trailing.kind == CardTrailing::Kind::live || m_trailing.kind == CardTrailing::Kind::count;
    m_trailingLabel->setText(m_trailing.text, waiting ? ColorName::orange : ColorName::secondary);
    m_trailingLabel->setVisible(collapsed && text);
    m_trailingBox->setVisible(collapsed && m_trailing.kind != CardTrailing::Kind::nothing);
}

void PlanItemCard::openEditor() {
    auto* stack = static_cast<QVBoxLayout*>(layout());
    stack->setContentsMargins(planrow::kHorizontal, planrow::kExpandedVertical + planrow::kExpandedMargin,
                              planrow::kHorizontal, planrow::kExpandedVertical + planrow::kExpandedMargin);
    m_session = new IssueEditSession(m_services.github, m_item.repoFullName, m_item.issueNumber);
    m_session->setFallbackTitle(m_item.issueTitle);
    const QUuid id = m_item.id;
    QPointer<PlanViewModel> plan(m_planViewModel);
    // The stored title follows the field at every keystroke.
    connect(m_session, &IssueEditSession::titleEdited, this, [plan, id](const QString& title) {
        if (plan)
            plan->updateItemTitle(id, title);
    });
    connect(m_session, &IssueEditSession::workingCopyChanged, this, [this] {
        if (m_session && m_titleField->text() != m_session->title())
            m_titleField->setText(m_session->title());
    });
    m_titleField->setText(m_session->title());
    InlineIssueEditor::Options options;
    options.labelSnapshots = m_item.issueLabels;
    options.onCollapse = [this] { requestToggleExpand(); };
    m_editor = new InlineIssueEditor(m_session, m_services, options, m_editorRow);
    m_editorRow->layout()->addWidget(m_editor);
    // Tab goes from the title to the notes under it and on along the editor's buttons (the editor
    // is made after the card's fields, so by itself it would come last).
    m_editor->followInTabOrder(m_titleField);
    m_text->hide();
    m_titleField->show();
    m_editorRow->show();
    refreshTrailing();
    update();
}

void PlanItemCard::closeEditor() {
    auto* stack = static_cast<QVBoxLayout*>(layout());
    stack->setContentsMargins(planrow::kHorizontal, planrow::kCollapsedVertical, planrow::kHorizontal,
                              planrow::kCollapsedVertical);
    if (m_titleField->hasFocus() || (m_editor && m_editor->isAncestorOf(focusWidget())))
        setFocus(Qt::OtherFocusReason);
    // Later: the close may come from a key or click the editor is still handling.
    m_editor->hide();
    m_editor->deleteLater();
    m_editor = nullptr;
    if (m_session)
        m_session->release();
    m_session = nullptr;
    m_titleField->hide();
    m_editorRow->hide();
    m_text->show();
    refreshContent();
    refreshTrailing();
    update();
}

void PlanItemCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int margin = m_state.isExpanded ? planrow::kExpandedMargin : 0;
    planrow::paintBackground(painter, rect().adjusted(0, margin, 0, -margin), palette(), m_state.isExpanded,
                             m_selectedFade->value(), m_newlyAddedFade->value());
}

void PlanItemCard::mousePressEvent(QMouseEvent* event) {
    m_pressPos = event->position().toPoint();
    m_pressOnText = !m_state.isExpanded && m_text->geometry().contains(m_pressPos);
    event->accept();
}

void PlanItemCard::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressOnText && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressOnText = false;
        m_singleClick.stop();
        if (!startDrag())
            return; // the card went with its item while the drag ran
    }
}

void PlanItemCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_state.isExpanded)
        return;
    // A click selects once no second click follows: a double click only opens the card.
    m_singleClick.start(QApplication::doubleClickInterval());
}

void PlanItemCard::mouseDoubleClickEvent(QMouseEvent* event) {
    m_singleClick.stop();
    if (event->button() == Qt::LeftButton && !m_state.isExpanded)
        requestToggleExpand();
}

bool PlanItemCard::startDrag() {
    return runPlanDrag(this, PlanDragItem::forPlanItem(m_item).toMimeData().release(), m_text->grab(),
                       m_pressPos - m_text->pos(), Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

QMenu* PlanItemCard::makeContextMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    CardActionPresence presence;
    presence.start = bool(m_actions.onStart);
    presence.remove = bool(m_actions.onRemove);
    presence.switchToSession = bool(m_actions.onSwitchToSession);
    presence.circleAction = bool(m_actions.onCircleAction);
    presence.closeIssue = bool(m_actions.onCloseIssue);
    presence.reopenIssue = bool(m_actions.onReopenIssue);
    // Actions copy what they need: the card may be gone by the time one is chosen.
    const PlanCardActions actions = m_actions;
    const PlanItem item = m_item;
    const PlanViewServices services = m_services;
    const std::optional<GitHubIssue> issue = currentIssue();
    for (const CardMenuEntry& entry : cardMenuEntries(m_item.status, presence)) {
        if (entry.title.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        std::function<void()> run;
        using A = CardMenuEntry::Action;
        switch (entry.action) {
        case A::start:
            run = actions.onStart;
            break;
        case A::closeIssue:
            run = actions.onCloseIssue;
            break;
        case A::remove:
            run = actions.onRemove;
            break;
        case A::switchToSession:
            run = actions.onSwitchToSession;
            break;
        case A::reopenIssue:
            run = actions.onReopenIssue;
            break;
        case A::openInGitHub:
            run = [services, item] { services.openIssue(item.repoFullName, item.issueNumber); };
            break;
        case A::copyLink:
            run = [services, item] {
                services.copyWithToast(services.issueAddress(item.repoFullName, item.issueNumber));
            };
            break;
        case A::copyDescription:
            run = [services, issue] {
                if (const auto text = copyableDescription(issue))
                    services.copyWithToast(*text);
            };
            break;
        case A::none:
            break;
        }
        QAction* action = menu->addAction(symbols::icon(entry.symbol), entry.title);
        connect(action, &QAction::triggered, menu, [run] {
            if (run)
                run();
        });
    }
    return menu;
}

void PlanItemCard::openInGitHub() {
    m_services.openIssue(m_item.repoFullName, m_item.issueNumber);
}

void PlanItemCard::copyIssueLink() {
    m_services.copyWithToast(m_services.issueAddress(m_item.repoFullName, m_item.issueNumber));
}

void PlanItemCard::copyDescription() {
    if (const auto text = copyableDescription(currentIssue()))
        m_services.copyWithToast(*text);
}

void PlanItemCard::showContextMenuFromKeyboard() {
    makeContextMenu()->popup(mapToGlobal(rect().center()));
}

void PlanItemCard::contextMenuEvent(QContextMenuEvent* event) {
    makeContextMenu()->popup(event->globalPos());
    event->accept();
}

void PlanItemCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_state.isExpanded) {
        requestToggleExpand();
        event->accept();
        return;
    }
    PlanItemCardBase::keyPressEvent(event);
}

bool PlanItemCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_titleField && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The first Escape leaves the field; the next one closes the card.
        m_titleField->clearFocus();
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return PlanItemCardBase::eventFilter(watched, event);
}

PlanItemCardBase* makePlanItemCard(const PlanCardContext& context, QWidget* parent) {
    return new PlanItemCard(context.services, context.planViewModel, parent);
}

} // namespace quorvel
