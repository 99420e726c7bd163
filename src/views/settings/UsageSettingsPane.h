#pragma once

#include "usage/UsageService.h"
#include "views/settings/SettingsForm.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;

namespace quorvel {

class ColorDot;

// The sign-in state of the usage figures as a coloured dot and a word.
class AuthStatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit AuthStatusBadge(QWidget* parent = nullptr);
    void setStatus(AuthStatus status);
    AuthStatus status() const { return m_status; }
    QString text() const;

private:
    AuthStatus m_status = AuthStatus::unknown;
    ColorDot* m_dot;
    QLabel* m_label;
};

// The "Claude Usage" settings: the display switch and style, the sign-in state, the refresh
// interval and the notification thresholds. Every control writes straight into the usage
// service (which stores it and restarts polling as needed). On show it brings the sign-in state up
// to date without fetching any figures.
class UsageSettingsPane : public SettingsForm {
    Q_OBJECT
public:
    explicit UsageSettingsPane(UsageService* usageService, QWidget* parent = nullptr);

    static constexpr int kIntervals[] = {60, 300, 600, 1800};

    AuthStatusBadge* authBadge() const { return m_badge; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> checkSignIn();
    void fill();

    UsageService* m_service;
    QCheckBox* m_showUsage;
    QWidget* m_styleRow;
    QButtonGroup* m_style;
    AuthStatusBadge* m_badge;
    QLabel* m_authHint;
    QLabel* m_error;
    QComboBox* m_interval;
    QCheckBox* m_notify75;
    QCheckBox* m_notify90;
    QCheckBox* m_notify95;
};

} // namespace quorvel
