#include "views/settings/UsageSettingsPane.h"

#include "system/ClaudeCredentialsReader.h"
#include "system/StartTask.h"
#include "views/common/ColorDot.h"
#include "views/common/Palette.h"
#include "views/settings/SettingsForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>

namespace quorvel {

namespace {

QString intervalLabel(int seconds) {
    switch (seconds) {
    case 60:
        return QStringLiteral("1 minute");
    case 300:
        return QStringLiteral("5 minutes");
    case 600:
        return QStringLiteral("10 minutes");
    default:
        return QStringLiteral("30 minutes");
    }
}

} // namespace

// ---- badge ----

AuthStatusBadge::AuthStatusBadge(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_dot = new ColorDot(ColorName::gray, this);
    layout->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, palette::color(ColorName::secondary, p));
    m_label->setPalette(p);
    layout->addWidget(m_label);
    layout->addStretch();
    setStatus(AuthStatus::unknown);
}

void AuthStatusBadge::setStatus(AuthStatus status) {
    m_status = status;
    ColorName color = ColorName::gray;
    QString text;
    switch (status) {
    case AuthStatus::unknown:
        text = QStringLiteral("Checking…");
        break;
    case AuthStatus::authenticated:
        color = ColorName::green;
        text = QStringLiteral("Connected via Claude Code");
        break;
    case AuthStatus::expired:
        color = ColorName::orange;
        text = QStringLiteral("Token expired");
        break;
    case AuthStatus::noCredentials:
        text = QStringLiteral("Not connected");
        break;
    }
    m_dot->setColor(color);
    m_label->setText(text);
    setAccessibleName(QStringLiteral("Status"));
    setAccessibleDescription(text);
}

QString AuthStatusBadge::text() const {
    return m_label->text();
}

// ---- pane ----

UsageSettingsPane::UsageSettingsPane(UsageService* usageService, QWidget* parent)
    : SettingsForm(QStringLiteral("Claude Usage"), parent)
    , m_service(usageService) {

    SettingsSection* display = addSection(QStringLiteral("Usage Display"));
    m_showUsage = new QCheckBox(QStringLiteral("Show usage in tray popover"));
    m_showUsage->setAccessibleName(m_showUsage->text());
    display->addWidget(m_showUsage);
    display->addCaption(
        QStringLiteral("Displays your Claude subscription usage (5-hour session and 7-day weekly) "
                       "in the popover header. Only shown when viewing Claude sessions."),
        ColorName::secondary);
    auto* styles = new QWidget;
    auto* styleLayout = new QHBoxLayout(styles);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    styleLayout->setSpacing(0);
    m_style = new QButtonGroup(this);
    m_style->setExclusive(true);
    const std::pair<UsageDisplayStyle, QString> choices[] = {
        {UsageDisplayStyle::hairline, QStringLiteral("Hairline")},
        {UsageDisplayStyle::hero, QStringLiteral("Hero")}};
    for (const auto& [value, label] : choices) {
        auto* button = new QToolButton(styles);
        button->setText(label);
        button->setAccessibleName(label);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_style->addButton(button, static_cast<int>(value));
        styleLayout->addWidget(button);
    }
    m_styleRow = display->addRow(QStringLiteral("Display style"), styles);

    SettingsSection* auth = addSection(QStringLiteral("Authentication"));
    m_badge = new AuthStatusBadge;
    auth->addRow(QStringLiteral("Status"), m_badge);
    m_authHint = auth->addCaption(QString(), ColorName::secondary);
    m_authHint->setObjectName(QStringLiteral("usage-auth-hint"));
    // A request the server refused gives no figures; the reason is told here and in the panel.
    m_error = auth->addCaption(QString(), ColorName::red);
    m_error->setObjectName(QStringLiteral("usage-error"));

    SettingsSection* refresh = addSection(QStringLiteral("Refresh"));
    m_interval = new QComboBox;
    for (const int seconds : kIntervals)
        m_interval->addItem(intervalLabel(seconds), seconds);
    refresh->addRow(QStringLiteral("Refresh interval"), m_interval);
    refresh->addCaption(
        QStringLiteral("How often usage data is fetched. Each refresh makes a minimal API request."),
        ColorName::secondary);

    SettingsSection* thresholds = addSection(QStringLiteral("Notification Thresholds"));
    m_notify75 = new QCheckBox(QStringLiteral("75% usage"));
    m_notify90 = new QCheckBox(QStringLiteral("90% usage"));
    m_notify95 = new QCheckBox(QStringLiteral("95% usage"));
    for (QCheckBox* box : {m_notify75, m_notify90, m_notify95}) {
        box->setAccessibleName(box->text());
        thresholds->addWidget(box);
    }
    thresholds->addCaption(
        QStringLiteral("Get notified when either your session or weekly usage crosses these thresholds."),
        ColorName::secondary);
    finish();

    // Filled first, then connected: no handler runs for what the pane shows at first.
    fill();
    connect(m_showUsage, &QCheckBox::toggled, m_service, &UsageService::setShowUsage);
    connect(m_style, &QButtonGroup::idClicked, m_service,
            [this](int id) { m_service->setDisplayStyle(static_cast<UsageDisplayStyle>(id)); });
    connect(m_interval, &QComboBox::activated, m_service,
            [this](int index) { m_service->setRefreshIntervalSeconds(m_interval->itemData(index).toInt()); });
    connect(m_notify75, &QCheckBox::toggled, m_service, &UsageService::setNotifyAt75);
    connect(m_notify90, &QCheckBox::toggled, m_service, &UsageService::setNotifyAt90);
    connect(m_notify95, &QCheckBox::toggled, m_service, &UsageService::setNotifyAt95);
    for (auto signal : {&UsageService::showUsageChanged, &UsageService::displayStyleChanged,
                        &UsageService::refreshIntervalSecondsChanged, &UsageService::authStatusChanged,
                        &UsageService::notifyAt75Changed, &UsageService::notifyAt90Changed,
                        &UsageService::notifyAt95Changed, &UsageService::lastErrorChanged})
        connect(m_service, signal, this, &UsageSettingsPane::fill);
}

