#include "views/board/BoardToolbar.h"

#include "views/common/PRStatusLabel.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

namespace quorvel {

namespace {

QString prStatusWord(PRStatus status) {
    switch (status) {
    case PRStatus::open:
        return QStringLiteral("open");
    case PRStatus::draft:
        return QStringLiteral("draft");
    case PRStatus::closed:
        return QStringLiteral("closed");
    case PRStatus::merged:
        return QStringLiteral("merged");
    }
    return QString();
}

bool sameIssue(const std::optional<GitHubIssue>& a, const std::optional<GitHubIssue>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->number == b->number && a->htmlUrl == b->htmlUrl);
}

bool samePullRequests(const QList<GitHubPR>& a, const QList<GitHubPR>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].number != b[i].number || a[i].htmlUrl != b[i].htmlUrl ||
            a[i].status() != b[i].status())
            return false;
    return true;
}

QToolButton* linkButton(const QString& text, const QString& help, QColor color, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(help);
    button->setAccessibleName(text);
    button->setAccessibleDescription(help);
    button->setAutoRaise(true);
    button->setFont(textstyle::font(TextStyle::callout, QFont::Bold));
    QPalette colors = button->palette();
    colors.setColor(QPalette::ButtonText, color);
    button->setPalette(colors);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

BoardToolbar::BoardToolbar(QWidget* parent)
    : QToolBar(parent)
    , m_gitItems(new QWidget(this))
    , m_links(new QWidget(this))
    , m_linksLayout(new QHBoxLayout(m_links)) {
    setObjectName(QStringLiteral("boardToolbar"));
    setAccessibleName(QStringLiteral("Toolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(16, 16));

    m_gitItems->setObjectName(QStringLiteral("gitToolbarItems"));
    auto* gitLayout = new QHBoxLayout(m_gitItems);
    gitLayout->setContentsMargins(0, 0, 0, 0);
    gitLayout->setSpacing(6);
    m_gitItemsAction = addWidget(m_gitItems);

    m_run = new QAction(QStringLiteral("Run"), this);
    m_run->setObjectName(QStringLiteral("runAction"));
    m_run->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    m_run->setShortcutContext(Qt::WindowShortcut);
    connect(m_run, &QAction::triggered, this, &BoardToolbar::runRequested);
    addButton(m_run)->setToolButtonStyle(Qt::ToolButtonIconOnly);

    m_links->setObjectName(QStringLiteral("projectLinks"));
    m_linksLayout->setContentsMargins(0, 0, 0, 0);
    m_linksLayout->setSpacing(2);
    m_linksAction = addWidget(m_links);

    m_addIssue = new QAction(QStringLiteral("Add Issue"), this);
    m_addIssue->setObjectName(QStringLiteral("addIssueAction"));
    connect(m_addIssue, &QAction::triggered, this, &BoardToolbar::addIssueRequested);
    addButton(m_addIssue);

    m_calendar = new QAction(QStringLiteral("Calendar"), this);
    m_calendar->setObjectName(QStringLiteral("calendarAction"));
    connect(m_calendar, &QAction::triggered, this, &BoardToolbar::calendarToggleRequested);
    addButton(m_calendar);

    apply(State{});
}

QToolButton* BoardToolbar::addButton(QAction* action) {
    addAction(action);
    auto* button = qobject_cast<QToolButton*>(widgetForAction(action));
    if (button)
        button->setAccessibleName(action->text());
    return button;
}

void BoardToolbar::apply(const State& state) {
    m_state = state;
    const bool sessions = state.mode == BoardMode::sessions;
    // The symbols follow the palette's text colour, so they read in light and dark alike.
    const QColor ink = palette::color(ColorName::primary, palette());
    m_run->setIcon(symbols::tintedIcon(QStringLiteral("play.fill"), ink));
    m_addIssue->setIcon(symbols::tintedIcon(QStringLiteral("plus"), ink));
    m_gitItemsAction->setVisible(sessions);
    m_run->setVisible(sessions);
    m_run->setEnabled(state.hasProject);
    const QString runHelp = QStringLiteral("Run with ") + state.runPresetLabel;
    m_run->setToolTip(plainToolTip(runHelp));
    if (QWidget* button = widgetForAction(m_run))
        button->setAccessibleDescription(runHelp);
    rebuildLinks(state);
    m_linksAction->setVisible(sessions && (state.issue || !state.pullRequests.isEmpty()));

    m_addIssue->setVisible(!sessions);
    m_calendar->setVisible(!sessions);
    m_calendar->setIcon(symbols::tintedIcon(
        state.showCalendarPane ? QStringLiteral("calendar") : QStringLiteral("calendar.badge.plus"), ink));
    const QString calendarHelp =
        state.showCalendarPane ? QStringLiteral("Hide calendar") : QStringLiteral("Show calendar");
    m_calendar->setToolTip(calendarHelp);
    if (QWidget* button = widgetForAction(m_calendar))
        button->setAccessibleDescription(calendarHelp);
}

QSize BoardToolbar::sizeHint() const {
    // Both modes take the height of the sessions' git items, the tallest: switching between
    // Sessions and Plan must not move the content below.
    QSize size = QToolBar::sizeHint();
    const QMargins margins = layout()->contentsMargins();
    size.setHeight(
        std::max(size.height(), m_gitItems->sizeHint().height() + margins.top() + margins.bottom()));
    return size;
}

void BoardToolbar::paintEvent(QPaintEvent*) {
    // Flat, with a hairline under it, like the sidebar's dividers; the style's shaded bar also
    // cost a large share of every repaint of the window.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(QRect(0, height() - 1, width(), 1), palette::color(ColorName::separator, palette()));
}

void BoardToolbar::changeEvent(QEvent* event) {
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        m_shownIssue.reset();
        m_shownPullRequests.clear();
        apply(m_state);
    }
}

void BoardToolbar::rebuildLinks(const State& state) {
    // Rebuilt only when the links themselves change, not on every redraw of the board.
    if (sameIssue(state.issue, m_shownIssue) && samePullRequests(state.pullRequests, m_shownPullRequests))
        return;
    m_shownIssue = state.issue;
    m_shownPullRequests = state.pullRequests;
    while (QLayoutItem* item = m_linksLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (state.issue) {
        const QString url = state.issue->htmlUrl;
        QToolButton* button =
            linkButton(QLatin1Char('#') + QString::number(state.issue->number),
                       QStringLiteral("Open issue on GitHub"), palette::color(ColorName::orange), m_links);
        button->setObjectName(QStringLiteral("issueLink"));
        connect(button, &QToolButton::clicked, this, [this, url] { emit openLinkRequested(url); });
        m_linksLayout->addWidget(button);
    }
    for (const GitHubPR& pr : state.pullRequests) {
        const QString url = pr.htmlUrl;
        const QString number = QLatin1Char('#') + QString::number(pr.number);
        // The number in its status colour, inside a button.
        auto* button = new QToolButton(m_links);
        button->setObjectName(QStringLiteral("pullRequestLink"));
        button->setAutoRaise(true);
        button->setToolTip(QStringLiteral("Open pull request on GitHub"));
        button->setAccessibleName(number);
        button->setAccessibleDescription(QStringLiteral("Open pull request on GitHub, ") +
                                         prStatusWord(pr.status()));
        button->setCursor(Qt::PointingHandCursor);
        auto* label = new PRStatusLabel(number, pr.status(), button);
        label->setFont(textstyle::font(TextStyle::callout, QFont::Bold));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QHBoxLayout(button);
        layout->setContentsMargins(6, 2, 6, 2);
        layout->addWidget(label);
        button->setMinimumSize(layout->sizeHint());
        connect(button, &QToolButton::clicked, this, [this, url] { emit openLinkRequested(url); });
        m_linksLayout->addWidget(button);
    }
}

} // namespace quorvel
