#include "views/plan/backlog/PlanBacklogSection.h"

#include "github/GitHubService.h"
#include "model/ProjectColorResolver.h"
#include "views/common/EmptyState.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/RevealTransitions.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/plan/backlog/BacklogExpandedRow.h"
#include "views/plan/backlog/BacklogListModel.h"
#include "views/plan/backlog/BacklogListView.h"
#include "views/plan/backlog/BacklogPillsView.h"
#include "views/plan/backlog/BacklogRowDelegate.h"
#include "views/plan/cards/InlineIssueEditor.h"
#include "views/plan/cards/IssueEditSession.h"
#include "views/plan/cards/PlanCardLogic.h"
#include "views/plan/cards/PlanRowPainting.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// "Backlog" between two hairlines.
class BacklogHeader : public QWidget {
public:
    explicit BacklogHeader(QWidget* parent)
        : QWidget(parent) {
        setAccessibleName(QStringLiteral("Backlog"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {200, 8 + QFontMetrics(font()).height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QFont bold = textstyle::font(TextStyle::caption, QFont::Bold);
        painter.setFont(bold);
        const QFontMetrics metrics(bold);
        const QString text = QStringLiteral("Backlog");
        const int textWidth = metrics.horizontalAdvance(text);
        const QRect line(0, 8, width(), height() - 8);
        const int textLeft = (width() - textWidth) / 2;
        const QColor secondary = palette::color(ColorName::secondary, palette());
        const QColor hairline = palette::withOpacity(secondary, 0.2);
        const int y = line.center().y();
        painter.fillRect(QRect(0, y, std::max(0, textLeft - 8), 1), hairline);
        painter.fillRect(
            QRect(textLeft + textWidth + 8, y, std::max(0, width() - textLeft - textWidth - 8), 1), hairline);
        painter.setPen(secondary);
        painter.drawText(QRect(textLeft, line.top(), textWidth + 1, line.height()), Qt::AlignCenter, text);
    }
};

} // namespace

PlanBacklogSection::PlanBacklogSection(PlanViewServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services)) {
    setAccessibleName(QStringLiteral("Backlog"));
    setAcceptDrops(true);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(new BacklogHeader(this));
    m_pills = new BacklogPillsView(this);
    stack->addWidget(m_pills);
    m_list = new BacklogListView(this);
    stack->addWidget(m_list);
    m_noMatch = plainLabel(QStringLiteral("No matching issues"), this);
    m_noMatch->setFont(textstyle::font(TextStyle::callout));
    {
        QPalette pal = m_noMatch->palette();
        pal.setColor(QPalette::WindowText, palette::color(ColorName::secondary, pal));
        m_noMatch->setPalette(pal);
    }
    m_noMatch->setContentsMargins(12, 12, 12, 12);
    stack->addWidget(m_noMatch);
    m_empty =
        new EmptyState(QStringLiteral("tray"), QStringLiteral("No Issues"),
                       QStringLiteral("Open issues from your linked repositories will appear here."), this);
    m_empty->setContentsMargins(0, 12, 0, 12);
    stack->addWidget(m_empty);
    stack->addStretch(1);

    connect(m_pills, &BacklogPillsView::selectionRequested, this, &PlanBacklogSection::setSelectedRepo);
    connect(m_list, &BacklogListView::rowClicked, this, &PlanBacklogSection::selectRequested);
    connect(m_list, &BacklogListView::rowDoubleClicked, this, &PlanBacklogSection::toggleExpandRequested);
    connect(m_list, &BacklogListView::addClicked, this, [this](qint64 id) { addSelectedIssue(id); });
    connect(m_list, &BacklogListView::contextMenuRequested, this, &PlanBacklogSection::showContextMenu);

    if (m_services.github)
        connect(m_services.github, &GitHubService::issuesChanged, this, &PlanBacklogSection::regather);
    if (m_services.watchRepos)
        m_services.watchRepos(this, [this] {
            refreshRepos();
            regather();
        });
    refreshRepos();
    regather();
}

PlanBacklogSection::~PlanBacklogSection() {
    // Pending saves still go out: the sessions belong to the GitHub client until they are done.
    for (const QPointer<IssueEditSession>& session : std::as_const(m_sessions))
        if (session)
            session->release();
}

void PlanBacklogSection::refreshRepos() {
    m_repos = m_services.fetchRepos ? m_services.fetchRepos() : QList<MonitoredRepo>();
    m_repoColors.clear();
}

void PlanBacklogSection::setTodayItems(const QList<PlanItem>& items) {
    // Only the planned keys matter to the backlog: a title typed into a card changes nothing here.
    QStringList before, after;
    for (const PlanItem& item : std::as_const(m_todayItems))
        before << item.issueKey();
    for (const PlanItem& item : items)
        after << item.issueKey();
    m_todayItems = items;
    if (before != after)
        regather();
}

void PlanBacklogSection::setFilterQuery(const QString& query) {
    if (query == m_query)
        return;
    m_query = query;
    refilter();
}

void PlanBacklogSection::setSelectedIssueID(std::optional<qint64> issueID) {
    if (issueID == m_selectedID)
        return;
    m_selectedID = issueID;
    applyRows();
}

void PlanBacklogSection::setExpandedIssueID(std::optional<qint64> issueID) {
    if (issueID == m_expandedID)
        return;
    m_expandedID = issueID;
    applyRows();
}

void PlanBacklogSection::setSelectedRepo(const std::optional<QString>& repoFullName) {
    if (repoFullName == m_selectedRepo)
        return;
    m_selectedRepo = repoFullName;
    refilter();
}

void PlanBacklogSection::regather() {
    QHash<QString, QList<GitHubIssue>> none;
    m_gathered = gatherBacklog(m_todayItems, m_services.github ? m_services.github->issues() : none, m_repos);
    // Working copies of issues that left the backlog go once their saves are done.
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        const qint64 id = it.key();
        const bool present =
            it.value() && std::any_of(m_gathered.entries.cbegin(), m_gathered.entries.cend(),
                                      [id](const BacklogEntry& e) { return e.issue.id == id; });
        if (present) {
            ++it;
            continue;
        }
        if (it.value())
            it.value()->release();
        it = m_sessions.erase(it);
    }
    refilter();
}

