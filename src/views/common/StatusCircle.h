#pragma once

#include "model/PlanItem.h"

#include <QAbstractButton>
#include <QTimer>

namespace quorvel {

// The status circle at the leading edge of a plan item: an empty ring (focused), a blue rounded
// square with a white dot (in progress), a green one with a white checkmark (achieved), or a small
// spinner while the item's close or reopen runs. With an action it is a flat button that emits
// clicked() (also while loading); without one it only shows the status. 28 × 28.
//
// It is named for what its action does: "Close issue" for an unfinished item, "Reopen issue" for
// an achieved one.
class StatusCircle : public QAbstractButton {
    Q_OBJECT
public:
    explicit StatusCircle(QWidget* parent = nullptr);

    PlanItemStatus status() const { return m_status; }
    void setStatus(PlanItemStatus status);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    // Without an action, clicks do nothing and the circle takes no focus.
    bool hasAction() const { return m_hasAction; }
    void setHasAction(bool hasAction);

    static QString accessibleNameFor(PlanItemStatus status);

    QSize sizeHint() const override { return {28, 28}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void updateAccessibility();

    PlanItemStatus m_status = PlanItemStatus::focused;
    bool m_loading = false;
    bool m_hasAction = true;
    int m_spinnerStep = 0;
    QTimer m_spinner;
};

} // namespace quorvel
