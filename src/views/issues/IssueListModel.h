#pragma once

#include "model/GitHubIssue.h"
#include "model/IssueWorkLink.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

namespace quorvel {

// One row of the issue list: the issue and what the row shows about it.
struct IssueRow {
    GitHubIssue issue;
    std::optional<IssueWorkLink> workLink;
    bool isSelected = false;
    bool showSeparator = true;
};

// Same content as far as a row shows or acts on it.
bool sameIssueRow(const IssueRow& a, const IssueRow& b);

// The shown issues keyed by issue id. An update changes only the rows that changed: a poll
// that brings nothing new touches no row, so selection, scroll position and an open popover stay.
class IssueListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IssueIdRole = Qt::UserRole + 1, RowRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;

    void setRows(const QList<IssueRow>& rows);
    const QList<IssueRow>& rows() const { return m_rows; }
    const IssueRow* row(int index) const {
        return index >= 0 && index < m_rows.size() ? &m_rows.at(index) : nullptr;
    }
    int indexOfIssue(qint64 id) const;

private:
    QList<IssueRow> m_rows;
};

} // namespace quorvel

Q_DECLARE_METATYPE(const quorvel::IssueRow*)
