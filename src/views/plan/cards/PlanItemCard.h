#pragma once

#include "model/PlanItem.h"
#include "views/plan/PlanItemCardBase.h"
#include "views/plan/cards/PlanCardLogic.h"
#include "views/plan/cards/PlanRowPainting.h"
#include "views/plan/cards/PlanViewServices.h"

#include <QPointer>
#include <QTimer>

class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;

namespace quorvel {

class Fade;
class InlineIssueEditor;
class IssueEditSession;
class PulsingDot;
class StatusCircle;

// The title and the repository line of a collapsed card, painted; the part of the card that drags.
class PlanCardTextArea : public QWidget {
    Q_OBJECT
public:
    explicit PlanCardTextArea(QWidget* parent = nullptr);
    void setContent(const QString& title, bool achieved, const planrow::Metadata& metadata);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int titleHeight(int width) const;

    QString m_title;
    mutable std::optional<int> m_titleAdvance; // measured once per title
    bool m_achieved = false;
    planrow::Metadata m_metadata;
};

// One plan item as a card: the status circle, the title over the repository line and what the
// item is doing at the right (a "Start" button, its agent sessions' state, a session count). A
// double click opens it in place into the title field and the inline issue editor; a click selects
// it; its menu offers what its section gives and the page and copy actions; its text drags the
// item to the backlog or the other section.
class PlanItemCard : public PlanItemCardBase {
    Q_OBJECT
public:
    PlanItemCard(PlanViewServices services, PlanViewModel* planViewModel, QWidget* parent = nullptr);
    ~PlanItemCard() override;

    void setItem(const PlanItem& item) override;
    void setState(const PlanCardState& state) override;
    void setActions(const PlanCardActions& actions) override;
    void showContextMenuFromKeyboard() override;

    const PlanItem& item() const { return m_item; }
    const PlanCardState& state() const { return m_state; }
    StatusCircle* statusCircle() const { return m_circle; }
    PlanCardTextArea* textArea() const { return m_text; }
    QPushButton* startButton() const { return m_start; }
    // The right edge's text ("In progress", "Waiting", "2 sessions", a running session's age).
    QString trailingText() const { return m_trailing.text; }
    QLineEdit* titleField() const { return m_titleField; }
    InlineIssueEditor* editor() const { return m_editor; }
    std::optional<QString> milestoneTitle() const { return m_milestone; }

    // What a click and a double click ask for, also reached through the card's accessibility
    // actions ("Expand" works open or closed; a press selects a closed card).
    void requestSelect();
    void requestToggleExpand();

    // The context menu as it would open now.
    QMenu* makeContextMenu();
    void openInGitHub();
    void copyIssueLink();
    void copyDescription();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshContent();
    void refreshTrailing();
    void openEditor();
    void closeEditor();
    // False when the card has gone meanwhile.
    bool startDrag();
    std::optional<GitHubIssue> currentIssue() const;

    PlanViewServices m_services;
    QPointer<PlanViewModel> m_planViewModel;
    PlanItem m_item;
    PlanCardState m_state;
    PlanCardActions m_actions;
    bool m_hasItem = false;
    std::optional<QString> m_milestone;
    CardTrailing m_trailing;
    QColor m_repoColor;

    QHBoxLayout* m_top = nullptr;
    StatusCircle* m_circle = nullptr;
    PlanCardTextArea* m_text = nullptr;
    QLineEdit* m_titleField = nullptr;
    QWidget* m_trailingBox = nullptr;
    QPushButton* m_start = nullptr;
    PulsingDot* m_dot = nullptr;
    class ColorDot* m_waitingDot = nullptr;
    class PlanCardCaption* m_trailingLabel = nullptr;
    QWidget* m_editorRow = nullptr;
    InlineIssueEditor* m_editor = nullptr;
    QPointer<IssueEditSession> m_session;

    // The highlights fade in and out; the first state a card gets shows at once.
    Fade* m_selectedFade = nullptr;
    Fade* m_newlyAddedFade = nullptr;
    bool m_hasState = false;

    QTimer m_singleClick;
    QPoint m_pressPos;
    bool m_pressOnText = false;
};

} // namespace quorvel
