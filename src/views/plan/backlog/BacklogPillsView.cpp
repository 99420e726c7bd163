#include "views/plan/backlog/BacklogPillsView.h"

#include "views/common/Pill.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

namespace quorvel {

BacklogPillsView::BacklogPillsView(QWidget* parent)
    : QScrollArea(parent) {
    setAccessibleName(QStringLiteral("Repositories"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(0, 8, 0, 8);
    m_layout->setSpacing(6);
    setWidget(m_row);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEntries({}, std::nullopt);
}

QSize BacklogPillsView::sizeHint() const {
    return {200, m_row->sizeHint().height()};
}
QSize BacklogPillsView::minimumSizeHint() const {
    return {0, m_row->sizeHint().height()};
}

void BacklogPillsView::setEntries(const QList<BacklogPillEntry>& entries,
                                  const std::optional<QString>& selectedRepo) {
    m_selected = selectedRepo;
    if (m_built && entries == m_entries) {
        updateSelection();
        return;
    }
    m_entries = entries;
    m_built = true;
    for (PillButton* pill : std::as_const(m_pills)) {
        m_layout->removeWidget(pill);
        pill->hide();
        pill->deleteLater(); // it may be the pill whose click led here
    }
    m_pills.clear();
    if (QLayoutItem* stretch = m_layout->takeAt(0))
        delete stretch;
    auto* all = new PillButton(QStringLiteral("All"), m_row);
    connect(all, &QAbstractButton::clicked, this, [this] { emit selectionRequested(std::nullopt); });
    m_layout->addWidget(all);
    m_pills.append(all);
    for (const BacklogPillEntry& entry : entries) {
        auto* pill =
            new PillButton(entry.displayName + QLatin1Char(' ') + QString::number(entry.issueCount), m_row);
        const QString repo = entry.repoFullName;
        connect(pill, &QAbstractButton::clicked, this, [this, repo] {
            emit selectionRequested(m_selected == repo ? std::nullopt : std::optional<QString>(repo));
        });
        m_layout->addWidget(pill);
        m_pills.append(pill);
    }
    m_layout->addStretch(1);
    updateSelection();
    // Shown now, not on the layout's later turn: the row's size below counts only shown pills, and
    // on a row already on screen new children stay hidden until then.
    for (PillButton* pill : std::as_const(m_pills))
        pill->show();
    m_row->adjustSize();
    updateGeometry();
}

void BacklogPillsView::wheelEvent(QWheelEvent* event) {
    // Most wheels only turn up and down: over a row too wide to show they move it sideways. At its
    // ends, and over a row that fits, the wheel goes on to the plan around it.
    QScrollBar* bar = horizontalScrollBar();
    const QPoint angle = event->angleDelta();
    if (bar->maximum() <= 0 || qAbs(angle.y()) <= qAbs(angle.x())) {
        QScrollArea::wheelEvent(event);
        return;
    }
    const QPoint pixels = event->pixelDelta();
    const int step = !pixels.isNull()
                         ? pixels.y()
                         : angle.y() * QApplication::wheelScrollLines() * bar->singleStep() / 120;
    const int before = bar->value();
    bar->setValue(before - step);
    event->setAccepted(bar->value() != before);
}

void BacklogPillsView::updateSelection() {
    for (int i = 0; i < m_pills.size(); ++i)
        m_pills.at(i)->setSelected(i == 0 ? !m_selected : m_entries.at(i - 1).repoFullName == m_selected);
}

} // namespace quorvel
