#include "views/plan/PlanView.h"

#include "views/common/Divider.h"
#include "views/plan/PlanAchievedSection.h"
#include "views/plan/PlanActiveSection.h"
#include "views/plan/PlanCardList.h"
#include "views/plan/PlanHeaderView.h"
#include "views/plan/PlanSummaryStrip.h"
#include "views/plan/PlanViewModel.h"
#include "views/plan/backlog/BacklogExpandedRow.h"
#include "views/plan/backlog/PlanBacklogSection.h"
#include "views/plan/cards/InlineIssueEditor.h"
#include "views/plan/cards/IssueEditSession.h"
#include "views/plan/cards/PlanItemCard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The column's content: a click that no card took lands here.
class PlanColumn : public QWidget {
public:
    PlanColumn(PlanViewModel* plan, QWidget* focusTarget, QWidget* parent)
        : QWidget(parent)
        , m_plan(plan)
        , m_focusTarget(focusTarget) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        m_plan->handleBackgroundTap();
        m_focusTarget->setFocus(Qt::MouseFocusReason);
        event->accept();
    }

private:
    PlanViewModel* m_plan;
    QWidget* m_focusTarget;
};

} // namespace

PlanView::PlanView(PlanScreenInputs inputs, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("planView"));
    setAccessibleName(QStringLiteral("Plan"));
    setFocusPolicy(Qt::StrongFocus);
    PlanViewModel* plan = m_inputs.planViewModel;

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("planScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto* column = new PlanColumn(plan, this, m_scroll);
    column->setObjectName(QStringLiteral("planColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(20);
    m_header = new PlanHeaderView([plan] { return plan->now(); }, column);
    m_summary = new PlanSummaryStrip(plan, column);
    m_active = new PlanActiveSection(m_inputs, column);
    m_achieved = new PlanAchievedSection(m_inputs, column);
    m_backlog = new PlanBacklogSection(m_inputs.services, column);
    bindBacklog();
    layout->addWidget(m_header);
    layout->addWidget(m_summary);
    layout->addWidget(m_active);
    layout->addWidget(m_achieved);
    layout->addWidget(m_backlog);
    layout->addStretch(1);
    m_scroll->setWidget(column);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_scroll, 1);
    m_divider = new Divider(this);
    // Standing: one pixel wide, the full height.
    m_divider->setMinimumHeight(0);
    m_divider->setMaximumHeight(QWIDGETSIZE_MAX);
    m_divider->setFixedWidth(1);
    m_divider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    row->addWidget(m_divider);
    m_divider->hide();

    connect(plan, &PlanViewModel::lastCheckedDateKeyChanged, m_header, &PlanHeaderView::refresh);
    // A click that selects a row gives the plan the keys (arrows, Return, Backspace) when they
    // were elsewhere ("Filter issues", the sidebar); a field of an open editor keeps them.
    connect(plan, &PlanViewModel::selectionChanged, this, [this] {
        QWidget* focus = QApplication::focusWidget();
        if (isVisible() && focus != this && !isAncestorOf(focus))
            setFocus(Qt::OtherFocusReason);
    });
    // The arrows can walk the selection past the column's edge.
    connect(plan, &PlanViewModel::selectionChanged, this, &PlanView::scheduleRevealSelection);
    // A control of the column taking the focus (a click on a card, a pill or a button, an editor's
    // field left or closing) hands the keys on to the plan, so the arrows walk the selection rather
    // than scroll the column or move the focus; the fields and buttons of an open editor keep them.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_scroll->isAncestorOf(now) && !focusIsInEditor())
            setFocus(Qt::OtherFocusReason);
    });
}

