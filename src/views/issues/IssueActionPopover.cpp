#include "views/issues/IssueActionPopover.h"
#include "model/DisplayText.h"

#include "views/common/Badge.h"
#include "views/common/DiffStatsLine.h"
#include "views/common/Divider.h"
#include "views/common/FlowLayout.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/issues/IssueFilter.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/ProgressCaption.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kActionIconSide = 16;

// `symbol` centred on a square: a narrow glyph keeps the titles of the rows in one column.
QIcon squareIcon(const QString& symbol, const QColor& color, int side, qreal ratio) {
    QPixmap canvas(QSize(side, side) * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    const QPixmap glyph = symbols::tintedPixmap(symbol, QSize(side, side), color, ratio);
    const QSizeF size = glyph.deviceIndependentSize();
    QPainter painter(&canvas);
    painter.drawPixmap(QPointF((side - size.width()) / 2, (side - size.height()) / 2), glyph);
    painter.end();
    return QIcon(canvas);
}

constexpr int kWidth = 340;
constexpr int kPadding = 10;

QLabel* styledLabel(const QString& text, const QFont& font, ColorName color, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::color(color));
    label->setPalette(p);
    return label;
}

QString colorText(const QColor& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

} // namespace

IssueActionPopover::IssueActionPopover(const GitHubIssue& issue, const std::optional<IssueWorkLink>& link,
                                       std::function<void(IssueAction)> onAction, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_issue(issue)
    , m_link(link)
    , m_onAction(std::move(onAction)) {
    setObjectName(QStringLiteral("issueActionPopover"));
    setAccessibleName(QStringLiteral("Issue actions"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(10);
    const int inner = kWidth - 2 * kPadding;

    auto* summary = new QVBoxLayout;
    summary->setSpacing(8);
    summary->addWidget(styledLabel(QLatin1Char('#') + QString::number(issue.number),
                                   textstyle::monospaced(TextStyle::title3), ColorName::tertiary, this));
    if (link && link->branchName) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        const QColor green = palette::color(ColorName::green);
        auto* symbol = new QLabel(this);
        const int side = QFontMetrics(textstyle::font(TextStyle::caption2)).height();
        symbol->setPixmap(
            symbols::tintedPixmap(QStringLiteral("arrow.triangle.branch"), QSize(side, side), green));
        line->addWidget(symbol);
        const QFont font = textstyle::monospaced(TextStyle::caption);
        const QString elided =
            QFontMetrics(font).elidedText(isolatedLine(*link->branchName), Qt::ElideMiddle, inner - side - 4);
        QLabel* branch = styledLabel(elided, font, ColorName::green, this);
        branch->setAccessibleName(*link->branchName);
        branch->setToolTip(plainToolTip(*link->branchName));
        line->addWidget(branch, 1);
        summary->addLayout(line);
    }
    QLabel* title = styledLabel(issue.title, textstyle::font(TextStyle::headline), ColorName::primary, this);
    title->setWordWrap(true);
    summary->addWidget(title);

    const QString description = trimmedDescription(issue);
    if (!description.isEmpty()) {
        auto* box = new QFrame(this);
        box->setObjectName(QStringLiteral("issueDescription"));
        QColor fill = palette::color(ColorName::quaternary);
        fill.setAlphaF(0.22f * fill.alphaF());
        box->setStyleSheet(QStringLiteral("#issueDescription { background: %1; border-radius: 10px; }")
                               .arg(colorText(fill)));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        auto* scroll = new QScrollArea(box);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        QLabel* text =
            styledLabel(description, textstyle::font(TextStyle::callout), ColorName::secondary, scroll);
        text->setAccessibleName(QStringLiteral("Description"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setAutoFillBackground(false);
        scroll->setWidget(text);
        // As tall as the text, up to 180 points; the padding lies around that.
        const int textWidth = inner - 2 * kPadding - scroll->verticalScrollBar()->sizeHint().width();
        const int textHeight =
            QFontMetrics(text->font())
                .boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, description)
                .height();
        scroll->setFixedHeight(qMin(180, textHeight + 2));
        boxLayout->addWidget(scroll);
        summary->addWidget(box);
    }

    if (link) {
        m_diffLine = new QStackedWidget(this);
        auto* loading = new ProgressCaption(QStringLiteral("Loading diff…"), m_diffLine);
        m_diffLine->addWidget(loading);
        m_diffStats = new DiffStatsLine(m_diffLine);
        m_diffLine->addWidget(m_diffStats);
        m_diffLine->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_diffLine->hide();
        summary->addWidget(m_diffLine);
    }

    const QList<BadgeSpec> badges = issueBadges(issue);
    if (!badges.isEmpty()) {
        auto* flowHost = new QWidget(this);
        auto* flow = new FlowLayout(flowHost, 4);
        flow->setContentsMargins(0, 4, 0, 0);
        for (const BadgeSpec& badge : badges)
            flow->addWidget(new Badge(badge, flowHost));
        summary->addWidget(flowHost);
    }
    column->addLayout(summary);

    column->addWidget(new Divider(this));

    auto* actions = new QVBoxLayout;
    actions->setSpacing(2);
    for (const IssueActionItem& item : issuePopoverItems(issue, link)) {
        auto* button = new QPushButton(squareIcon(item.symbol, palette::color(ColorName::secondary),
                                                  kActionIconSide, devicePixelRatioF()),
                                       item.title, this);
        button->setIconSize(QSize(kActionIconSide, kActionIconSide));
        button->setAccessibleName(item.title);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 4px 8px; border: none; }"
                           "QPushButton:hover { background: %1; border-radius: 5px; }")
                .arg(colorText([] {
                    QColor c = palette::color(ColorName::primary);
                    c.setAlphaF(0.08f);
                    return c;
                }())));
        const IssueAction action = *item.action;
        connect(button, &QPushButton::clicked, this, [this, action] {
            // The popover goes first, also for actions that open a sheet or move the selection.
            const auto onAction = m_onAction;
            hide();
            if (onAction)
                onAction(action);
        });
        actions->addWidget(button);
    }
    column->addLayout(actions);
}

