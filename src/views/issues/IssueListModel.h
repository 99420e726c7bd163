#pragma once

#include "model/GitHubIssue.h"
#include "model/IssueWorkLink.h"
#include "views/common/KeyedListModel.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

struct IssueRow;
// Same content as far as a row shows or acts on it.
bool sameIssueRow(const IssueRow& a, const IssueRow& b);

// One row of the issue list: the issue and what the row shows about it.
struct IssueRow {
    GitHubIssue issue;
    std::optional<IssueWorkLink> workLink;
    bool isSelected = false;
    bool showSeparator = true;

    QString key() const { return QString::number(issue.id); }
    bool operator==(const IssueRow& other) const { return sameIssueRow(*this, other); }
};

// The shown issues keyed by issue id. An update changes only the rows that changed: a poll
// that brings nothing new touches no row, so selection, scroll position and an open popover stay.
class IssueListModel : public KeyedListModel<IssueRow> {
    Q_OBJECT
public:
    enum Role { IssueIdRole = Qt::UserRole + 1, RowRole };

    using KeyedListModel::KeyedListModel;

    QVariant data(const QModelIndex& index, int role) const override;

    // The row at `index`, none outside the list.
    const IssueRow* row(int index) const {
        return index >= 0 && index < rowCount() ? &rows().at(index) : nullptr;
    }
    int indexOfIssue(qint64 id) const { return rowOf(QString::number(id)); }
};

} // namespace quorvel

Q_DECLARE_METATYPE(const quorvel::IssueRow*)
