#include "views/board/sidebar/SidebarRowDelegate.h"
#include "model/DisplayText.h"

#include "model/RelativeTime.h"
#include "views/board/sidebar/SidebarListModel.h"
#include "views/common/FocusRing.h"
#include "views/common/Palette.h"
#include "views/common/SessionStateMark.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"

#include <QAbstractItemView>
#include <QCache>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QToolTip>

namespace quorvel {

namespace {

constexpr int kLeft = 10;
constexpr int kRight = 10;
constexpr int kSpacing = 6;
constexpr int kIndicatorWidth = 10; // the badge's width; the rail is centred in the same column

QFont titleFont(const RowTextStyle& style) {
    QFont font = style.monospaced ? textstyle::monospaced(TextStyle::body) : textstyle::font(TextStyle::body);
    font.setItalic(style.italic);
    return font;
}

void drawElided(QPainter* painter, const QRect& rect, const QString& text, Qt::Alignment align) {
    // Shortening a title means shaping it: done once per title, font and width, not per paint.
    static QCache<QString, QString> shortened(4000);
    const QString key =
        painter->font().key() + QLatin1Char('\n') + QString::number(rect.width()) + QLatin1Char('\n') + text;
    const QString* elided = shortened.object(key);
    if (!elided) {
        elided =
            new QString(painter->fontMetrics().elidedText(isolatedLine(text), Qt::ElideRight, rect.width()));
        shortened.insert(key, const_cast<QString*>(elided));
    }
    painter->drawText(rect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, *elided);
}

// A project's icon (an emoji) drawn once into a pixmap: colour glyphs are costly to draw.
QPixmap iconPixmap(const QString& icon, const QFont& font, const QColor& color, qreal ratio) {
    const QString key = QStringLiteral("quorvel-sidebar-icon:%1:%2:%3:%4")
                            .arg(icon, font.key())
                            .arg(color.rgba(), 0, 16)
                            .arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(icon), metrics.height());
    pixmap = QPixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(QPoint(), size), int(Qt::AlignVCenter | Qt::AlignLeft) | Qt::TextSingleLine, icon);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

SidebarRowDelegate::SidebarRowDelegate(SidebarListModel* model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
    , m_isExpanded([](const QModelIndex&) { return true; }) {}

bool SidebarRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    const SidebarRow* row = m_model->rowAt(index);
    if (event && view && row && row->kind == SidebarRowKind::dismissed && event->type() == QEvent::ToolTip &&
        restoreButtonRect(QRect(0, option.rect.top(), view->viewport()->width(), option.rect.height()))
            .contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Restore this session"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QRect SidebarRowDelegate::restoreButtonRect(const QRect& rowRect) {
    const int size = 16;
    return {rowRect.right() - kRight - size + 1, rowRect.top() + (kRowHeight - size) / 2, size, size};
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = option.rect.width() > 0 ? option.rect.width() : 200;
    if (m_model->sectionAt(index))
        return {width, kHeaderHeight};
    const SidebarRow* row = m_model->rowAt(index);
    if (!row)
        return {width, kRowHeight};
    if (row->kind == SidebarRowKind::workspaceTabs)
        return {width, kWorkspaceTabsHeight};
    if (row->kind == SidebarRowKind::pinned || (row->kind == SidebarRowKind::dismissed && row->model.detail))
        return {width, kTwoLineRowHeight};
    return {width, kRowHeight};
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    if (m_model->sectionAt(index))
        paintHeader(painter, option, index);
    else if (m_model->rowAt(index))
        paintRow(painter, option, index);
    // The keyboard's place in the list, once the keyboard has moved the focus.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange))
        paintFocusRing(*painter, QRectF(option.rect).adjusted(4.75, 1.75, -4.75, -1.75), option.palette, 6);
    painter->restore();
}

void SidebarRowDelegate::paintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const SidebarSection* section = m_model->sectionAt(index);
    const QPalette& pal = option.palette;
    const QRect r = option.rect.adjusted(kLeft, 0, -kRight, 0);
    int x = r.left();
    const int midY = r.top() + r.height() / 2 + 2;

    if (section->kind == SidebarSectionKind::pinned) {
        const int size = 12;
        painter->drawPixmap(QRect(x, midY - size / 2, size, size),
                            symbols::tintedPixmap(QStringLiteral("pin.fill"), QSize(size, size),
                                                  palette::color(ColorName::secondary, pal),
                                                  painter->device()->devicePixelRatioF()));
        x += size + kSpacing;
    } else {
        if (section->hasRunningSession) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(palette::color(ColorName::green, pal));
            painter->drawEllipse(QRectF(x, midY - 3, 6, 6));
            x += 6 + kSpacing;
        }
        if (!section->icon.isEmpty()) {
            const QPixmap icon =
                iconPixmap(section->icon, textstyle::font(TextStyle::body),
                           palette::color(ColorName::primary, pal), painter->device()->devicePixelRatioF());
            const QSize size = icon.deviceIndependentSize().toSize();
            painter->drawPixmap(QPoint(x, r.top() + 2 + (r.height() - size.height()) / 2), icon);
            x += size.width() + kSpacing;
        }
    }

