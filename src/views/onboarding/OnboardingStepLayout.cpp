#include "views/onboarding/OnboardingStepLayout.h"

#include "views/common/Divider.h"
#include "views/common/Fade.h"
#include "views/common/Motion.h"
#include "views/common/ProminentStyle.h"
#include "views/common/RevealTransitions.h"
#include "views/common/Symbols.h"
#include "views/onboarding/OnboardingViewModel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QColor mixed(const QColor& from, const QColor& to, qreal t) {
    const auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

QLabel* coloredLabel(const QString& text, const QFont& font, ColorName color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::color(color, p));
    label->setPalette(p);
    return label;
}

} // namespace

QLabel* onboardingText(const QString& text, TextStyle style, ColorName color, int maxWidth, QWidget* parent) {
    QLabel* label = coloredLabel(text, textstyle::font(style), color, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    // A fixed width: a wrapping label placed in a centred column would otherwise be squeezed.
    label->setFixedWidth(maxWidth);
    label->setMinimumHeight(label->heightForWidth(maxWidth));
    return label;
}

QPushButton* onboardingProminentButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    makeProminent(button);
    return button;
}

// ---- step layout ----

OnboardingStepLayout::OnboardingStepLayout(const QString& icon, ColorName iconColor, const QString& title,
                                           const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 0, 40, 0);
    layout->setSpacing(16);
    layout->addStretch();

    auto* symbol = new QLabel(this);
    symbol->setPixmap(symbols::tintedPixmap(icon, QSize(48, 48), palette::color(iconColor, palette()),
                                            devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignHCenter);
    // Decorative: the title says what the step is, so the picture has no name to read out.
    m_title = coloredLabel(title, textstyle::font(TextStyle::title, QFont::Bold), ColorName::primary, this);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setAccessibleName(title);
    QLabel* sub = coloredLabel(subtitle, textstyle::font(TextStyle::body), ColorName::secondary, this);
    sub->setAlignment(Qt::AlignHCenter);
    auto* contentWidget = new QWidget(this);
    m_content = new QVBoxLayout(contentWidget);
    m_content->setContentsMargins(0, 8, 0, 0);
    m_content->setSpacing(12);
    m_content->setAlignment(Qt::AlignHCenter);

    for (QWidget* item : {static_cast<QWidget*>(symbol), static_cast<QWidget*>(m_title),
                          static_cast<QWidget*>(sub), contentWidget}) {
        layout->addWidget(item, 0, Qt::AlignHCenter);
        m_items.append(item);
    }
    layout->addStretch();
}

QString OnboardingStepLayout::title() const {
    return m_title->text();
}

void OnboardingStepLayout::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    if (!motion::transitionsEnabled())
        return;
    // The symbol, title, subtitle and content rise into place one after the other, fading in
    // (cosmetic; nothing waits on it).
    struct Entrance {
        int rise;
        int delayMs;
    };
    static constexpr Entrance kEntrances[] = {{8, 50}, {6, 100}, {6, 150}, {6, 200}};
    for (qsizetype i = 0; i < m_items.size() && i < qsizetype(std::size(kEntrances)); ++i) {
        QWidget* item = m_items[i];
        auto* effect = new RevealEffect(-kEntrances[i].rise);
        item->setGraphicsEffect(effect); // the item owns the effect, the effect its fade
        auto* fade = new Fade(
            kEntranceMs, QEasingCurve::OutCubic, [effect](qreal value) { effect->setProgress(value); },
            effect);
        QPointer<QWidget> guard(item);
        connect(fade, &Fade::finished, item, [guard, effect] {
            if (guard && guard->graphicsEffect() == effect)
                guard->setGraphicsEffect(nullptr);
        });
        QTimer::singleShot(kEntrances[i].delayMs, fade, [fade] { fade->setOn(true); });
    }
}

// ---- outcome label ----

