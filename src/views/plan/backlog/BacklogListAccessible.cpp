#include "views/plan/backlog/BacklogListAccessible.h"

#include "model/DisplayText.h"
#include "views/plan/backlog/BacklogListModel.h"
#include "views/plan/backlog/BacklogListView.h"
#include "views/plan/backlog/BacklogRowDelegate.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace quorvel {

namespace backlogaccess {

const QString kExpandAction = QStringLiteral("Expand");

// What a child of the list stands for: a row, or one of a collapsed row's add controls.
enum class Part { row, addCircle, trailingAdd };

// A part of one row, found again by its issue at every call: rows move and go as the backlog
// changes, and an interface whose issue has left the list is no longer valid.
class PartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PartAccessible(BacklogListView* view, qint64 issueID, Part part)
        : m_view(view)
        , m_issueID(issueID)
        , m_part(part) {}

    bool isValid() const override {
        if (m_view.isNull() || rowIndex() < 0)
            return false;
        // The add controls exist only while their row is collapsed.
        return m_part == Part::row || !row()->isExpanded;
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        const BacklogRow& r = *row();
        switch (m_part) {
        case Part::row:
            if (t == QAccessible::Name)
                return isolatedLine(r.entry.issue.title);
            if (t == QAccessible::Description)
                return backlogRowDescription(r);
            return {};
        case Part::addCircle:
            return t == QAccessible::Name ? QStringLiteral("Add ") + isolatedLine(r.entry.issue.title) +
                                                QStringLiteral(" to plan")
                                          : QString();
        case Part::trailingAdd:
            return t == QAccessible::Name ? QStringLiteral("Add to plan") : QString();
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        const QModelIndex index = m_view->backlogModel()->index(rowIndex());
        const QRect item = m_view->visualRect(index);
        QRect local = item;
        if (m_part != Part::row) {
            const BacklogRowGeometry g = BacklogRowGeometry::of(item, row()->entry.issue.title);
            local = m_part == Part::addCircle ? g.addCircle : g.trailingAdd;
        }
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.invisible = !m_view->isVisible();
        if (m_part == Part::row) {
            const BacklogRow& r = *row();
            // The plan keeps the keys and moves its selection: the selected row is where they act.
            const QWidget* focus = QApplication::focusWidget();
            s.focusable = true;
            s.focused = r.isSelected && focus && (focus == m_view || focus->isAncestorOf(m_view));
            s.selectable = true;
            s.selected = r.isSelected;
            s.expandable = true;
            s.expanded = r.isExpanded;
            s.collapsed = !r.isExpanded;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override {
        if (m_part == Part::row)
            return {pressAction(), kExpandAction};
        return {pressAction()};
    }
    QString localizedActionName(const QString& name) const override {
        return name == kExpandAction ? kExpandAction : QAccessibleActionInterface::localizedActionName(name);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override {
        if (!isValid())
            return;
        BacklogListView* view = m_view.data();
        if (m_part != Part::row) {
            if (name == pressAction())
                emit view->addClicked(m_issueID);
        } else if (name == pressAction()) {
            // An open row takes no clicks.
            if (!row()->isExpanded)
                emit view->rowClicked(m_issueID);
        } else if (name == kExpandAction) {
            emit view->rowDoubleClicked(m_issueID);
        }
    }

    qint64 issueID() const { return m_issueID; }
    Part part() const { return m_part; }
    BacklogListView* view() const { return m_view.data(); }

private:
    int rowIndex() const { return m_view->backlogModel()->rowOfIssue(m_issueID); }
    const BacklogRow* row() const { return &m_view->backlogModel()->row(rowIndex()); }
    QWidget* editor() const { return m_view->indexWidget(m_view->backlogModel()->index(rowIndex())); }

    QPointer<BacklogListView> m_view;
    qint64 m_issueID;
    Part m_part;
};

// The list: one child per row, made once per issue and part and kept while the list lives.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(BacklogListView* view)
        : QAccessibleWidget(view, QAccessible::List) {}

    ~ListAccessible() override {
        for (const QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }

    BacklogListView* view() const { return static_cast<BacklogListView*>(widget()); }

    int childCount() const override { return view()->backlogModel()->rowCount(); }
    QAccessibleInterface* child(int index) const override {
        BacklogListModel* model = view()->backlogModel();
        if (index < 0 || index >= model->rowCount())
            return nullptr;
        return part(model->row(index).entry.issue.id, Part::row);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* p = dynamic_cast<const PartAccessible*>(child);
        if (!p || p->view() != view() || p->part() != Part::row)
            return -1;
        return view()->backlogModel()->rowOfIssue(p->issueID());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const qint64 id = view()->issueAt(local);
        return id ? part(id, Part::row) : nullptr;
    }

    // The interface of this issue's part, made on first use.
    QAccessibleInterface* part(qint64 issueID, Part which) const {
        const QPair<qint64, int> key(issueID, int(which));
        if (const auto found = m_ids.constFind(key); found != m_ids.constEnd())
            if (QAccessibleInterface* iface = QAccessible::accessibleInterface(*found))
                return iface;
        pruneGoneIssues();
        auto* iface = new PartAccessible(view(), issueID, which);
        m_ids.insert(key, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }

private:
    // Issues that left the list take their interfaces with them, once they outnumber the rows.
    void pruneGoneIssues() const {
        BacklogListModel* model = view()->backlogModel();
        if (m_ids.size() <= 3 * model->rowCount() + 64)
            return;
        for (auto it = m_ids.begin(); it != m_ids.end();) {
            if (model->rowOfIssue(it.key().first) >= 0) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_ids.erase(it);
        }
    }

    mutable QHash<QPair<qint64, int>, QAccessible::Id> m_ids;
};

ListAccessible* listOf(BacklogListView* view) {
    return static_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(view));
}

QAccessibleInterface* PartAccessible::parent() const {
    if (!m_view)
        return nullptr;
    ListAccessible* list = listOf(m_view.data());
    return m_part == Part::row ? list : list->part(m_issueID, Part::row);
}

int PartAccessible::childCount() const {
    if (m_part != Part::row || !isValid())
        return 0;
    if (row()->isExpanded)
        return editor() ? 1 : 0;
    return 2;
}

QAccessibleInterface* PartAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    if (row()->isExpanded)
        return QAccessible::queryAccessibleInterface(editor());
    return listOf(m_view.data())->part(m_issueID, index == 0 ? Part::addCircle : Part::trailingAdd);
}

QAccessibleInterface* makeBacklogListAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(BacklogListView::staticMetaObject.className()))
        if (auto* view = qobject_cast<BacklogListView*>(object))
            return new ListAccessible(view);
    return nullptr;
}

} // namespace backlogaccess

void installBacklogListAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(backlogaccess::makeBacklogListAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface* backlogRowAccessible(BacklogListView* view, qint64 issueID) {
    if (view->backlogModel()->rowOfIssue(issueID) < 0)
        return nullptr;
    return backlogaccess::listOf(view)->part(issueID, backlogaccess::Part::row);
}

} // namespace quorvel
