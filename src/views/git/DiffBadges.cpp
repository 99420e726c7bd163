#include "views/git/DiffBadges.h"
#include "model/DisplayText.h"

#include "views/common/DiffStatsLine.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/git/GitToolbarLogic.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kPartSpacing = 4;
constexpr int kDotSize = 6;

QColor statusColor(BranchDiffSummary::FileChange::Status status, const QPalette& colors) {
    using Status = BranchDiffSummary::FileChange::Status;
    switch (status) {
    case Status::added:
        return palette::color(ColorName::green, colors);
    case Status::deleted:
        return palette::color(ColorName::red, colors);
    case Status::renamed:
        return palette::color(ColorName::blue, colors);
    case Status::modified:
        break;
    }
    return palette::color(ColorName::primary, colors);
}

void tint(QWidget* widget, const QColor& color) {
    QPalette colors = widget->palette();
    colors.setColor(QPalette::WindowText, color);
    widget->setPalette(colors);
}

// A file name shortened in the middle to the width it is given.
class MiddleElidedLabel : public QLabel {
public:
    MiddleElidedLabel(const QString& text, QWidget* parent)
        : QLabel(parent)
        , m_full(text) {
        setTextFormat(Qt::PlainText);
        setAccessibleName(text);
        setMinimumWidth(20);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(m_full), QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(isolatedLine(m_full), Qt::ElideMiddle, width()));
    }

private:
    QString m_full;
};

// The section title of a popover: a symbol and a bold caption in the tint colour.
QWidget* sectionHeader(const QString& title, const QString& symbol, const QColor& tintColor,
                       QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const QFont font = textstyle::font(TextStyle::caption, QFont::Bold);
    auto* icon = new QLabel(header);
    const int size = QFontMetrics(font).height();
    if (symbol == QLatin1String("circle.fill")) {
        QPixmap dot(size * 2, size * 2);
        dot.setDevicePixelRatio(2);
        dot.fill(Qt::transparent);
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tintColor);
        painter.drawEllipse(QRectF(size * 0.2, size * 0.2, size * 0.6, size * 0.6));
        icon->setPixmap(dot);
    } else {
        icon->setPixmap(
            symbols::tintedPixmap(symbol, QSize(size, size), tintColor, header->devicePixelRatioF()));
    }
    layout->addWidget(icon);
    QLabel* text = plainLabel(title, header);
    text->setFont(font);
    tint(text, tintColor);
    layout->addWidget(text);
    layout->addStretch(1);
    header->setAccessibleName(title);
    return header;
}

} // namespace

// ---- file list ----

