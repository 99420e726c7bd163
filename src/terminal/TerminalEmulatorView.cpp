#include "terminal/TerminalEmulatorView.h"

#include <QCoreApplication>
#include <QResizeEvent>

namespace quorvel {

void TerminalEmulatorView::setFrame(const QRect& frame) {
    const QSize old = size();
    setGeometry(frame);
    if (!isVisible() && old != frame.size()) {
        QResizeEvent resize(frame.size(), old);
        QCoreApplication::sendEvent(this, &resize);
    }
}

} // namespace quorvel