void UsageSettingsPane::fill() {
    const QSignalBlocker b1(m_showUsage), b2(m_style), b3(m_interval), b4(m_notify75), b5(m_notify90),
        b6(m_notify95);
    m_showUsage->setChecked(m_service->showUsage());
    m_styleRow->setVisible(m_service->showUsage());
    if (QAbstractButton* button = m_style->button(static_cast<int>(m_service->displayStyle())))
        button->setChecked(true);
    // A stored interval that is none of the four shows no choice.
    m_interval->setCurrentIndex(m_interval->findData(m_service->refreshIntervalSeconds()));
    m_notify75->setChecked(m_service->notifyAt75());
    m_notify90->setChecked(m_service->notifyAt90());
    m_notify95->setChecked(m_service->notifyAt95());
    m_badge->setStatus(m_service->authStatus());
    QString hint;
    if (m_service->authStatus() == AuthStatus::noCredentials)
        hint = QStringLiteral("Install Claude Code and run `claude login` to enable usage tracking.");
    else if (m_service->authStatus() == AuthStatus::expired)
        hint = QStringLiteral("Your Claude Code token has expired. Run `claude login` to refresh it.");
    m_authHint->setText(hint);
    m_authHint->setVisible(!hint.isEmpty());
    m_error->setText(m_service->lastError());
    m_error->setVisible(!m_service->lastError().isEmpty());
}

void UsageSettingsPane::showEvent(QShowEvent* event) {
    SettingsForm::showEvent(event);
    startTask(this, "check the agent sign-in", checkSignIn());
}

QCoro::Task<void> UsageSettingsPane::checkSignIn() {
    // Tied to the pane: a result that comes after the pane has gone is dropped.
    QPointer<UsageSettingsPane> self(this);
    const std::optional<QString> token = co_await ClaudeCredentialsReader::accessToken();
    if (!self)
        co_return;
    if (token) {
        m_service->setAuthStatus(AuthStatus::authenticated);
        co_return;
    }
    const bool expired = co_await ClaudeCredentialsReader::isTokenExpired();
    if (!self)
        co_return;
    m_service->setAuthStatus(expired ? AuthStatus::expired : AuthStatus::noCredentials);
}

} // namespace quorvel
