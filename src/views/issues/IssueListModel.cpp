#include "views/issues/IssueListModel.h"

#include "model/DisplayText.h"
#include <QHash>
#include <QSet>

namespace quorvel {

bool sameIssueRow(const IssueRow& a, const IssueRow& b) {
    const GitHubIssue& x = a.issue;
    const GitHubIssue& y = b.issue;
    return x.id == y.id && x.number == y.number && x.title == y.title && x.body == y.body &&
           x.state == y.state && x.labels == y.labels && x.milestone == y.milestone &&
           x.htmlUrl == y.htmlUrl && x.nodeId == y.nodeId && a.workLink == b.workLink &&
           a.isSelected == b.isSelected && a.showSeparator == b.showSeparator;
}

QVariant IssueListModel::data(const QModelIndex& index, int role) const {
    const IssueRow* r = row(index.row());
    if (!r || index.parent().isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return r->issue.title;
    case Qt::AccessibleTextRole:
        return isolatedLine(r->issue.title);
    case Qt::AccessibleDescriptionRole: {
        QStringList words{QStringLiteral("#") + QString::number(r->issue.number)};
        if (r->issue.milestone)
            words.append(QStringLiteral("milestone ") + isolatedLine(r->issue.milestone->title));
        for (const auto& label : r->issue.labels)
            words.append(QStringLiteral("label ") + isolatedLine(label.name));
        if (r->workLink && r->workLink->branchName)
            words.append(QStringLiteral("Linked branch"));
        if (r->isSelected)
            words.append(QStringLiteral("selected"));
        return isolatedLine(words.join(QStringLiteral(", ")));
    }
    case IssueIdRole:
        return r->issue.id;
    case RowRole:
        return QVariant::fromValue(r);
    default:
        return {};
    }
}

int IssueListModel::indexOfIssue(qint64 id) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).issue.id == id)
            return i;
    return -1;
}

void IssueListModel::setRows(const QList<IssueRow>& rows) {
    // Removals first (from the end), then insertions in the new order; rows present in both keep
    // their place as long as their relative order holds, which is how GitHub's lists change.
    QSet<qint64> incoming;
    for (const IssueRow& r : rows)
        incoming.insert(r.issue.id);
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (incoming.contains(m_rows.at(i).issue.id))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // Kept rows out of order: move them into place one at a time.
    for (int target = 0; target < rows.size(); ++target) {
        const qint64 id = rows.at(target).issue.id;
        const int current = indexOfIssue(id);
        if (current < 0) {
            beginInsertRows({}, target, target);
            m_rows.insert(target, rows.at(target));
            endInsertRows();
            continue;
        }
        if (current != target) {
            beginMoveRows({}, current, current, {}, target);
            m_rows.move(current, target);
            endMoveRows();
        }
        if (!sameIssueRow(m_rows.at(target), rows.at(target))) {
            m_rows[target] = rows.at(target);
            const QModelIndex idx = index(target);
            emit dataChanged(idx, idx);
        }
    }
}

} // namespace quorvel
