// The tray popover's figure: from the tray icon's activation to the first painted popover, over
// every session of the heavy home ("All time"). Its list's share of applying a refresh is in the
// board's apply figures: the popover exists, closed, while they are measured.
#include "ViewFigures.h"

#include "views/popover/MenuBarPopover.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace quorvel::bench {

namespace popover_figures {

const FigureRegistration popoverOpen("popover_open_ms", "ms", [](ViewBench& bench) {
    MenuBarPopover& popover = bench.popover();
    return medianOf(9, [&popover] {
        popover.hide();
        // Past the guard that keeps the closing click from reopening it.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < MenuBarPopover::kReopenGuardMs + 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QElapsedTimer timer;
        timer.start();
        popover.toggle(QRect(900, 0, 24, 24), QPoint());
        popover.repaint();
        return timer.nsecsElapsed() / 1e6;
    });
});

} // namespace popover_figures

} // namespace quorvel::bench