    // The disclosure chevron, shown on hover and while collapsed (then in the title's colour, so a
    // folded project does not read as an empty one).
    const bool expanded = m_isExpanded(index);
    const bool hovered = m_hovered == index;
    const int chevron = 12;
    if (section->kind != SidebarSectionKind::pending && (hovered || !expanded)) {
        const QString symbol = expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
        painter->drawPixmap(
            QRect(r.right() - chevron + 1, midY - chevron / 2, chevron, chevron),
            symbols::tintedPixmap(symbol, QSize(chevron, chevron),
                                  palette::color(expanded ? ColorName::tertiary : ColorName::secondary, pal),
                                  painter->device()->devicePixelRatioF()));
    }

    QFont font = textstyle::font(TextStyle::caption, QFont::DemiBold);
    painter->setFont(font);
    painter->setPen(palette::color(ColorName::secondary, pal));
    drawElided(painter, QRect(x, r.top() + 2, r.right() - chevron - kSpacing - x, r.height()), section->title,
               Qt::AlignLeft);
}

void SidebarRowDelegate::paintRow(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const SidebarRow* row = m_model->rowAt(index);
    if (row->kind == SidebarRowKind::workspaceTabs)
        return;
    const QPalette& pal = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = m_hovered == index;

    const QRectF background = QRectF(option.rect).adjusted(4, 1, -4, -1);
    if (selected || hovered) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(selected ? palette::selectedRowFill(pal)
                                   : palette::withOpacity(palette::color(ColorName::primary, pal), 0.05));
        painter->drawRoundedRect(background, 6, 6);
    }

    const QRect r = option.rect.adjusted(kLeft, 0, -kRight, 0);
    const QRect line(r.left(), r.top(), r.width(), kRowHeight);
    const QRect indicator(line.left(), line.top(), kIndicatorWidth, line.height());
    const int textLeft = indicator.right() + 1 + kSpacing;

    if (row->kind == SidebarRowKind::pending) {
        if (m_style == SessionIndicatorStyle::rails)
            SessionStateMark::paint(painter, QRectF(indicator).adjusted(0, 5, 0, -5),
                                    SessionStateMark::Shape::rail, SessionState::running, pal);
        else
            SessionStateMark::paint(painter, indicator, SessionStateMark::Shape::badge, SessionState::running,
                                    pal);
        painter->setFont(textstyle::font(TextStyle::body));
        painter->setPen(palette::color(ColorName::primary, pal));
        drawElided(painter, QRect(textLeft, line.top(), line.right() - textLeft, line.height()),
                   row->pending->displayName, Qt::AlignLeft);
        return;
    }

    const AgentSession& session = row->session;
    const QDateTime now = m_clock();
    const double minutes = idleMinutes(session.lastActive, now);
    const QString age = relativeTimeString(session.lastActive, now);
    const bool dismissed = row->kind == SidebarRowKind::dismissed;

    // The state indicator: the dismissed view shows every session as finished.
    if (dismissed)
        SessionStateMark::paint(painter, indicator, SessionStateMark::Shape::badge, SessionState::completed,
                                pal);
    else if (m_style == SessionIndicatorStyle::rails)
        SessionStateMark::paint(painter, QRectF(indicator).adjusted(0, 5, 0, -5),
                                SessionStateMark::Shape::rail, session.state, pal);
    else
        SessionStateMark::paint(painter, indicator, SessionStateMark::Shape::badge, session.state, pal);

    int right = line.right();
    if (dismissed) {
        const QRect button = restoreButtonRect(option.rect);
        painter->drawPixmap(button,
                            symbols::tintedPixmap(QStringLiteral("arrow.uturn.backward.circle"),
                                                  button.size(), palette::color(ColorName::accent, pal),
                                                  painter->device()->devicePixelRatioF()));
        right = button.left() - kSpacing;
    }

    const RowTextStyle timeStyle =
        dismissed ? dismissedTimeStyle() : relativeTimeStyle(m_style, session.state, minutes);
    painter->setFont(textstyle::font(TextStyle::caption));
    painter->setPen(rowTextColor(timeStyle, pal));
    const int ageWidth = painter->fontMetrics().horizontalAdvance(age);
    painter->drawText(QRect(right - ageWidth + 1, line.top(), ageWidth, line.height()),
                      int(Qt::AlignVCenter | Qt::AlignRight) | Qt::TextSingleLine, age);
    right -= ageWidth + kSpacing;

    const RowTextStyle titleStyle = dismissed
                                        ? dismissedTitleStyle(row->model)
                                        : sessionTitleStyle(m_style, session.state, row->model, minutes);
    painter->setFont(titleFont(titleStyle));
    painter->setPen(rowTextColor(titleStyle, pal));
    drawElided(painter, QRect(textLeft, line.top(), right - textLeft, line.height()), row->model.title,
               Qt::AlignLeft);

    // The second line.
    std::optional<QString> second;
    QFont secondFont = textstyle::font(TextStyle::caption);
    if (row->kind == SidebarRowKind::pinned) {
        second = row->model.projectName;
        secondFont = textstyle::font(TextStyle::caption2);
    } else if (dismissed && row->model.detail) {
        second = row->model.detail;
    }
    if (second) {
        painter->setFont(secondFont);
        painter->setPen(palette::color(ColorName::tertiary, pal));
        const QRect lineTwo(textLeft, line.bottom() - 6, r.right() - textLeft,
                            option.rect.bottom() - line.bottom() + 4);
        drawElided(painter, lineTwo, *second, Qt::AlignLeft);
    }
}

} // namespace quorvel
