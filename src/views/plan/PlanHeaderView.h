#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

class QLabel;

namespace quorvel {

// Today's date in full, upper case, over "Today's Focus".
class PlanHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit PlanHeaderView(std::function<QDateTime()> now, QWidget* parent = nullptr);

    // Reads the clock again.
    void refresh();
    QString dateText() const;

    static QString dateTextFor(const QDate& date);

private:
    std::function<QDateTime()> m_now;
    QLabel* m_date;
};

} // namespace quorvel
