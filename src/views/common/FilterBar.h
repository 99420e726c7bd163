#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;

namespace quorvel {

class FocusFrame;

// One active filter token shown as a chip: its kind (a short upper-case word), its value and what
// its remove button does. Chips of one bar have distinct ids.
struct FilterChip {
    QString id;
    QString prefix;
    QString value;
    std::function<void()> onRemove;
};

// The compact filter control above a filtered list: an input row (the "Add Filter" menu, the
// "Filter" query field, an optional today toggle and an optional clear button) and under it, while
// there are chips, a strip of chips that scrolls sideways. It holds no filter logic: it shows what
// its caller sets and reports every press to the caller's actions, which decide what they mean.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(QWidget* parent = nullptr);

    // The menu behind the add-filter button: the caller fills it.
    QMenu* filterMenu() const { return m_menu; }
    QLineEdit* queryField() const { return m_query; }

    QString filterQuery() const;
    // Sets the field's text without reporting it back as an edit.
    void setFilterQuery(const QString& text);
    void setHasActiveFilters(bool active);
    // Chips in the order given; a chip whose id was already shown keeps its widget.
    void setChips(const QList<FilterChip>& chips);
    // The toggle shows only with an action and a count of at least 1; the count is never shown.
    void setTodayFilter(bool active, qint64 count);
    void setOnToggleTodayFilter(std::function<void()> action);
    // The toggle's symbol while the filter is off ("calendar.circle" unless set).
    void setTodayOffSymbol(const QString& symbol);
    void setOnClearAll(std::function<void()> action);
    // True while the query field has keyboard focus.
    bool isFocused() const;
    // The strip of chips (scrolls sideways without a scroll bar).
    QScrollArea* chipStrip() const { return m_strip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Every keystroke in the query field.
    void filterQueryEdited(const QString& text);

private:
    class Chip;
    void updateTodayToggle();
    void fitChips();
    // Where each chip starts in the strip, in order.
    QList<int> chipStarts() const;
    // The strip rests only where a chip starts, so none is shown cut at its left edge.
    void snapStrip();
    void stepStrip(int direction);

    FocusFrame* m_frame;
    QToolButton* m_menuButton;
    QMenu* m_menu;
    QLineEdit* m_query;
    QToolButton* m_today;
    QToolButton* m_clear;
    QScrollArea* m_strip;
    QHBoxLayout* m_chipRow;
    QList<Chip*> m_chips;
    int m_wheelTravel = 0;
    bool m_todayActive = false;
    QString m_todayOffSymbol = QStringLiteral("calendar.circle");
    qint64 m_todayCount = 0;
    std::function<void()> m_onToggleToday;
    std::function<void()> m_onClearAll;
};

} // namespace quorvel
