#include "views/popover/ProjectPillsView.h"

#include "views/common/Pill.h"
#include "views/popover/PopoverLogic.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

namespace quorvel {

ProjectPillsView::ProjectPillsView(IconOf iconOf, QWidget* parent)
    : QScrollArea(parent)
    , m_iconOf(std::move(iconOf))
    , m_strip(new QWidget)
    , m_layout(new QHBoxLayout(m_strip)) {
    setObjectName(QStringLiteral("project-pills"));
    setAccessibleName(QStringLiteral("Projects"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout->setContentsMargins(12, 8, 12, 8);
    m_layout->setSpacing(6);
    auto* all = new PillButton(QStringLiteral("All"), m_strip);
    connect(all, &QAbstractButton::clicked, this, [this] { emit selectionRequested(std::nullopt); });
    m_layout->addWidget(all);
    m_layout->addStretch(1);
    m_pills.append(all);
    viewport()->setAutoFillBackground(false);
    m_strip->setAutoFillBackground(false);
    setWidget(m_strip);
    all->setSelected(true);
}

void ProjectPillsView::setProjects(const QList<Project>& projects, const std::optional<Project>& selected) {
    m_selected = selected;
    m_pills.first()->setSelected(!selected);
    // Drop or add pills to match the number of projects; pill i shows project i.
    while (m_pills.size() - 1 > projects.size())
        delete m_pills.takeLast();
    while (m_pills.size() - 1 < projects.size()) {
        const int position = int(m_pills.size()) - 1;
        auto* pill = new PillButton(QString(), m_strip);
        connect(pill, &QAbstractButton::clicked, this, [this, position] {
            if (position >= m_projects.size())
                return;
            const Project& project = m_projects.at(position);
            if (m_selected && *m_selected == project)
                emit selectionRequested(std::nullopt);
            else
                emit selectionRequested(project);
        });
        m_layout->insertWidget(m_layout->count() - 1, pill);
        m_pills.append(pill);
    }
    m_projects = projects;
    for (int i = 0; i < projects.size(); ++i) {
        PillButton* pill = m_pills.at(i + 1);
        pill->setTitle(popover::projectPillTitle(projects.at(i), m_iconOf(projects.at(i))));
        pill->setSelected(selected && *selected == projects.at(i));
    }
}

void ProjectPillsView::refreshTitles() {
    setProjects(m_projects, m_selected);
}

QSize ProjectPillsView::sizeHint() const {
    return m_strip->sizeHint();
}

QSize ProjectPillsView::minimumSizeHint() const {
    return {0, m_strip->sizeHint().height()};
}

void ProjectPillsView::wheelEvent(QWheelEvent* event) {
    // A vertical wheel scrolls the strip sideways.
    const QPoint delta = event->angleDelta();
    const int steps = delta.x() != 0 ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - steps / 2);
    event->accept();
}

} // namespace quorvel
