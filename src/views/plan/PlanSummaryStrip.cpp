#include "views/plan/PlanSummaryStrip.h"

#include "views/common/ColorDot.h"
#include "views/common/Palette.h"
#include "views/common/TextStyle.h"
#include "views/plan/PlanViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace quorvel {

namespace {

void setSecondary(QLabel* label) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::color(ColorName::secondary, label->palette()));
    label->setPalette(p);
}

} // namespace

PlanSummaryStrip::PlanSummaryStrip(PlanViewModel* plan, QWidget* parent)
    : QWidget(parent)
    , m_plan(plan) {
    setObjectName(QStringLiteral("planSummaryStrip"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(16);
    for (ColorName color : {ColorName::secondary, ColorName::blue, ColorName::green}) {
        auto* count = new QWidget(this);
        auto* row = new QHBoxLayout(count);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new ColorDot(color, count));
        auto* label = new QLabel(count);
        label->setFont(textstyle::font(TextStyle::caption));
        setSecondary(label);
        row->addWidget(label);
        layout->addWidget(count);
        m_counts.append(count);
        m_countLabels.append(label);
    }
    layout->addStretch(1);
    m_progress = new QWidget(this);
    auto* progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    m_fraction = new QLabel(m_progress);
    m_fraction->setFont(textstyle::font(TextStyle::caption, QFont::Bold));
    setSecondary(m_fraction);
    m_bar = new QProgressBar(m_progress);
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(60);
    m_bar->setFixedHeight(6);
    m_bar->setAccessibleName(QStringLiteral("Achieved today"));
    QPalette barPalette = m_bar->palette();
    barPalette.setColor(QPalette::Highlight, palette::color(ColorName::green, palette()));
    m_bar->setPalette(barPalette);
    progress->addWidget(m_fraction);
    progress->addWidget(m_bar);
    layout->addWidget(m_progress);
    connect(plan, &PlanViewModel::plansChanged, this, &PlanSummaryStrip::refresh);
    refresh();
}

void PlanSummaryStrip::refresh() {
    const QList<PlanItem> items = m_plan->todayItems();
    int counts[3] = {0, 0, 0};
    for (const PlanItem& item : items)
        ++counts[static_cast<int>(item.status)];
    static const char* const labels[3] = {"focused", "in progress", "achieved"};
    for (int i = 0; i < 3; ++i) {
        m_counts[i]->setVisible(counts[i] > 0);
        m_countLabels[i]->setText(QStringLiteral("%1 %2").arg(counts[i]).arg(QLatin1String(labels[i])));
    }
    const int total = static_cast<int>(items.size());
    const int achieved = counts[static_cast<int>(PlanItemStatus::achieved)];
    m_progress->setVisible(total > 0);
    m_fraction->setText(QStringLiteral("%1/%2").arg(achieved).arg(total));
    m_bar->setRange(0, total > 0 ? total : 1);
    m_bar->setValue(achieved);
    setAccessibleName(shownTexts().join(QStringLiteral(", ")));
}

QStringList PlanSummaryStrip::shownTexts() const {
    QStringList texts;
    for (int i = 0; i < 3; ++i)
        if (!m_counts[i]->isHidden())
            texts.append(m_countLabels[i]->text());
    if (!m_progress->isHidden())
        texts.append(m_fraction->text());
    return texts;
}

void PlanSummaryStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::withOpacity(palette::color(ColorName::primary, palette()), 0.03));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace quorvel
