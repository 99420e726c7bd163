#pragma once

#include <QWidget>

namespace quorvel {

// The cover over a terminal whose viewport is still settling: a small spinner above
// "Restoring session…", centred, on the window background.
class TerminalLoadingOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* objectNameText = "terminalLoadingOverlay";
    explicit TerminalLoadingOverlay(const QRect& frame, QWidget* parent = nullptr);
};

// A small spinning progress indicator.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_angle = 0;
};

} // namespace quorvel
