#include "views/board/PaneFocus.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace quorvel {

namespace panefocus {

bool isShownIn(const QWidget* widget, const FocusPane& pane) {
    if (!widget || !pane.root || !pane.root->isAncestorOf(widget))
        return false;
    return std::none_of(pane.inner.begin(), pane.inner.end(), [widget](const QWidget* inner) {
        return inner && (inner == widget || inner->isAncestorOf(widget));
    });
}

bool canTakeFocus(const QWidget* widget) {
    return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

} // namespace panefocus

PaneFocus::PaneFocus(QWidget* window, std::function<QList<FocusPane>()> panes)
    : QObject(window)
    , m_window(window)
    , m_panes(std::move(panes)) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { remember(now); });
}

int PaneFocus::paneIndexOf(const QWidget* widget, const QList<FocusPane>& panes) {
    // Inner panes are listed apart and excluded from their outer pane, so at most one matches.
    for (qsizetype i = 0; i < panes.size(); ++i)
        if (widget == panes.at(i).root || panefocus::isShownIn(widget, panes.at(i)))
            return int(i);
    return -1;
}

void PaneFocus::remember(QWidget* now) {
    if (!now || !m_window->isAncestorOf(now))
        return;
    const QList<FocusPane> panes = m_panes();
    const int index = paneIndexOf(now, panes);
    if (index >= 0)
        m_last.insert(panes.at(index).root, now);
}

QWidget* PaneFocus::target(const FocusPane& pane) const {
    if (!pane.root || !pane.root->isVisible())
        return nullptr;
    if (QWidget* last = m_last.value(pane.root);
        panefocus::canTakeFocus(last) && panefocus::isShownIn(last, pane))
        return last;
    if (panefocus::canTakeFocus(pane.preferred) &&
        (pane.preferred == pane.root || panefocus::isShownIn(pane.preferred, pane)))
        return pane.preferred;
    // The first control in Tab order; the chain runs through the whole window.
    QWidget* widget = pane.root;
    for (int guard = 0; guard < 10000; ++guard) {
        widget = widget->nextInFocusChain();
        if (!widget || widget == pane.root)
            break;
        if (panefocus::isShownIn(widget, pane) && panefocus::canTakeFocus(widget) &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            return widget;
    }
    return nullptr;
}

QWidget* PaneFocus::move(bool forward) {
    const QList<FocusPane> panes = m_panes();
    if (panes.isEmpty())
        return nullptr;
    const int count = int(panes.size());
    const int current = paneIndexOf(QApplication::focusWidget(), panes);
    // From outside every pane (the toolbar), F6 starts at the first pane and Shift+F6 at the last.
    int index = current < 0 ? (forward ? -1 : count) : current;
    for (int step = 0; step < count; ++step) {
        index = (index + (forward ? 1 : count - 1)) % count;
        if (index == current)
            break;
        if (QWidget* widget = target(panes.at(index))) {
            // As after Tab: the control shows its focus ring.
            m_window->setAttribute(Qt::WA_KeyboardFocusChange);
            widget->setFocus(Qt::ShortcutFocusReason);
            return panes.at(index).root;
        }
    }
    return current >= 0 ? panes.at(current).root : nullptr;
}

} // namespace quorvel