OnboardingOutcomeLabel::OnboardingOutcomeLabel(const QString& symbol, const QString& text, ColorName color,
                                               TextStyle style, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QFont font = textstyle::font(style);
    const int size = QFontMetrics(font).height();
    auto* icon = new QLabel(this);
    icon->setPixmap(symbols::tintedPixmap(symbol, QSize(size, size), palette::color(color, palette()),
                                          devicePixelRatioF()));
    layout->addWidget(icon);
    m_text = coloredLabel(text, font, color, this);
    // Long texts (an error message) wrap within a fixed width; short ones keep their line.
    if (QFontMetrics(font).horizontalAdvance(text) > 340) {
        m_text->setWordWrap(true);
        m_text->setFixedWidth(340);
        m_text->setMinimumHeight(m_text->heightForWidth(340));
    }
    // The text follows its symbol; room left over goes after it (the lists are leading-aligned).
    layout->addWidget(m_text);
    layout->addStretch();
    setAccessibleName(text);
}

QString OnboardingOutcomeLabel::text() const {
    return m_text->text();
}

// ---- navigation bar ----

namespace {

// One dot per page; the lit one moves with an ease-in-out fade of both dots' fills.
class StepDots : public QWidget {
public:
    explicit StepDots(QWidget* parent)
        : QWidget(parent)
        , m_fade(new Fade(
              200, QEasingCurve::InOutQuad, [this](qreal) { update(); }, this)) {
        setFixedSize(OnboardingViewModel::kStepCount * 7 + (OnboardingViewModel::kStepCount - 1) * 6, 7);
        m_fade->jumpTo(true);
    }
    int current = 0;

    void setCurrent(int step) {
        if (step == current)
            return;
        m_previous = current;
        current = step;
        m_fade->jumpTo(false);
        m_fade->setOn(true);
        update();
    }
    bool isMoving() const { return m_fade->isRunning(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor lit = palette::color(ColorName::accent, palette());
        const QColor dim = palette::withOpacity(palette::color(ColorName::secondary, palette()), 0.3);
        const qreal t = m_fade->value();
        for (int i = 0; i < OnboardingViewModel::kStepCount; ++i) {
            QColor fill = dim;
            if (i == current)
                fill = mixed(dim, lit, t);
            else if (i == m_previous)
                fill = mixed(lit, dim, t);
            painter.setBrush(fill);
            painter.drawEllipse(QRectF(i * 13, 0, 7, 7));
        }
    }

private:
    Fade* m_fade;
    int m_previous = -1;
};

} // namespace

OnboardingNavigationBar::OnboardingNavigationBar(OnboardingViewModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new Divider(this));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 16, 20, 16);
    m_back = new QPushButton(QStringLiteral("Back"), this);
    m_back->setAccessibleName(QStringLiteral("Back"));
    // Invisible on the first page but keeping its place, so the row does not shift.
    QSizePolicy keep = m_back->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_back->setSizePolicy(keep);
    row->addWidget(m_back);
    row->addStretch();
    m_dots = new StepDots(this);
    m_dots->setAccessibleName(QStringLiteral("Setup progress"));
    row->addWidget(m_dots);
    row->addStretch();
    m_continue = onboardingProminentButton(QString(), this);
    m_continue->setDefault(true);
    row->addWidget(m_continue);
    outer->addLayout(row);

    connect(m_back, &QPushButton::clicked, m_model, &OnboardingViewModel::goBack);
    connect(m_continue, &QPushButton::clicked, this, &OnboardingNavigationBar::continueClicked);
    connect(m_model, &OnboardingViewModel::currentStepChanged, this, &OnboardingNavigationBar::updateState);
    updateState();
}

int OnboardingNavigationBar::currentDot() const {
    return static_cast<StepDots*>(m_dots)->current;
}

bool OnboardingNavigationBar::dotsAreMoving() const {
    return static_cast<StepDots*>(m_dots)->isMoving();
}

void OnboardingNavigationBar::updateState() {
    const auto step = m_model->currentStep();
    const bool first = step == OnboardingViewModel::Step::welcome;
    m_back->setVisible(!first);
    m_back->setEnabled(!first);
    const QString title = OnboardingViewModel::continueTitle(step);
    m_continue->setText(title);
    m_continue->setAccessibleName(title);
    static_cast<StepDots*>(m_dots)->setCurrent(static_cast<int>(step));
    m_dots->setAccessibleDescription(QStringLiteral("Step %1 of %2").arg(static_cast<int>(step) + 1).arg(7));
    m_dots->update();
}

} // namespace quorvel
