#include "views/popover/ProjectPillsView.h"

#include "views/common/Pill.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

namespace quorvel {

ProjectPillsView::ProjectPillsView(QWidget* parent)
    : QScrollArea(parent)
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
    connect(all, &QAbstractButton::clicked, this, &ProjectPillsView::allClicked);
    m_layout->addWidget(all);
    m_layout->addStretch(1);
    m_pills.append(all);
    viewport()->setAutoFillBackground(false);
    m_strip->setAutoFillBackground(false);
    setWidget(m_strip);
    all->setSelected(true);
}

void ProjectPillsView::setPills(const QList<ProjectPill>& pills, bool allSelected) {
    m_pills.first()->setSelected(allSelected);
    if (pills == m_shown)
        return;
    // Pill i + 1 shows project i; pills are added or dropped at the end only.
    while (m_pills.size() - 1 > pills.size())
        delete m_pills.takeLast();
    while (m_pills.size() - 1 < pills.size()) {
        const int position = int(m_pills.size()) - 1;
        auto* pill = new PillButton(QString(), m_strip);
        connect(pill, &QAbstractButton::clicked, this, [this, position] {
            if (position < m_shown.size())
                emit pillClicked(m_shown.at(position));
        });
        m_layout->insertWidget(m_layout->count() - 1, pill);
        m_pills.append(pill);
    }
    m_shown = pills;
    for (int i = 0; i < pills.size(); ++i) {
        m_pills.at(i + 1)->setTitle(pills.at(i).title);
        m_pills.at(i + 1)->setSelected(pills.at(i).selected);
    }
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