FileChangeList::FileChangeList(const QList<BranchDiffSummary::FileChange>& files, int maxVisible,
                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("fileChangeList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const gittoolbar::FileListCap cap = gittoolbar::capFileList(files, maxVisible);
    QFont letterFont = textstyle::monospaced(TextStyle::caption2);
    letterFont.setBold(true);
    const QFont nameFont = textstyle::monospaced(TextStyle::caption);
    for (const BranchDiffSummary::FileChange& file : cap.shown) {
        auto* row = new QWidget(this);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(4);
        const QColor color = statusColor(file.status, palette());
        QLabel* letter = plainLabel(gittoolbar::statusLetter(file.status), row);
        letter->setFont(letterFont);
        letter->setFixedWidth(14);
        letter->setAlignment(Qt::AlignCenter);
        tint(letter, color);
        rowLayout->addWidget(letter);
        auto* name = new MiddleElidedLabel(gittoolbar::fileName(file.path), row);
        name->setFont(nameFont);
        tint(name, color);
        rowLayout->addWidget(name, 1);
        row->setAccessibleName(gittoolbar::statusLetter(file.status) + QLatin1Char(' ') +
                               gittoolbar::fileName(file.path));
        layout->addWidget(row);
    }
    if (cap.leftOut >= 1) {
        QLabel* more =
            plainLabel(QStringLiteral("+") + QString::number(cap.leftOut) + QStringLiteral(" more"), this);
        more->setObjectName(QStringLiteral("moreFiles"));
        more->setFont(textstyle::font(TextStyle::caption2));
        more->setContentsMargins(16, 0, 0, 0);
        tint(more, palette::color(ColorName::tertiary, palette()));
        layout->addWidget(more);
    }
}

// ---- popover content ----

DiffPopoverContent::DiffPopoverContent(Kind kind, const BranchDiffSummary& summary, QWidget* parent)
    : QWidget(parent) {
    setObjectName(kind == Kind::committed ? QStringLiteral("committedDiffPopover")
                                          : QStringLiteral("uncommittedDiffPopover"));
    setFixedWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    if (kind == Kind::committed) {
        layout->addWidget(sectionHeader(summary.displayLabel(), QStringLiteral("arrow.triangle.branch"),
                                        palette::color(ColorName::secondary, palette()), this));
        layout->addWidget(new DiffStatsLine(int(summary.totalAdditions), int(summary.totalDeletions),
                                            int(summary.files.size()), this));
        layout->addWidget(new FileChangeList(summary.files, kMaxVisibleFiles, this));
    } else {
        layout->addWidget(sectionHeader(QStringLiteral("Uncommitted"), QStringLiteral("circle.fill"),
                                        palette::color(ColorName::orange, palette()), this));
        layout->addWidget(new FileChangeList(summary.uncommittedFiles, kMaxVisibleFiles, this));
    }
}

// ---- badge ----

DiffBadge::DiffBadge(Kind kind, QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind) {
    setObjectName(kind == Kind::committed ? QStringLiteral("committedDiffBadge")
                                          : QStringLiteral("uncommittedDiffBadge"));
    setFont(textstyle::font(TextStyle::callout, QFont::Bold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    if (kind == Kind::uncommitted)
        setToolTip(QStringLiteral("Uncommitted changes"));
    connect(this, &QAbstractButton::clicked, this, &DiffBadge::togglePopover);
}

void DiffBadge::setSummary(const BranchDiffSummary& summary) {
    m_summary = summary;
    if (m_kind == Kind::committed)
        setToolTip(plainToolTip(summary.displayLabel()));
    const QString label = labelText();
    setAccessibleName(m_kind == Kind::committed ? summary.displayLabel() + QStringLiteral(": ") + label
                                                : QStringLiteral("Uncommitted changes: ") + label);
    updateGeometry();
    update();
    // An open popover shows the new figures.
    if (isPopoverPresented())
        rebuildPopover();
}

QList<DiffBadge::Part> DiffBadge::parts() const {
    const bool committed = m_kind == Kind::committed;
    const qint64 additions = committed ? m_summary.totalAdditions : m_summary.uncommittedAdditions;
    const qint64 deletions = committed ? m_summary.totalDeletions : m_summary.uncommittedDeletions;
    return {{QStringLiteral("+") + QString::number(additions), palette::color(ColorName::green, palette())},
            {QStringLiteral("-") + QString::number(deletions), palette::color(ColorName::red, palette())}};
}

QString DiffBadge::labelText() const {
    QStringList texts;
    for (const Part& part : parts())
        texts << part.text;
    return texts.join(QLatin1Char(' '));
}

QSize DiffBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = 12; // 6 of padding on each side
    if (m_kind == Kind::uncommitted)
        width += kDotSize + kPartSpacing;
    const QList<Part> all = parts();
    for (int i = 0; i < all.size(); ++i)
        width += metrics.horizontalAdvance(all[i].text) + (i ? kPartSpacing : 0);
    return {width, metrics.height() + 10};
}

void DiffBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintAnchorGround(painter, *this, isPopoverPresented());
    int x = 6;
    const int middle = height() / 2;
    if (m_kind == Kind::uncommitted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::color(ColorName::orange, palette()));
        painter.drawEllipse(QRectF(x, middle - kDotSize / 2.0, kDotSize, kDotSize));
        x += kDotSize + kPartSpacing;
    }
    painter.setFont(font());
    const QFontMetrics metrics(font());
    for (const Part& part : parts()) {
        painter.setPen(part.color);
        const int width = metrics.horizontalAdvance(part.text);
        painter.drawText(QRect(x, 0, width, height()), Qt::AlignVCenter | Qt::AlignLeft, part.text);
        x += width + kPartSpacing;
    }
    paintAnchorFocus(painter, *this);
}

void DiffBadge::togglePopover() {
    if (isPopoverPresented()) {
        m_popover->close();
        return;
    }
    rebuildPopover();
    m_popover->showBelow();
    update();
}

void DiffBadge::rebuildPopover() {
    const bool wasOpen = isPopoverPresented();
    if (!m_popover) {
        m_popover = new GitPopover(this);
        m_popover->setObjectName(m_kind == Kind::committed ? QStringLiteral("committedDiffPopoverWindow")
                                                           : QStringLiteral("uncommittedDiffPopoverWindow"));
        auto* layout = new QVBoxLayout(m_popover);
        layout->setContentsMargins(0, 0, 0, 0);
        connect(m_popover, &GitPopover::closed, this, qOverload<>(&QWidget::update));
    }
    QLayout* layout = m_popover->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(new DiffPopoverContent(m_kind, m_summary, m_popover));
    if (wasOpen)
        m_popover->adjustSize();
}

} // namespace quorvel
