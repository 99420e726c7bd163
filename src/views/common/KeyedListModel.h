#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace quorvel {

// A flat list model over value rows that carry a key. `setRows` turns the current rows into the
// new ones by removing, moving and inserting rows by key and reporting only the rows whose value
// changed, so an update that changes nothing touches nothing, and selection, hover, scroll
// position and open editors stay with their rows. `Row` needs `operator==` and a `key()` member
// returning a QString.
template <typename Row>
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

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
        // The usual refresh: the same rows in the same order, some of them changed.
        if (next.size() == m_rows.size()) {
            bool sameKeys = true;
            for (qsizetype i = 0; i < next.size() && sameKeys; ++i)
                sameKeys = m_rows.at(i).key() == next.at(i).key();
            if (sameKeys) {
                for (int i = 0; i < next.size(); ++i)
                    updateRow(i, next.at(i));
                return;
            }
        }
        // 1. Rows whose key is gone, in runs from the end.
        QHash<QString, int> wanted;
        wanted.reserve(next.size());
        for (int i = 0; i < next.size(); ++i)
            wanted.insert(next.at(i).key(), i);
        for (int last = int(m_rows.size()) - 1; last >= 0;) {
            if (wanted.contains(m_rows.at(last).key())) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !wanted.contains(m_rows.at(first - 1).key()))
                --first;
            beginRemoveRows({}, first, last);
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            last = first - 1;
        }
        // 2. Walk the new order: keep, move up or insert.
        QHash<QString, bool> present;
        present.reserve(m_rows.size());
        for (const Row& r : std::as_const(m_rows))
            present.insert(r.key(), true);
        for (int i = 0; i < next.size(); ++i) {
            const QString key = next.at(i).key();
            if (i < m_rows.size() && m_rows.at(i).key() == key) {
                updateRow(i, next.at(i));
                continue;
            }
            if (present.contains(key)) {
                int from = i + 1;
                while (m_rows.at(from).key() != key)
                    ++from;
                beginMoveRows({}, from, from, {}, i);
                m_rows.move(from, i);
                endMoveRows();
                updateRow(i, next.at(i));
                continue;
            }
            // A run of new keys goes in at once.
            int end = i + 1;
            while (end < next.size() && !present.contains(next.at(end).key()))
                ++end;
            beginInsertRows({}, i, end - 1);
            m_rows.insert(i, end - i, Row());
            for (int k = i; k < end; ++k)
                m_rows[k] = next.at(k);
            endInsertRows();
            i = end - 1;
        }
    }

    // Replaces the value of row `i` (same key); reports it only when it differs.
    void setRow(int i, const Row& value) { updateRow(i, value); }

private:
    void updateRow(int i, const Row& value) {
        if (m_rows.at(i) == value)
            return;
        m_rows[i] = value;
        emit this->dataChanged(this->index(i), this->index(i));
    }

    QList<Row> m_rows;
};

} // namespace quorvel