void PlanBacklogSection::refilter() {
    // A selected repository without a pill any more falls back to all.
    m_selectedRepo = keptRepoSelection(m_selectedRepo, m_gathered.pills);
    m_data = filterBacklog(m_gathered, m_selectedRepo, m_query);
    m_pills->setEntries(m_data.pillEntries, m_selectedRepo);
    applyRows();
    publishIdentifiers(false);
}

void PlanBacklogSection::applyRows() {
    BacklogListModel* model = m_list->backlogModel();
    const QList<BacklogEntry>& entries = m_data.filteredEntries;
    const auto colorOf = [this](const QString& repo) {
        auto color = m_repoColors.constFind(repo);
        if (color == m_repoColors.constEnd())
            color = m_repoColors.insert(repo, ProjectColorResolver::color(repo, m_repos));
        return *color;
    };
    const auto rowFor = [&](const BacklogEntry& entry) {
        return BacklogRow{entry, colorOf(entry.repoFullName), m_selectedID == entry.issue.id,
                          m_expandedID == entry.issue.id};
    };
    // The usual poll: the same issues in the same order. Rows are compared in place and only the
    // changed ones are made anew.
    bool sameOrder = model->rowCount() == entries.size();
    for (qsizetype i = 0; sameOrder && i < entries.size(); ++i)
        sameOrder = model->row(int(i)).entry.issue.id == entries.at(i).issue.id;
    if (sameOrder) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const BacklogEntry& entry = entries.at(i);
            const bool selected = m_selectedID == entry.issue.id;
            const bool expanded = m_expandedID == entry.issue.id;
            const QColor color = colorOf(entry.repoFullName);
            if (!model->row(int(i)).shows(entry, color, selected, expanded))
                model->setRow(int(i), BacklogRow{entry, color, selected, expanded});
        }
    } else {
        // The rows' editors go with the rows.
        keepKeysFrom(m_list->viewport());
        QList<BacklogRow> rows;
        rows.reserve(entries.size());
        for (const BacklogEntry& entry : entries)
            rows.append(rowFor(entry));
        model->setRows(std::move(rows));
    }
    const bool hasRows = !entries.isEmpty();
    m_list->setVisible(hasRows);
    m_noMatch->setVisible(!hasRows && !m_data.allEntries.isEmpty());
    m_empty->setVisible(m_data.allEntries.isEmpty());
    syncExpandedRow();
}

void PlanBacklogSection::syncExpandedRow() {
    BacklogListModel* model = m_list->backlogModel();
    // Only the rows that have an editor, or should have one, are looked at.
    QSet<qint64> candidates = m_openRows;
    if (m_expandedID)
        candidates.insert(*m_expandedID);
    m_openRows.clear();
    for (const qint64 id : std::as_const(candidates)) {
        const int i = model->rowOfIssue(id);
        if (i < 0)
            continue;
        const QModelIndex index = model->index(i);
        const BacklogRow& row = model->row(i);
        QWidget* widget = m_list->indexWidget(index);
        if (!row.isExpanded) {
            if (widget) {
                keepKeysFrom(widget);
                m_list->setIndexWidget(index, nullptr);
            }
            continue;
        }
        m_openRows.insert(id);
        if (widget)
            continue;
        BacklogExpandedRow::Actions actions;
        actions.onAdd = [this, id] { addSelectedIssue(id); };
        actions.onCollapse = [this, id] { emit toggleExpandRequested(id); };
        auto* expanded = new BacklogExpandedRow(sessionForEntry(row.entry), row.entry, m_services, actions);
        m_list->setIndexWidget(index, expanded);
        const QPersistentModelIndex persistent(index);
        connect(expanded, &BacklogExpandedRow::fieldsLeft, this, [this] { setFocus(Qt::OtherFocusReason); });
        connect(expanded, &BacklogExpandedRow::heightChanged, m_list, [this, persistent] {
            if (persistent.isValid())
                m_list->rowDelegate()->editorHeightChanged(persistent);
        });
        m_list->rowDelegate()->editorHeightChanged(index);
        if (m_list->isVisible())
            RevealEffect::reveal(expanded->editor(), planrow::kExpandMs);
    }
}

