#pragma once

#include "views/common/KeyedRowsModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace quorvel {

// A flat list model over value rows that carry a key, updated by key (see KeyedRowsModel).
// `Row` needs `operator==` and a `key()` member returning a QString.
template <typename Row>
class KeyedListModel : public KeyedRowsModel<QAbstractListModel> {
public:
    using KeyedRowsModel::KeyedRowsModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    const QList<Row>& rows() const { return m_rows; }
    const Row& row(int index) const { return m_rows.at(index); }
    // The row holding `key`, or -1.
    int rowOf(const QString& key) const {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows.at(i).key() == key)
                return i;
        return -1;
    }

    void setRows(QList<Row> next) {
        applyKeyedRows({}, m_rows, next, [](const Row& r) { return r.key(); });
    }

    // Replaces the value of row `i` (same key); reports it only when it differs.
    void setRow(int i, const Row& value) { replaceKeyedRow({}, m_rows, i, value); }

private:
    QList<Row> m_rows;
};

} // namespace quorvel
