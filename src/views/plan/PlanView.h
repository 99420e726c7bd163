#pragma once

#include "views/plan/PlanScreenInputs.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QUuid;

namespace quorvel {

class PlanAchievedSection;
class PlanActiveSection;
class PlanBacklogSection;
class PlanHeaderView;
class PlanItemCardBase;
class PlanSummaryStrip;

// The board's plan screen: a scrolling column (header, summary, today's focus, achieved today,
// backlog) and, while switched on, the calendar pane 280 wide beside it. Each showing checks for
// a new day. A click on the empty background closes an open card editor.
//
// Keys (while the focus is in the plan and not in a text field): Up and Down walk the selection,
// Tab moves to the next section, Backspace removes a selected focused item of today's focus,
// Return opens or closes the selected row's editor (and puts the keys in its title field),
// Escape closes the editor or else clears the selection, the menu key opens the selected row's
// menu. Inside an open editor Tab walks its fields and buttons. A key the plan does not use goes
// on as usual.
class PlanView : public QWidget {
    Q_OBJECT
public:
    explicit PlanView(PlanScreenInputs inputs, QWidget* parent = nullptr);

    const PlanScreenInputs& inputs() const { return m_inputs; }
    // The calendar pane; the plan keeps it 280 wide behind a divider.
    void setCalendarPane(QWidget* pane);
    QWidget* calendarPane() const { return m_calendarPane; }
    void setShowCalendarPane(bool show);
    bool showsCalendarPane() const { return m_showCalendarPane; }

    PlanHeaderView* header() const { return m_header; }
    PlanSummaryStrip* summaryStrip() const { return m_summary; }
    PlanActiveSection* activeSection() const { return m_active; }
    PlanAchievedSection* achievedSection() const { return m_achieved; }
    PlanBacklogSection* backlogSection() const { return m_backlog; }
    QScrollArea* scrollArea() const { return m_scroll; }

signals:
    // The screen came on screen or left it (the board publishes the plan's commands meanwhile).
    void shownChanged(bool shown);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool focusIsInTextField() const;
    // In a text field, or anywhere in an open card's or backlog row's editor.
    bool focusIsInEditor() const;
    // The open card or backlog row around the focus, if any: where Tab goes round.
    QWidget* openEditorAroundFocus() const;
    bool focusWithinEditor(QWidget* editor, bool next);
    // The card of this item in today's focus or the achieved list, if it has one.
    PlanItemCardBase* cardFor(const QUuid& id) const;
    // Scrolls the column so that the selected card or backlog row shows, once the change that
    // selected it has been laid out.
    void scheduleRevealSelection();
    void revealSelection();
    void updateCalendarPane();
    void bindBacklog();

    PlanScreenInputs m_inputs;
    bool m_revealScheduled = false;
    QScrollArea* m_scroll;
    PlanHeaderView* m_header;
    PlanSummaryStrip* m_summary;
    PlanActiveSection* m_active;
    PlanAchievedSection* m_achieved;
    PlanBacklogSection* m_backlog;
    QWidget* m_divider;
    QPointer<QWidget> m_calendarPane;
    bool m_showCalendarPane = true;
};

} // namespace quorvel