bool IssueActionPopover::shows(const GitHubIssue& issue, const std::optional<IssueWorkLink>& link) const {
    return sameIssueRow(IssueRow{issue, link}, IssueRow{m_issue, m_link});
}

void IssueActionPopover::setDiffLoading() {
    m_diffLoading = true;
    if (!m_diffLine)
        return;
    m_diffLine->setCurrentIndex(0);
    m_diffLine->show();
    adjustSize();
}

void IssueActionPopover::setDiffSummary(const std::optional<BranchDiffSummary>& summary) {
    m_diffLoading = false;
    if (!m_diffLine)
        return;
    if (summary && !summary->files.isEmpty()) {
        m_diffStats->setStats(int(summary->totalAdditions), int(summary->totalDeletions),
                              int(summary->files.size()));
        m_diffLine->setCurrentIndex(1);
        m_diffLine->show();
    } else {
        m_diffLine->hide();
    }
    adjustSize();
}

void IssueActionPopover::showBeside(const QRect& rowRect) {
    adjustSize();
    const QSize size = this->size(); // the fixed width, the content's height
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QPoint at(rightToLeft ? rowRect.right() + 1 : rowRect.left() - size.width(), rowRect.top());
    if (QScreen* screen = QGuiApplication::screenAt(rowRect.center())) {
        const QRect area = screen->availableGeometry();
        // No room on the leading side: over the row's leading edge instead.
        if (!rightToLeft && at.x() < area.left())
            at.setX(area.left());
        if (rightToLeft && at.x() + size.width() > area.right())
            at.setX(area.right() - size.width());
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - size.height())));
    }
    move(at);
    show();
}

void IssueActionPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit dismissed();
}

} // namespace quorvel
