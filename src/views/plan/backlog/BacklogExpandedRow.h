#pragma once

#include "views/plan/backlog/BacklogData.h"
#include "views/plan/cards/PlanViewServices.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace quorvel {

class InlineIssueEditor;
class IssueEditSession;

// The backlog's dashed "add to plan" circle.
class AddCircleButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AddCircleButton(const QString& issueTitle, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};

// An open backlog row, laid over the list's row: the add circle, the title as a field and the
// inline editor under it. Its working copy is the row's editing session, kept by the section
// while the issue stays in the backlog.
class BacklogExpandedRow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onAdd;
        std::function<void()> onCollapse;
    };

    BacklogExpandedRow(IssueEditSession* session, const BacklogEntry& entry, PlanViewServices services,
                       Actions actions, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return m_title; }
    InlineIssueEditor* editor() const { return m_editor; }
    AddCircleButton* addCircle() const { return m_addCircle; }

signals:
    void heightChanged();
    // The row itself took the focus (its title or notes were left with Escape, a click on its
    // background): the plan's keys belong to the plan again.
    void fieldsLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void syncTitle();

    QPointer<IssueEditSession> m_session;
    Actions m_actions;
    AddCircleButton* m_addCircle;
    QLineEdit* m_title;
    InlineIssueEditor* m_editor;
};

} // namespace quorvel
