#include "views/common/DiffStatsLine.h"

#include "views/common/Palette.h"
#include "views/common/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace quorvel {

QString fileCountText(int fileCount) {
    return QString::number(fileCount) + (fileCount == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

DiffStatsLine::DiffStatsLine(QWidget* parent)
    : DiffStatsLine(0, 0, 0, parent) {}

DiffStatsLine::DiffStatsLine(int totalAdditions, int totalDeletions, int fileCount, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("diffStatsLine"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto makeLabel = [this, layout](const QFont& font) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setFont(font);
        layout->addWidget(label, 0, Qt::AlignVCenter);
        return label;
    };
    m_additionsLabel = makeLabel(textstyle::monospaced(TextStyle::caption));
    m_deletionsLabel = makeLabel(textstyle::monospaced(TextStyle::caption));
    m_filesLabel = makeLabel(textstyle::font(TextStyle::caption));
    layout->addStretch(1);
    applyColors();
    m_additions = -1; // forces the first setStats to write the labels
    setStats(totalAdditions, totalDeletions, fileCount);
}

void DiffStatsLine::setStats(int totalAdditions, int totalDeletions, int fileCount) {
    if (totalAdditions == m_additions && totalDeletions == m_deletions && fileCount == m_fileCount)
        return;
    m_additions = totalAdditions;
    m_deletions = totalDeletions;
    m_fileCount = fileCount;
    m_additionsLabel->setText(QStringLiteral("+") + QString::number(totalAdditions));
    m_deletionsLabel->setText(QStringLiteral("-") + QString::number(totalDeletions));
    m_filesLabel->setText(fileCountText(fileCount));
    setAccessibleName(text());
}

QString DiffStatsLine::text() const {
    return m_additionsLabel->text() + QLatin1Char(' ') + m_deletionsLabel->text() + QLatin1Char(' ') +
           m_filesLabel->text();
}

void DiffStatsLine::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void DiffStatsLine::applyColors() {
    auto tint = [this](QLabel* label, ColorName name) {
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, palette::color(name, palette()));
        label->setPalette(colors);
    };
    tint(m_additionsLabel, ColorName::green);
    tint(m_deletionsLabel, ColorName::red);
    tint(m_filesLabel, ColorName::secondary);
}

} // namespace quorvel
