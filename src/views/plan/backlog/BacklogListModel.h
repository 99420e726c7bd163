#pragma once

#include "views/common/KeyedListModel.h"
#include "views/plan/backlog/BacklogData.h"

#include <QColor>

namespace quorvel {

// One row of the backlog list: its entry and how it is shown.
struct BacklogRow {
    BacklogEntry entry;
    QColor repoColor;
    bool isSelected = false;
    bool isExpanded = false;

    QString key() const { return QString::number(entry.issue.id); }
    // Whether this row already shows that, as far as a row shows or acts on it.
    bool shows(const BacklogEntry& other, const QColor& color, bool selected, bool expanded) const;
    bool operator==(const BacklogRow& other) const {
        return shows(other.entry, other.repoColor, other.isSelected, other.isExpanded);
    }
};

// The filtered backlog keyed by GitHubIssue.id: a poll or a keystroke changes only the rows that
// changed, so the selection, the scroll position and an open editor stay. Rows drag as backlog
// payloads.
class BacklogListModel : public KeyedListModel<BacklogRow> {
    Q_OBJECT
public:
    enum Role { IssueIdRole = Qt::UserRole + 1 };

    using KeyedListModel::KeyedListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    int rowOfIssue(qint64 id) const {
        for (int i = 0; i < rowCount(); ++i)
            if (row(i).entry.issue.id == id)
                return i;
        return -1;
    }
};

// "WIDGET · #12 · bug, ui · v1": the row's metadata as words, for screen readers.
QString backlogRowDescription(const BacklogRow& row);

} // namespace quorvel
