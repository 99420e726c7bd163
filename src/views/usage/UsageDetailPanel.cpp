#include "views/usage/UsageDetailPanel.h"

#include "usage/UsageFigures.h"
#include "usage/UsageService.h"
#include "views/common/ColorDot.h"
#include "views/common/Divider.h"
#include "views/common/Palette.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/usage/UsagePanelPlacement.h"
#include "views/usage/UsageTexts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace quorvel {

namespace {

// A flat gauge of 0-100 in the level's colour; values outside show empty or full.
class UsageGauge : public QWidget {
public:
    explicit UsageGauge(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void set(double value, const QColor& color) {
        m_value = std::isfinite(value) ? std::clamp(value, 0.0, 100.0) : 0.0;
        m_color = color;
        update();
    }
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        const qreal radius = track.height() / 2;
        painter.setBrush(palette::withOpacity(palette::color(ColorName::primary, palette()), 0.12));
        painter.drawRoundedRect(track, radius, radius);
        if (m_value > 0) {
            painter.setBrush(m_color);
            painter.drawRoundedRect(QRectF(0, 0, track.width() * m_value / 100.0, track.height()), radius,
                                    radius);
        }
    }

private:
    double m_value = 0;
    QColor m_color;
};

QLabel* styledLabel(const QString& text, TextStyle style, ColorName color, QWidget* parent,
                    QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textstyle::font(style, weight));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::color(color, p));
    label->setPalette(p);
    return label;
}

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// The panel window: draws nothing itself (its content draws the rounded background).
class PanelWindow : public QWidget {
public:
    PanelWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus) {
        setObjectName(QStringLiteral("usage-detail-panel"));
        setAccessibleName(QStringLiteral("Claude Usage"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(kUsagePanelSize);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
};

} // namespace

// ---- card row ----

UsageDetailCardRow::UsageDetailCardRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(styledLabel(title, TextStyle::subheadline, ColorName::primary, this, QFont::Bold));
    titles->addWidget(styledLabel(subtitle, TextStyle::caption2, ColorName::secondary, this));
    top->addLayout(titles);
    top->addStretch();
    m_percent = styledLabel(QString(), TextStyle::title3, ColorName::primary, this, QFont::Bold);
    QFont digits = textstyle::monospaced(TextStyle::title3);
    digits.setBold(true);
    m_percent->setFont(digits);
    top->addWidget(m_percent);
    layout->addLayout(top);
    m_gauge = new UsageGauge(this);
    layout->addWidget(m_gauge);
    m_reset = styledLabel(QString(), TextStyle::caption2, ColorName::tertiary, this);
    layout->addWidget(m_reset);
    setAccessibleName(title);
}

void UsageDetailCardRow::setFigures(double percentage, UsageLevel level, const QDateTime& resetDate,
                                    const QDateTime& now) {
    const QColor color = usageLevelColor(level, palette());
    m_percent->setText(QString::number(displayedPercent(percentage)) + QLatin1Char('%'));
    setLabelColor(m_percent, color);
    static_cast<UsageGauge*>(m_gauge)->set(percentage, color);
    m_reset->setText(QStringLiteral("Resets in ") + usageCountdownText(resetDate, now) +
                     QStringLiteral(" (") + usageResetTimeText(resetDate, now) + QLatin1Char(')'));
    setAccessibleDescription(m_percent->text() + QStringLiteral(", ") + m_reset->text());
}

QString UsageDetailCardRow::percentText() const {
    return m_percent->text();
}

QString UsageDetailCardRow::resetText() const {
    return m_reset->text();
}

double UsageDetailCardRow::gaugeValue() const {
    return static_cast<UsageGauge*>(m_gauge)->value();
}

// ---- content ----