// The backlog takes the plan's state through its setters and asks for changes through its
// signals.
void PlanView::bindBacklog() {
    PlanViewModel* plan = m_inputs.planViewModel;
    PlanBacklogSection* backlog = m_backlog;
    auto today = [plan, backlog] { backlog->setTodayItems(plan->todayItems()); };
    auto query = [plan, backlog] { backlog->setFilterQuery(plan->filterQuery()); };
    auto selection = [plan, backlog] {
        backlog->setSelectedIssueID(
            plan->selectedSection() == PlanSection::backlog ? plan->selectedBacklogIssueID() : std::nullopt);
    };
    auto expanded = [plan, backlog] { backlog->setExpandedIssueID(plan->expandedBacklogIssueID()); };
    today();
    query();
    selection();
    expanded();
    connect(plan, &PlanViewModel::plansChanged, backlog, today);
    connect(plan, &PlanViewModel::filterQueryChanged, backlog, query);
    connect(plan, &PlanViewModel::selectionChanged, backlog, selection);
    connect(plan, &PlanViewModel::expandedChanged, backlog, expanded);
    connect(plan, &PlanViewModel::backlogAddSelectedIssueIDChanged, backlog, [plan, backlog] {
        const auto requested = plan->backlogAddSelectedIssueID();
        if (!requested)
            return;
        plan->setBacklogAddSelectedIssueID(std::nullopt);
        backlog->addSelectedIssue(*requested);
    });
    connect(backlog, &PlanBacklogSection::backlogIssueIDsChanged, plan, &PlanViewModel::setBacklogIssueIDs);
    connect(backlog, &PlanBacklogSection::selectRequested, this, [this, plan](qint64 issueID) {
        plan->selectBacklogIssue(issueID);
        if (!focusIsInTextField())
            setFocus(Qt::MouseFocusReason);
    });
    connect(backlog, &PlanBacklogSection::toggleExpandRequested, plan, [plan](qint64 issueID) {
        plan->setExpandedItemID(std::nullopt);
        plan->setExpandedBacklogIssueID(
            plan->expandedBacklogIssueID() == issueID ? std::nullopt : std::optional<qint64>(issueID));
    });
    connect(backlog, &PlanBacklogSection::addIssueRequested, plan, &PlanViewModel::addIssue);
    connect(backlog, &PlanBacklogSection::todayItemsChangeRequested, plan, &PlanViewModel::setTodayItems);
}

void PlanView::setCalendarPane(QWidget* pane) {
    if (m_calendarPane)
        m_calendarPane->deleteLater();
    m_calendarPane = pane;
    if (pane) {
        pane->setParent(this);
        pane->setFixedWidth(280);
        layout()->addWidget(pane);
    }
    updateCalendarPane();
}

void PlanView::setShowCalendarPane(bool show) {
    m_showCalendarPane = show;
    updateCalendarPane();
}

void PlanView::updateCalendarPane() {
    const bool shown = m_showCalendarPane && m_calendarPane;
    m_divider->setVisible(shown);
    if (m_calendarPane)
        m_calendarPane->setVisible(shown);
}

void PlanView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_inputs.planViewModel->checkForNewDay({});
    m_header->refresh();
    emit shownChanged(true);
}

void PlanView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit shownChanged(false);
}

namespace {

bool isTextField(const QWidget* widget) {
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// A text field, or a control of an open card's or backlog row's editor.
bool isEditorControl(const QWidget* widget, const QWidget* plan) {
    if (isTextField(widget))
        return true;
    for (; widget && widget != plan; widget = widget->parentWidget())
        if (qobject_cast<const InlineIssueEditor*>(widget) || qobject_cast<const BacklogExpandedRow*>(widget))
            return true;
    return false;
}

} // namespace

bool PlanView::focusIsInTextField() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && isTextField(focus);
}

bool PlanView::focusIsInEditor() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && isEditorControl(focus, this);
}

PlanItemCardBase* PlanView::cardFor(const QUuid& id) const {
    if (PlanItemCardBase* card = m_active->cardList()->card(id))
        return card;
    return m_achieved->cardList()->card(id);
}

void PlanView::scheduleRevealSelection() {
    if (m_revealScheduled)
        return;
    m_revealScheduled = true;
    QMetaObject::invokeMethod(this, &PlanView::revealSelection, Qt::QueuedConnection);
}

