#pragma once

#include <QFrame>

class QAbstractButton;
class QPainter;

namespace quorvel {

// A popover of the git toolbar: a frameless popup placed under its anchor (centred on it, kept on
// screen). A click outside closes it without reaching what is under the pointer, so pressing the
// anchor again closes it rather than reopening it.
class GitPopover : public QFrame {
    Q_OBJECT
public:
    explicit GitPopover(QWidget* anchor);

    void showBelow();

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    // Escape closes it, wherever in it the keys are.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_anchor;
};

// The look of a toolbar item that opens a popover: a faint rounded ground while it is hovered,
// pressed or open, and an accent ring while it has the keyboard focus.
void paintAnchorGround(QPainter& painter, const QAbstractButton& anchor, bool open);
void paintAnchorFocus(QPainter& painter, const QAbstractButton& anchor);

} // namespace quorvel