UsageDetailPanelContent::UsageDetailPanelContent(UsageService* usageService, std::function<void()> onClose,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_service(usageService) {
    setObjectName(QStringLiteral("usage-detail-content"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(styledLabel(QStringLiteral("Claude Usage"), TextStyle::headline, ColorName::primary,
                                  this, QFont::Bold));
    header->addStretch();
    auto* close = new QToolButton(this);
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setIcon(symbols::tintedIcon(QStringLiteral("xmark"), palette::color(ColorName::secondary)));
    close->setIconSize(QSize(16, 16));
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, [onClose] {
        if (onClose)
            onClose();
    });
    header->addWidget(close);
    layout->addLayout(header);

    m_session =
        new UsageDetailCardRow(QStringLiteral("Session (5h)"), QStringLiteral("Rolling 5-hour window"), this);
    m_weekly =
        new UsageDetailCardRow(QStringLiteral("Weekly (7d)"), QStringLiteral("Rolling 7-day window"), this);
    layout->addWidget(m_session);
    layout->addWidget(m_weekly);
    layout->addWidget(new Divider(this));

    auto* signIn = new QHBoxLayout;
    signIn->setSpacing(6);
    m_signInDot = new ColorDot(ColorName::gray, this);
    m_signInDot->setDiameter(6);
    signIn->addWidget(m_signInDot, 0, Qt::AlignVCenter);
    m_signIn = styledLabel(QString(), TextStyle::caption, ColorName::secondary, this);
    signIn->addWidget(m_signIn);
    signIn->addStretch();
    layout->addLayout(signIn);
    m_error = styledLabel(QString(), TextStyle::caption2, ColorName::red, this);
    m_error->setWordWrap(true);
    layout->addWidget(m_error);
    layout->addStretch();

    connect(m_service, &UsageService::usageDataChanged, this, &UsageDetailPanelContent::refresh);
    connect(m_service, &UsageService::authStatusChanged, this, &UsageDetailPanelContent::refresh);
    connect(m_service, &UsageService::lastErrorChanged, this, &UsageDetailPanelContent::refresh);
    refresh();
}

QString UsageDetailPanelContent::signInText() const {
    return m_signIn->text();
}

void UsageDetailPanelContent::refresh() {
    const auto& data = m_service->usageData();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_session->setVisible(data.has_value());
    m_weekly->setVisible(data.has_value());
    if (data) {
        m_session->setFigures(sessionPercentage(*data, now), sessionLevel(*data, now), data->sessionResetDate,
                              now);
        m_weekly->setFigures(weeklyPercentage(*data), weeklyLevel(*data), data->weeklyResetDate, now);
    }
    ColorName dot = ColorName::gray;
    QString text;
    switch (m_service->authStatus()) {
    case AuthStatus::unknown:
        text = QStringLiteral("Unknown");
        break;
    case AuthStatus::authenticated:
        dot = ColorName::green;
        text = QStringLiteral("Connected");
        break;
    case AuthStatus::expired:
        dot = ColorName::orange;
        text = QStringLiteral("Token expired");
        break;
    case AuthStatus::noCredentials:
        text = QStringLiteral("No credentials");
        break;
    }
    m_signInDot->setColor(dot);
    m_signIn->setText(text);
    m_error->setText(m_service->lastError());
    m_error->setVisible(!m_service->lastError().isEmpty());
}

void UsageDetailPanelContent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background = palette().color(QPalette::Window);
    background.setAlphaF(0.97);
    painter.setPen(QPen(palette::color(ColorName::separator, palette()), 1));
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void UsageDetailPanelContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh(); // the countdowns are as of now
}

// ---- manager ----

UsageDetailPanelManager::UsageDetailPanelManager(QObject* parent)
    : QObject(parent) {}

UsageDetailPanelManager* UsageDetailPanelManager::shared() {
    // Never destroyed: its window must not outlive the application's windowing, so it is hidden
    // when the application quits and left to the process's end.
    static UsageDetailPanelManager* manager = [] {
        auto* made = new UsageDetailPanelManager();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, made, [made] { made->hidePanel(); });
        return made;
    }();
    return manager;
}

void UsageDetailPanelManager::configure(UsageService* usageService) {
    m_service = usageService;
    if (m_panel)
        setContent();
}

void UsageDetailPanelManager::setContent() {
    QLayout* layout = m_panel->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_service)
        layout->addWidget(new UsageDetailPanelContent(
            m_service, [this] { hidePanel(); }, m_panel));
}

QWidget* UsageDetailPanelManager::makePanel() {
    if (m_panel)
        return m_panel;
    m_panel = new PanelWindow();
    m_level = kUsagePanelInitialLevel;
    if (m_service)
        setContent();
    return m_panel;
}

int UsageDetailPanelManager::windowLevel(const QWidget* window) {
    if (!window)
        return 0;
    const Qt::WindowFlags flags = window->windowFlags();
    if ((flags & Qt::WindowType_Mask) == Qt::Popup)
        return kUsagePanelInitialLevel;
    if (flags & Qt::WindowStaysOnTopHint)
        return 3; // floating
    return 0;
}

void UsageDetailPanelManager::showPanel(QWidget* anchor) {
    QWidget* panel = makePanel();
    QList<UsageScreenArea> screens;
    int primary = -1;
    const QList<QScreen*> all = QGuiApplication::screens();
    for (qsizetype i = 0; i < all.size(); ++i) {
        screens.append({all[i]->geometry(), all[i]->availableGeometry()});
        if (all[i] == QGuiApplication::primaryScreen())
            primary = static_cast<int>(i);
    }
    const std::optional<QRect> anchorFrame =
        anchor ? std::optional(anchor->window()->frameGeometry()) : std::nullopt;
    const UsagePanelPlacement placement = placeUsagePanel(anchorFrame, windowLevel(anchor), screens, primary);
    if (placement.level)
        m_level = *placement.level;

    // Native Wayland lets no client place a window: there the panel is a child of the popover's
    // window, placed relative to it.
    if (anchor && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        panel->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        panel->winId();
        if (QWindow* handle = panel->windowHandle())
            handle->setTransientParent(anchor->window()->windowHandle());
    }
    QPointer<QWidget> guard(panel);
    QTimer::singleShot(0, this, [this, guard, origin = placement.origin] {
        if (!guard)
            return;
        guard->setGeometry(QRect(origin, kUsagePanelSize));
        guard->show();
        guard->raise();
        setVisibleFlag(true);
    });
}

void UsageDetailPanelManager::hidePanel() {
    if (m_panel)
        m_panel->hide();
    setVisibleFlag(false);
}

void UsageDetailPanelManager::setVisibleFlag(bool visible) {
    if (m_isVisible == visible)
        return;
    m_isVisible = visible;
    emit isVisibleChanged();
}

} // namespace quorvel
