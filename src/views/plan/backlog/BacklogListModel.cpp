#include "views/plan/backlog/BacklogListModel.h"

#include "model/DisplayText.h"
#include <QMimeData>

namespace quorvel {

namespace {

bool sameIssue(const GitHubIssue& a, const GitHubIssue& b) {
    return a.id == b.id && a.number == b.number && a.title == b.title && a.body == b.body &&
           a.labels == b.labels && a.milestone == b.milestone && a.createdAt == b.createdAt;
}

} // namespace

bool BacklogRow::shows(const BacklogEntry& other, const QColor& color, bool selected, bool expanded) const {
    return isSelected == selected && isExpanded == expanded && sameIssue(entry.issue, other.issue) &&
           entry.repoFullName == other.repoFullName && entry.projectName == other.projectName &&
           repoColor == color;
}

QString backlogRowDescription(const BacklogRow& row) {
    QStringList parts{isolatedLine(row.entry.projectName),
                      QLatin1Char('#') + QString::number(row.entry.issue.number)};
    QStringList labels;
    for (const GitHubIssue::Label& label : row.entry.issue.labels)
        labels << isolatedLine(label.name);
    if (!labels.isEmpty())
        parts << labels.join(QStringLiteral(", "));
    if (row.entry.issue.milestone)
        parts << isolatedLine(row.entry.issue.milestone->title);
    if (row.isSelected)
        parts << QStringLiteral("selected");
    return parts.join(QStringLiteral(" · "));
}

QVariant BacklogListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const BacklogRow& r = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.entry.issue.title;
    case Qt::AccessibleTextRole:
        return isolatedLine(r.entry.issue.title);
    case Qt::AccessibleDescriptionRole:
        return backlogRowDescription(r);
    case IssueIdRole:
        return r.entry.issue.id;
    default:
        return {};
    }
}

Qt::ItemFlags BacklogListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

QStringList BacklogListModel::mimeTypes() const {
    return {PlanDragItem::mimeType()};
}

QMimeData* BacklogListModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    const BacklogRow& r = row(indexes.first().row());
    return PlanDragItem::forBacklogIssue(r.entry.repoFullName, r.entry.issue.number).toMimeData().release();
}

} // namespace quorvel
