#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>

class QHBoxLayout;

namespace quorvel {

class PillButton;

// One project's pill: its identity, its title (icon, folder name, session count) and whether it
// is the chosen one.
struct ProjectPill {
    QString projectID;
    QString title;
    bool selected = false;

    bool operator==(const ProjectPill&) const = default;
};

// A strip of pills: "All", then one per project. The choice is the caller's: clicks are reported,
// and a pill shows as selected only when the caller says so.
class ProjectPillsView : public QScrollArea {
    Q_OBJECT
public:
    explicit ProjectPillsView(QWidget* parent = nullptr);

    // Updates the pills; pills whose title and selection stay are left alone. "All" is selected
    // while no project is chosen.
    void setPills(const QList<ProjectPill>& pills, bool allSelected);
    const QList<ProjectPill>& shownPills() const { return m_shown; }
    // "All" first, then the projects' pills.
    QList<PillButton*> pills() const { return m_pills; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void allClicked();
    void pillClicked(const ProjectPill& pill);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* m_strip;
    QHBoxLayout* m_layout;
    QList<PillButton*> m_pills;
    QList<ProjectPill> m_shown;
};

} // namespace quorvel
