#pragma once

#include "model/Provider.h"

#include <QAbstractButton>
#include <QWidget>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class MenuBarViewModel;

// The round "Cl" / "Cx" badge of the provider shown; a press switches to the other provider.
class ProviderBadge : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSide = 26;

    explicit ProviderBadge(QWidget* parent = nullptr);

    Provider provider() const { return m_provider; }
    void setProvider(Provider provider);

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Provider m_provider = Provider::claude;
};

// The popover's head: the provider badge (while both agents are in use), the session count of
// every project, the period picker, and below them the usage strip's place while Claude is shown.
class PopoverHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit PopoverHeaderView(MenuBarViewModel* coordinator, QWidget* parent = nullptr);

    ProviderBadge* badge() const { return m_badge; }
    QLabel* countLabel() const { return m_count; }
    QComboBox* recencyPicker() const { return m_recency; }
    QWidget* usageStripPlace() const { return m_usagePlace; }
    // Shows `strip` in the usage strip's place.
    void setUsageStrip(QWidget* strip);

    // The number of sessions of every project under the provider filter.
    void setCount(qsizetype count);
    // States that follow the coordinator and the monitor.
    void updateProvider();
    void updateRecency();

signals:
    // The usage strip left the header (a switch away from Claude).
    void usageStripHidden();

private:
    MenuBarViewModel* m_coordinator;
    ProviderBadge* m_badge;
    QLabel* m_count;
    QComboBox* m_recency;
    QWidget* m_usagePlace;
    QVBoxLayout* m_usageLayout;
};

} // namespace quorvel
