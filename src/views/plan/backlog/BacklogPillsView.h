#pragma once

#include "views/plan/backlog/BacklogData.h"

#include <QScrollArea>

#include <optional>

class QHBoxLayout;

namespace quorvel {

class PillButton;

// The backlog's repository pills: "All", then one per repository with its count ("WIDGET 3"), in
// one line that scrolls sideways when it is too wide. A click reports the selection it asks for;
// the section owns the selection.
class BacklogPillsView : public QScrollArea {
    Q_OBJECT
public:
    explicit BacklogPillsView(QWidget* parent = nullptr);

    void setEntries(const QList<BacklogPillEntry>& entries, const std::optional<QString>& selectedRepo);
    QList<PillButton*> pills() const { return m_pills; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;

signals:
    void selectionRequested(std::optional<QString> repoFullName);

private:
    void updateSelection();

    QWidget* m_row;
    QHBoxLayout* m_layout;
    QList<BacklogPillEntry> m_entries;
    std::optional<QString> m_selected;
    QList<PillButton*> m_pills; // "All" first
    bool m_built = false;
};

} // namespace quorvel
