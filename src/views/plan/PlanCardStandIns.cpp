// A bare card (status circle and title), used until the plan's own card is built in cards/
// (which then defines this factory).
#include "views/common/PlainText.h"
#include "views/common/StatusCircle.h"
#include "views/plan/PlanCardSlot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace quorvel {

namespace {

class StandInCard : public PlanItemCardBase {
public:
    explicit StandInCard(QWidget* parent)
        : PlanItemCardBase(parent)
        , m_circle(new StatusCircle(this))
        , m_title(plainLabel(QString(), this)) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 6, 8, 6);
        layout->addWidget(m_circle);
        layout->addWidget(m_title, 1);
        connect(m_circle, &StatusCircle::clicked, this, [this] {
            if (m_actions.onCircleAction)
                m_actions.onCircleAction();
        });
    }
    void setItem(const PlanItem& item) override {
        m_circle->setStatus(item.status);
        m_title->setText(item.issueTitle);
        setAccessibleName(item.issueTitle);
    }
    void setState(const PlanCardState& state) override { m_circle->setLoading(state.isCircleLoading); }
    void setActions(const PlanCardActions& actions) override { m_actions = actions; }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (m_actions.onSelect)
            m_actions.onSelect();
        event->accept();
    }

private:
    StatusCircle* m_circle;
    QLabel* m_title;
    PlanCardActions m_actions;
};

} // namespace

PlanItemCardBase* makePlanItemCard(const PlanCardContext&, QWidget* parent) {
    return new StandInCard(parent);
}

} // namespace quorvel
