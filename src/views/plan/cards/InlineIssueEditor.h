#pragma once

#include "model/PlanItem.h"
#include "views/plan/cards/PlanRowPainting.h"
#include "views/plan/cards/PlanViewServices.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace quorvel {

class IssueEditSession;
class LabelPicker;
class MilestonePicker;
class PlanItemActionButton;

// One painted line: repository label, "·", "#n", label badges, milestone, and the orange warning
// (its help text the line's tooltip) after a failed save.
class IssueInfoLine : public QWidget {
    Q_OBJECT
public:
    explicit IssueInfoLine(QWidget* parent = nullptr);
    void setMetadata(const planrow::Metadata& metadata, bool warning);
    bool showsWarning() const { return m_warning; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    planrow::Metadata m_metadata;
    bool m_warning = false;
};

// The title field of an open card or backlog row: bold, frameless, on the row's own background.
QLineEdit* inlineTitleField(QWidget* parent);

// The lower half of an open plan card or backlog row: the issue's notes, a line with repository,
// number, labels, milestone and the sync warning, and the buttons to add the issue to the plan,
// open it on GitHub, copy its description and pick its milestone and labels. Everything is
// written through the editing session, which outlives this widget.
class InlineIssueEditor : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // Present for a backlog issue: "Add to plan" leads the buttons.
        std::function<void()> onAdd;
        std::function<void()> onCollapse;
        // A plan item's stored labels, shown while the cached issue has none (or is not cached).
        std::optional<QList<PlanItem::LabelSnapshot>> labelSnapshots;
    };

    InlineIssueEditor(IssueEditSession* session, PlanViewServices services, Options options,
                      QWidget* parent = nullptr);
    ~InlineIssueEditor() override;

    IssueEditSession* session() const { return m_session; }
    QPlainTextEdit* notesField() const { return m_notes; }
    // Tab goes from `previous` to the notes, then along the buttons.
    void followInTabOrder(QWidget* previous);
    PlanItemActionButton* button(const QString& label) const;
    MilestonePicker* milestonePicker() const { return m_milestonePicker; }
    LabelPicker* labelPicker() const { return m_labelPicker; }
    bool isWarningShown() const;

    // The labels the info line shows, by name.
    QStringList shownLabelNames() const;
    std::optional<QString> shownMilestoneTitle() const;

    void toggleMilestonePicker();
    void toggleLabelPicker();
    void openMilestoneSheet();
    void openLabelSheet();
    void copyDescription();
    void openInGitHub();

signals:
    // The editor wants another height (the notes grew or shrank, a line changed).
    void heightChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void syncFromSession();
    void rebuildInfo();
    void updateNotesHeight();

    QPointer<IssueEditSession> m_session;
    PlanViewServices m_services;
    Options m_options;
    QColor m_repoColor;
    QPlainTextEdit* m_notes = nullptr;
    IssueInfoLine* m_infoLine = nullptr;
    QStringList m_shownLabels;
    std::optional<QString> m_shownMilestone;
    QList<PlanItemActionButton*> m_buttons;
    MilestonePicker* m_milestonePicker = nullptr;
    LabelPicker* m_labelPicker = nullptr;
    bool m_applying = false;
};

} // namespace quorvel
