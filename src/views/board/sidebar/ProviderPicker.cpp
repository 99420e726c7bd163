#include "views/board/sidebar/ProviderPicker.h"

#include "views/common/FocusRing.h"
#include "views/common/Palette.h"
#include "views/common/TextStyle.h"

#include <QPainter>

namespace quorvel {

namespace {

constexpr int kPadding = 3;
constexpr int kGap = 2;

// A segment: only its title, drawn white on the accent capsule when chosen.
class Segment : public QAbstractButton {
public:
    Segment(const QString& title, QWidget* parent)
        : QAbstractButton(parent) {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(textstyle::font(TextStyle::body));
        painter.setPen(isChecked() ? palette::prominentText(palette())
                                   : palette::color(ColorName::secondary, palette()));
        painter.drawText(rect(), Qt::AlignCenter, text());
        paintCapsuleFocusRing(painter, *this);
    }
};

} // namespace

ProviderPicker::ProviderPicker(QWidget* parent)
    : QWidget(parent)
    , m_claude(new Segment(QStringLiteral("Claude"), this))
    , m_codex(new Segment(QStringLiteral("Codex"), this)) {
    setAccessibleName(QStringLiteral("Provider"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_claude->setChecked(true);
    connect(m_claude, &QAbstractButton::clicked, this, [this] {
        m_claude->setChecked(m_selection == Provider::claude);
        emit providerChosen(Provider::claude);
    });
    connect(m_codex, &QAbstractButton::clicked, this, [this] {
        m_codex->setChecked(m_selection == Provider::codex);
        emit providerChosen(Provider::codex);
    });
    m_slide.setDuration(200);
    m_slide.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_highlight = value.toRectF();
        update();
    });
}

QAbstractButton* ProviderPicker::segment(Provider provider) const {
    return provider == Provider::claude ? m_claude : m_codex;
}

void ProviderPicker::setSelection(Provider provider) {
    m_claude->setChecked(provider == Provider::claude);
    m_codex->setChecked(provider == Provider::codex);
    if (provider == m_selection)
        return;
    m_selection = provider;
    m_slide.stop();
    if (isVisible()) {
        m_slide.setStartValue(m_highlight);
        m_slide.setEndValue(segmentRect(provider));
        m_slide.start();
    } else {
        m_highlight = segmentRect(provider);
        update();
    }
}

QRectF ProviderPicker::segmentRect(Provider provider) const {
    const qreal w = (width() - 2 * kPadding - kGap) / 2.0;
    const qreal x = kPadding + (provider == Provider::claude ? 0 : w + kGap);
    return {x, qreal(kPadding), w, qreal(height() - 2 * kPadding)};
}

QSize ProviderPicker::sizeHint() const {
    const int text = fontMetrics().height();
    return {180, text + 10 + 2 * kPadding};
}

void ProviderPicker::resizeEvent(QResizeEvent*) {
    m_claude->setGeometry(segmentRect(Provider::claude).toRect());
    m_codex->setGeometry(segmentRect(Provider::codex).toRect());
    m_slide.stop();
    m_highlight = segmentRect(m_selection);
}

void ProviderPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::withOpacity(palette::color(ColorName::primary, palette()), 0.08));
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setBrush(palette::prominentFill(palette()));
    painter.drawRoundedRect(m_highlight, m_highlight.height() / 2.0, m_highlight.height() / 2.0);
}

} // namespace quorvel
