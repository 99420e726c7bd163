#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace quorvel {
class BoardWindow;
class MenuBarPopover;
class MenuBarViewModel;
} // namespace quorvel

namespace quorvel::bench {

// What bench-views measures over: a coordinator whose monitor reads a generated heavy home
// (3,000 Claude sessions in 150 projects, recency "All time") and whose GitHub caches hold 2,000
// open issues, and the board window over it, shown offscreen at 1400 × 900, with the tray popover
// open beside it (the worst case: closed, the popover leaves refreshes until it opens).
class ViewBench {
public:
    virtual ~ViewBench() = default;
    virtual MenuBarViewModel& coordinator() = 0;
    virtual BoardWindow& board() = 0;
    virtual MenuBarPopover& popover() = 0;
    virtual QString home() const = 0;

    // Runs one monitor refresh and returns the milliseconds the views spent applying it: from
    // the monitor's first change signal to the end of its refreshApplied handlers (painting not
    // included).
    virtual double applyRefresh() = 0;
    // Makes one session look changed to the next refresh (new transcript output).
    virtual void changeOneSession() = 0;
};

// One figure: its name (the "name value unit" line), unit and how it is measured. Each area adds
// its figures in tests/bench/views/<area>_figures.cpp:
//   static const bench::FigureRegistration paint("board_paint_ms", "ms", [](bench::ViewBench& b) {…});
struct Figure {
    QString name;
    QString unit;
    std::function<double(ViewBench&)> measure;
};

struct FigureRegistration {
    FigureRegistration(const char* name, const char* unit, std::function<double(ViewBench&)> measure);
};

// Every registered figure, sorted by name.
std::vector<Figure> registeredFigures();

// The median of `runs` calls of `sample`.
double medianOf(int runs, const std::function<double()>& sample);

} // namespace quorvel::bench
