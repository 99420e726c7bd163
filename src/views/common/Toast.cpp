#include "views/common/Toast.h"
#include "model/DisplayText.h"

#include "views/common/Palette.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace quorvel {

namespace {

constexpr int kSpacing = 6;
constexpr int kCapsuleHorizontalPadding = 12;
constexpr int kCapsuleVerticalPadding = 8;
constexpr int kTopMargin = 8;
constexpr int kSideMargin = 12;
// Room around the capsule for its shadow (blur 4, two points down).
constexpr int kShadowMargin = 6;
constexpr int kEnterMs = 250;
constexpr int kLeaveMs = 200;

QFont messageFont() {
    return textstyle::font(TextStyle::callout);
}

QFont iconFont() {
    return textstyle::font(TextStyle::callout, QFont::Bold);
}

int iconSize() {
    return QFontMetrics(iconFont()).height();
}

QColor statusColor(GitToast::Style style, const QPalette& colors) {
    return palette::color(style == GitToast::Style::success ? ColorName::green : ColorName::red, colors);
}

QString statusSymbol(GitToast::Style style) {
    return style == GitToast::Style::success ? QStringLiteral("checkmark.circle.fill")
                                             : QStringLiteral("xmark.circle.fill");
}

} // namespace

// ---- banner ----

ToastBanner::ToastBanner(GitToast toast, QWidget* parent)
    : QWidget(parent)
    , m_toast(std::move(toast)) {
    setObjectName(QStringLiteral("toastBanner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(accessibleLabel(m_toast));
}

QString ToastBanner::accessibleLabel(const GitToast& toast) {
    return (toast.style == GitToast::Style::success ? QStringLiteral("Success: ")
                                                    : QStringLiteral("Error: ")) +
           toast.message;
}

QSize ToastBanner::sizeHint() const {
    const QFontMetrics metrics(messageFont());
    // A point of slack: eliding measures in fractions, the advance is rounded.
    const int content = iconSize() + kSpacing + metrics.horizontalAdvance(m_toast.message) + 2;
    const int height = std::max(iconSize(), metrics.height());
    return {content + 2 * kCapsuleHorizontalPadding + 2 * kShadowMargin,
            height + 2 * kCapsuleVerticalPadding + 2 * kShadowMargin};
}

QRect ToastBanner::capsuleRect() const {
    return rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

QString ToastBanner::shownText() const {
    const int available = capsuleRect().width() - 2 * kCapsuleHorizontalPadding - iconSize() - kSpacing;
    // Single line: line breaks in outside text would otherwise start a second one.
    const QString line = isolatedLine(m_toast.message);
    return QFontMetrics(messageFont()).elidedText(line, Qt::ElideRight, std::max(0, available));
}

void ToastBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const QColor status = statusColor(m_toast.style, colors);
    const QRectF capsule = QRectF(capsuleRect());
    const qreal radius = capsule.height() / 2;

    // The shadow: black at 10 %, about 4 points of blur, 2 points down.
    painter.setPen(Qt::NoPen);
    for (int step = 4; step >= 1; --step) {
        QPainterPath shadow;
        const QRectF area = capsule.translated(0, 2).adjusted(-step, -step, step, step);
        shadow.addRoundedRect(area, radius + step, radius + step);
        painter.fillPath(shadow, QColor(0, 0, 0, 26 / 4 + (4 - step) * 3));
    }

    // An opaque base under the 12 % tint, so the content beneath does not show through the text.
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    painter.fillPath(path, colors.color(QPalette::Window));
    painter.fillPath(path, palette::withOpacity(status, 0.12));

    const int icon = iconSize();
    const QRect content = capsuleRect().adjusted(kCapsuleHorizontalPadding, kCapsuleVerticalPadding,
                                                 -kCapsuleHorizontalPadding, -kCapsuleVerticalPadding);
    const QRect iconRect(content.left(), content.center().y() - icon / 2, icon, icon);
    painter.drawPixmap(iconRect, symbols::tintedPixmap(statusSymbol(m_toast.style), QSize(icon, icon), status,
                                                       devicePixelRatioF()));
    painter.setFont(messageFont());
    painter.setPen(palette::color(ColorName::primary, colors));
    const QRect textRect = content.adjusted(icon + kSpacing, 0, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

// ---- overlay ----

ToastOverlay::ToastOverlay(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("toastOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

QRect ToastOverlay::bannerGeometry(const ToastBanner* banner) const {
    const QSize hint = banner->sizeHint();
    const int width =
        std::min(hint.width(), std::max(0, this->width() - 2 * kSideMargin + 2 * kShadowMargin));
    return {(this->width() - width) / 2, kTopMargin - kShadowMargin, width, hint.height()};
}

void ToastOverlay::setToast(const std::optional<GitToast>& toast) {
    if (toast == m_toast)
        return;
    m_toast = toast;
    if (m_banner)
        dismiss(m_banner);
    m_banner = nullptr;
    if (!toast)
        return;

    auto* banner = new ToastBanner(*toast, this);
    m_banner = banner;
    const QRect target = bannerGeometry(banner);
    banner->setGeometry(target);
    banner->show();
    banner->raise();

    // Moves in from the top edge while it fades in.
    auto* opacity = new QGraphicsOpacityEffect(banner);
    opacity->setOpacity(0);
    banner->setGraphicsEffect(opacity);
    auto* enter = new QParallelAnimationGroup(banner);
    auto* fade = new QPropertyAnimation(opacity, "opacity", enter);
    fade->setDuration(kEnterMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    auto* move = new QPropertyAnimation(banner, "pos", enter);
    move->setDuration(kEnterMs);
    move->setStartValue(QPoint(target.x(), -target.height()));
    move->setEndValue(target.topLeft());
    move->setEasingCurve(QEasingCurve::OutCubic);
    QPointer<ToastBanner> guard(banner);
    connect(enter, &QAbstractAnimation::finished, banner, [guard] {
        // Without the effect the banner paints directly (crisper text, no offscreen pass).
        if (guard)
            guard->setGraphicsEffect(nullptr);
    });
    enter->start(QAbstractAnimation::DeleteWhenStopped);
}

void ToastOverlay::dismiss(ToastBanner* banner) {
    // An entrance still running would animate the effect replaced below.
    for (QAbstractAnimation* running : banner->findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly))
        delete running;
    auto* opacity = new QGraphicsOpacityEffect(banner);
    opacity->setOpacity(1);
    banner->setGraphicsEffect(opacity);
    auto* fade = new QPropertyAnimation(opacity, "opacity", banner);
    fade->setDuration(kLeaveMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InCubic);
    connect(fade, &QAbstractAnimation::finished, banner, &QObject::deleteLater);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ToastOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_banner)
        return;
    // An entrance still running would move the banner back to where the old size put it.
    for (QAbstractAnimation* running :
         m_banner->findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly))
        delete running;
    m_banner->setGraphicsEffect(nullptr);
    m_banner->setGeometry(bannerGeometry(m_banner));
}

} // namespace quorvel
