// The board window's figures: applying a monitor refresh and painting the whole window.
#include "ViewFigures.h"

#include "views/board/BoardWindow.h"

#include <QElapsedTimer>

namespace quorvel::bench {

namespace board_figures {

const FigureRegistration applyRefresh("board_apply_refresh_ms", "ms", [](ViewBench& bench) {
    return medianOf(9, [&bench] {
        bench.changeOneSession();
        return bench.applyRefresh();
    });
});

const FigureRegistration boardApplyUnchanged("board_apply_unchanged_ms", "ms", [](ViewBench& bench) {
    return medianOf(9, [&bench] { return bench.applyRefresh(); });
});

const FigureRegistration paint("board_paint_ms", "ms", [](ViewBench& bench) {
    BoardWindow& board = bench.board();
    return medianOf(9, [&board] {
        QElapsedTimer timer;
        timer.start();
        board.repaint();
        return timer.nsecsElapsed() / 1e6;
    });
});

} // namespace board_figures

} // namespace quorvel::bench
