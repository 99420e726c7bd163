#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace quorvel {

class PlanViewModel;

// "N focused", "N in progress" and "N achieved" (each only when at least one), then "done/total"
// with a small green bar while today has items. Counts are of all today's items, not the searched.
class PlanSummaryStrip : public QWidget {
    Q_OBJECT
public:
    explicit PlanSummaryStrip(PlanViewModel* plan, QWidget* parent = nullptr);

    void refresh();
    // The texts shown, in order ("2 focused", "1 in progress", "0/3"), for tests and screen readers.
    QStringList shownTexts() const;
    QProgressBar* progressBar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlanViewModel* m_plan;
    QList<QWidget*> m_counts;
    QList<QLabel*> m_countLabels;
    QWidget* m_progress;
    QLabel* m_fraction;
    QProgressBar* m_bar;
};

} // namespace quorvel
