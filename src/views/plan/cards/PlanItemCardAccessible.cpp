#include "views/plan/cards/PlanItemCardAccessible.h"

#include "views/plan/cards/PlanItemCard.h"

#include <QAccessibleWidget>

namespace quorvel {

namespace {

const QString kExpand = QStringLiteral("Expand");

class PlanItemCardAccessible : public QAccessibleWidget {
public:
    explicit PlanItemCardAccessible(PlanItemCard* card)
        : QAccessibleWidget(card, QAccessible::Button) {}

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        names.prepend(kExpand);
        names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        auto* card = static_cast<PlanItemCard*>(widget());
        if (name == pressAction())
            card->requestSelect();
        else if (name == kExpand)
            card->requestToggleExpand();
        else
            QAccessibleWidget::doAction(name);
    }

    QString localizedActionName(const QString& name) const override {
        return name == kExpand ? kExpand : QAccessibleWidget::localizedActionName(name);
    }
};

QAccessibleInterface* makeAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(PlanItemCard::staticMetaObject.className()))
        if (auto* card = qobject_cast<PlanItemCard*>(object))
            return new PlanItemCardAccessible(card);
    return nullptr;
}

} // namespace

void installPlanItemCardAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(makeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quorvel
