#pragma once

#include "terminal/TerminalEmulatorView.h"

#include <QList>

namespace quorvel::test {

// A terminal view that runs nothing: it records what the manager and the view bridge ask of it,
// reports a process end when told to, and shows a scripted viewport position.
class FakeTerminalView : public TerminalEmulatorView {
    Q_OBJECT
public:
    struct Start {
        QString executable;
        QStringList arguments;
    };

    QList<Start> starts;
    int terminateCount = 0;
    QList<int> scrollbackChanges;
    int gpuAttempts = 0;
    // The error enableGpuRendering() gives; none: it succeeds.
    std::optional<QString> gpuError;
    int offset = 0;
    int cursor = 0;
    // A viewport that moves at every look.
    bool moving = false;
    mutable int offsetReads = 0;
    int scrollToBottomCount = 0;

    void setScrollbackLines(int lines) override { scrollbackChanges.append(lines); }
    int scrollbackLines() const override {
        return scrollbackChanges.isEmpty() ? 0 : scrollbackChanges.last();
    }
    void startProcess(const QString& executable, const QStringList& arguments,
                      const std::optional<QStringList>& = std::nullopt,
                      const std::optional<QString>& = std::nullopt) override {
        starts.append({executable, arguments});
    }
    void terminate() override { ++terminateCount; }
    std::optional<GpuRendererError> enableGpuRendering() override {
        ++gpuAttempts;
        if (gpuError)
            return GpuRendererError{*gpuError};
        return std::nullopt;
    }
    int displayOffset() const override {
        ++offsetReads;
        return moving ? offset + offsetReads : offset;
    }
    int cursorRow() const override { return cursor; }
    void scrollToBottom() override { ++scrollToBottomCount; }

    // The process ends with `code`.
    void end(std::optional<int> code) { emit processTerminated(code); }
};

} // namespace quorvel::test