void PlanView::revealSelection() {
    m_revealScheduled = false;
    if (!isVisible())
        return;
    PlanViewModel* plan = m_inputs.planViewModel;
    QWidget* column = m_scroll->widget();
    std::optional<QRect> target;
    if (plan->selectedSection() == PlanSection::backlog) {
        if (const auto issueID = plan->selectedBacklogIssueID())
            if (const auto rect = m_backlog->rowGeometry(*issueID))
                target = rect->translated(m_backlog->mapTo(column, QPoint(0, 0)));
    } else if (const auto id = plan->selectedItemID()) {
        if (PlanItemCardBase* card = cardFor(*id); card && card->isVisible())
            target = QRect(card->mapTo(column, QPoint(0, 0)), card->size());
    }
    if (!target)
        return;
    // The row's middle with half its height around it: the whole row when it fits.
    m_scroll->ensureVisible(target->center().x(), target->center().y(), 0, target->height() / 2 + 8);
}

void PlanView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu key opens the selected row's menu, as a right click on it would.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        QWidget::contextMenuEvent(event);
        return;
    }
    PlanViewModel* plan = m_inputs.planViewModel;
    if (plan->selectedSection() == PlanSection::backlog) {
        if (const auto issueID = plan->selectedBacklogIssueID())
            m_backlog->showContextMenuFor(*issueID);
    } else if (const auto id = plan->selectedItemID()) {
        if (PlanItemCardBase* card = cardFor(*id))
            card->showContextMenuFromKeyboard();
    }
    event->accept();
}

bool PlanView::event(QEvent* event) {
    // The menu's Backspace ("Remove from Focus") would act as well as the plan's own key: while
    // the plan has the key, it is the plan's alone.
    if (event->type() == QEvent::ShortcutOverride && !focusIsInTextField()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool PlanView::focusNextPrevChild(bool next) {
    // Tab moves the selection between the sections, not the focus between controls; inside an
    // open editor it walks the editor's fields and buttons.
    if (focusIsInEditor()) {
        if (QWidget* editor = openEditorAroundFocus())
            return focusWithinEditor(editor, next);
        return QWidget::focusNextPrevChild(next);
    }
    m_inputs.planViewModel->cycleSection();
    return true;
}

QWidget* PlanView::openEditorAroundFocus() const {
    // An open card's title sits above its editor: the card is the editor's whole extent.
    for (QWidget* widget = QApplication::focusWidget(); widget && widget != this;
         widget = widget->parentWidget()) {
        if (auto* card = qobject_cast<PlanItemCard*>(widget); card && card->editor())
            return card;
        if (qobject_cast<BacklogExpandedRow*>(widget))
            return widget;
    }
    return nullptr;
}

bool PlanView::focusWithinEditor(QWidget* editor, bool next) {
    // Tab goes round the open editor's fields and buttons: stepping past its last control would
    // hand the keys to whatever follows in the window, outside the plan. A card or row going away
    // moves the focus on as it hides: that is not the user's Tab.
    QWidget* current = QApplication::focusWidget();
    if (!current || !current->isVisible())
        return QWidget::focusNextPrevChild(next);
    QList<QWidget*> controls;
    for (QWidget* widget = editor->nextInFocusChain(); widget != editor && controls.size() < 1000;
         widget = widget->nextInFocusChain())
        if (editor->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && isEditorControl(widget, this))
            controls.append(widget);
    if (controls.isEmpty())
        return QWidget::focusNextPrevChild(next);
    while (current && !controls.contains(current) && current != editor)
        current = current->parentWidget();
    const qsizetype at = controls.indexOf(current);
    const qsizetype count = controls.size();
    const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    controls.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void PlanView::keyPressEvent(QKeyEvent* event) {
    if (focusIsInEditor() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    PlanViewModel* plan = m_inputs.planViewModel;
    bool handled = true;
    switch (event->key()) {
    case Qt::Key_Up:
        plan->moveSelection(-1);
        break;
    case Qt::Key_Down:
        plan->moveSelection(1);
        break;
    case Qt::Key_Tab:
        plan->cycleSection();
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        handled = plan->handleDelete();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Opens or closes the selected row's editor; the keys stay with the plan, so an arrow or
        // one Escape closes it again (a click goes into its fields).
        handled = plan->handleReturn();
        break;
    case Qt::Key_Escape:
        plan->handleEscape();
        break;
    default:
        handled = false;
    }
    if (handled)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

} // namespace quorvel
