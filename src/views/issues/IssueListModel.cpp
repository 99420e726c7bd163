#include "views/issues/IssueListModel.h"

#include "model/DisplayText.h"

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

} // namespace quorvel
