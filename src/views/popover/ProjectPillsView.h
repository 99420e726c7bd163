#pragma once

#include "model/Project.h"

#include <QList>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace quorvel {

class PillButton;

// A strip of pills: "All", then one per project with its icon, folder name and session count.
// The selection is the caller's: a click reports the project to select, or none for "All" and
// for the pill of the project already selected.
class ProjectPillsView : public QScrollArea {
    Q_OBJECT
public:
    // The icon shown before a project's name, or none when icons are off.
    using IconOf = std::function<std::optional<QString>(const Project&)>;

    explicit ProjectPillsView(IconOf iconOf, QWidget* parent = nullptr);

    // Updates the pills; pills whose title and selection stay are left alone.
    void setProjects(const QList<Project>& projects, const std::optional<Project>& selected);
    // Icons changed: titles are worked out again.
    void refreshTitles();
    QList<PillButton*> pills() const { return m_pills; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selectionRequested(const std::optional<Project>& project);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    IconOf m_iconOf;
    QWidget* m_strip;
    QHBoxLayout* m_layout;
    // "All" first, then the projects' pills.
    QList<PillButton*> m_pills;
    QList<Project> m_projects;
    std::optional<Project> m_selected;
};

} // namespace quorvel
