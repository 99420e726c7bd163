#pragma once

#include "model/Usage.h"
#include "usage/UsageService.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace quorvel {

class ColorDot;

// One window of the usage figures in the detail panel: title and subtitle, the percentage, a gauge
// and when it resets ("Resets in 3h 12m (Today 14:00)").
class UsageDetailCardRow : public QWidget {
    Q_OBJECT
public:
    UsageDetailCardRow(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    void setFigures(double percentage, UsageLevel level, const QDateTime& resetDate, const QDateTime& now);

    QString percentText() const;
    QString resetText() const;
    double gaugeValue() const;

private:
    QLabel* m_percent;
    QWidget* m_gauge;
    QLabel* m_reset;
};

// The panel's content: "Claude Usage" with a Close button, a row per window while there are
// figures, and the sign-in state; a refused request is told under it.
class UsageDetailPanelContent : public QWidget {
    Q_OBJECT
public:
    UsageDetailPanelContent(UsageService* usageService, std::function<void()> onClose,
                            QWidget* parent = nullptr);

    UsageService* usageService() const { return m_service; }
    UsageDetailCardRow* sessionRow() const { return m_session; }
    UsageDetailCardRow* weeklyRow() const { return m_weekly; }
    QString signInText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    UsageService* m_service;
    UsageDetailCardRow* m_session;
    UsageDetailCardRow* m_weekly;
    ColorDot* m_signInDot;
    QLabel* m_signIn;
    QLabel* m_error;
};

// The one floating usage panel (280 × 200): made at its first show and kept, placed beside the
// window that shows the strip, above it, without taking the focus; hidden, not destroyed.
class UsageDetailPanelManager : public QObject {
    Q_OBJECT
public:
    // Made at the first call, kept for the life of the process.
    static UsageDetailPanelManager* shared();

    bool isVisible() const { return m_isVisible; }
    QWidget* panel() const { return m_panel; }
    UsageService* usageService() const { return m_service; }
    // The panel's stacking level: 101 when made, the anchor's level + 1 after a show beside one.
    int panelLevel() const { return m_level; }

    // The service the panel shows; a panel already made gets new content for it.
    void configure(UsageService* usageService);
    // Places and shows the panel beside `anchor`, or centred on the primary screen without one.
    // The show itself happens after the current event.
    void showPanel(QWidget* anchor);
    void hidePanel();

    // The level a window counts as for the placement (a pop-up is at the menu level).
    static int windowLevel(const QWidget* window);

signals:
    void isVisibleChanged();

private:
    explicit UsageDetailPanelManager(QObject* parent = nullptr);
    QWidget* makePanel();
    void setContent();
    void setVisibleFlag(bool visible);

    bool m_isVisible = false;
    QPointer<QWidget> m_panel;
    QPointer<UsageService> m_service;
    int m_level = 0;
};

} // namespace quorvel
