#pragma once

#include <QFrame>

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

private:
    QWidget* m_anchor;
};

} // namespace quorvel
