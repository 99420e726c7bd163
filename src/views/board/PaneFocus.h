#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace quorvel {

// One pane of a window, as F6 sees it.
struct FocusPane {
    QWidget* root = nullptr;
    // Panes of their own inside `root` (the plan's calendar): not part of this one.
    QList<QWidget*> inner;
    // Where the keys go when the pane has no control of its own remembered (may be null).
    QWidget* preferred = nullptr;
};

// Moves the keyboard focus between a window's panes: forward (F6) and back (Shift+F6), from
// anywhere inside them, terminals included. A pane gets back the control it last had focused,
// else its preferred control, else its first control in Tab order; a pane with nothing to
// focus is passed over.
class PaneFocus : public QObject {
public:
    // `panes` gives the panes shown now, in order.
    PaneFocus(QWidget* window, std::function<QList<FocusPane>()> panes);

    // The root of the pane that has the focus now, or null.
    QWidget* move(bool forward);
    // The index of the pane `widget` lies in, or -1.
    static int paneIndexOf(const QWidget* widget, const QList<FocusPane>& panes);

private:
    QWidget* target(const FocusPane& pane) const;
    void remember(QWidget* now);

    QWidget* m_window;
    std::function<QList<FocusPane>()> m_panes;
    QHash<const QWidget*, QPointer<QWidget>> m_last;
};

} // namespace quorvel