// An editor that closes or leaves with the row while it holds the keys gives them to the section
// (the plan takes them on from there), not to whatever control happens to come next.
void PlanBacklogSection::keepKeysFrom(QWidget* leaving) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == leaving || leaving->isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
}

BacklogExpandedRow* PlanBacklogSection::expandedRow() const {
    if (!m_expandedID)
        return nullptr;
    const int row = m_list->backlogModel()->rowOfIssue(*m_expandedID);
    if (row < 0)
        return nullptr;
    return qobject_cast<BacklogExpandedRow*>(m_list->indexWidget(m_list->backlogModel()->index(row)));
}

IssueEditSession* PlanBacklogSection::sessionForEntry(const BacklogEntry& entry) {
    QPointer<IssueEditSession>& session = m_sessions[entry.issue.id];
    if (!session)
        session = new IssueEditSession(m_services.github, entry.repoFullName, entry.issue.number);
    return session;
}

const BacklogEntry* PlanBacklogSection::shownEntry(qint64 issueID) const {
    for (const BacklogEntry& entry : m_data.filteredEntries)
        if (entry.issue.id == issueID)
            return &entry;
    return nullptr;
}

bool PlanBacklogSection::addSelectedIssue(qint64 issueID) {
    const BacklogEntry* entry = shownEntry(issueID);
    if (!entry)
        return false;
    const BacklogEntry copy = *entry;
    emit addIssueRequested(copy.issue, copy.repoFullName);
    return true;
}

void PlanBacklogSection::publishIdentifiers(bool force) {
    if (!force && m_published == m_data.identifiers)
        return;
    m_published = m_data.identifiers;
    emit backlogIssueIDsChanged(m_data.identifiers);
}

void PlanBacklogSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    publishIdentifiers(true);
}

void PlanBacklogSection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Leaving the plan (not a minimised window) ends the repository filter: the plan opens again
    // on all repositories.
    if (!event->spontaneous())
        setSelectedRepo(std::nullopt);
}

bool PlanBacklogSection::showContextMenuFor(qint64 issueID) {
    const std::optional<QRect> rect = rowGeometry(issueID);
    if (!rect)
        return false;
    showContextMenu(issueID, mapToGlobal(rect->center()));
    return true;
}

std::optional<QRect> PlanBacklogSection::rowGeometry(qint64 issueID) const {
    const int row = m_list->backlogModel()->rowOfIssue(issueID);
    if (row < 0 || !m_list->isVisible())
        return std::nullopt;
    const QRect rect = m_list->visualRect(m_list->backlogModel()->index(row));
    return QRect(m_list->viewport()->mapTo(this, rect.topLeft()), rect.size());
}

void PlanBacklogSection::showContextMenu(qint64 issueID, const QPoint& globalPos) {
    const BacklogEntry* found = shownEntry(issueID);
    if (!found)
        return;
    const BacklogEntry entry = *found;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<PlanBacklogSection> self(this);
    const PlanViewServices services = m_services;
    menu->addAction(symbols::icon(QStringLiteral("plus.circle")), QStringLiteral("Add to Today's Focus"),
                    this, [self, entry] {
                        if (self)
                            emit self->addIssueRequested(entry.issue, entry.repoFullName);
                    });
    menu->addSeparator();
    menu->addAction(symbols::icon(QStringLiteral("safari")), QStringLiteral("Open in GitHub"), this,
                    [services, entry] { services.openIssue(entry.repoFullName, entry.issue.number); });
    menu->addAction(symbols::icon(QStringLiteral("doc.on.doc")), QStringLiteral("Copy Issue Link"), this,
                    [services, entry] {
                        services.copyWithToast(services.issueAddress(entry.repoFullName, entry.issue.number));
                    });
    menu->addAction(symbols::icon(QStringLiteral("text.document")), QStringLiteral("Copy Description"), this,
                    [services, entry] {
                        if (const auto text = copyableDescription(entry.issue))
                            services.copyWithToast(*text);
                    });
    menu->popup(globalPos);
}

bool PlanBacklogSection::handleDrop(const QList<PlanDragItem>& drops) {
    const BacklogDropResult result = takeBackDroppedItems(m_todayItems, drops);
    if (result.remainingItems)
        emit todayItemsChangeRequested(*result.remainingItems);
    return result.accepted;
}

void PlanBacklogSection::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(PlanDragItem::mimeType()))
        event->acceptProposedAction();
}

void PlanBacklogSection::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(PlanDragItem::mimeType()))
        event->acceptProposedAction();
}

void PlanBacklogSection::dropEvent(QDropEvent* event) {
    const auto item = PlanDragItem::fromMimeData(event->mimeData());
    if (!item)
        return;
    if (handleDrop({*item}))
        event->acceptProposedAction();
}

} // namespace quorvel
