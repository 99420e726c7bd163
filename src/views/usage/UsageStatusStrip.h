#pragma once

#include <QPointer>
#include <QWidget>

namespace quorvel {

class UsageService;

// The compact usage figures in the tray popover: two bars or two large numbers, as the display
// style says; absent (no space taken) while the display is off or there are no figures. A click
// opens or closes the detail panel beside the popover. Each time it comes on screen it asks for a
// refresh (the service skips it when the figures are recent) and points the panel at its service.
class UsageStatusStrip : public QWidget {
    Q_OBJECT
public:
    explicit UsageStatusStrip(UsageService* usageService, QWidget* parent = nullptr);

    UsageService* usageService() const { return m_service; }
    bool isHovering() const { return m_hovering; }
    // The window that shows the strip, known once it has been laid out on screen.
    QWidget* hostWindow() const { return m_hostWindow; }

    // What a click does: hides the panel when it is on screen, else shows it beside the host window.
    void activate();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updatePresence();
    void updateDescription();

    UsageService* m_service;
    bool m_hovering = false;
    QPointer<QWidget> m_hostWindow;
};

} // namespace quorvel
