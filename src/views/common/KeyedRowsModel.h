#pragma once

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QString>

#include <utility>

namespace quorvel {

// A model base (over QAbstractListModel or QAbstractItemModel) that applies a new list of rows
// under one parent by key: rows whose key is gone are removed, kept rows move into the new order,
// new keys are inserted, and only rows whose value changed are reported. An update that changes
// nothing touches nothing, so selection, current index, expansion, scroll position and open
// editors stay with their rows. A tree applies each of its levels this way.
template <typename Base>
class KeyedRowsModel : public Base {
public:
    using Base::Base;

protected:
    // Turns `rows`, the rows under `parent`, into `next`. `keyOf(row)` gives a row's key (unique
    // in the list). `keep(i, value)` brings the kept row `i` up to `value` and reports what
    // changed. `reshaped()` runs after every removal, move or insertion, before it is announced,
    // for a model that keeps something in step with the rows' positions.
    template <typename Row, typename KeyOf, typename Keep, typename Reshaped>
    void applyKeyedRows(const QModelIndex& parent, QList<Row>& rows, const QList<Row>& next, KeyOf keyOf,
                        Keep keep, Reshaped reshaped) {
        // The usual refresh: the same rows in the same order, some of them changed.
        if (next.size() == rows.size()) {
            bool sameKeys = true;
            for (qsizetype i = 0; i < next.size() && sameKeys; ++i)
                sameKeys = keyOf(rows.at(i)) == keyOf(next.at(i));
            if (sameKeys) {
                for (int i = 0; i < next.size(); ++i)
                    keep(i, next.at(i));
                return;
            }
        }
        // 1. Rows whose key is gone, in runs from the end.
        QHash<QString, int> wanted;
        wanted.reserve(next.size());
        for (int i = 0; i < next.size(); ++i)
            wanted.insert(keyOf(next.at(i)), i);
        for (int last = int(rows.size()) - 1; last >= 0;) {
            if (wanted.contains(keyOf(rows.at(last)))) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !wanted.contains(keyOf(rows.at(first - 1))))
                --first;
            this->beginRemoveRows(parent, first, last);
            rows.remove(first, last - first + 1);
            reshaped();
            this->endRemoveRows();
            last = first - 1;
        }
        // 2. Walk the new order: keep, move up or insert.
        QHash<QString, bool> present;
        present.reserve(rows.size());
        for (const Row& r : std::as_const(rows))
            present.insert(keyOf(r), true);
        for (int i = 0; i < next.size(); ++i) {
            const QString key = keyOf(next.at(i));
            if (i < rows.size() && keyOf(rows.at(i)) == key) {
                keep(i, next.at(i));
                continue;
            }
            if (present.contains(key)) {
                int from = i + 1;
                while (keyOf(rows.at(from)) != key)
                    ++from;
                this->beginMoveRows(parent, from, from, parent, i);
                rows.move(from, i);
                reshaped();
                this->endMoveRows();
                keep(i, next.at(i));
                continue;
            }
            // A run of new keys goes in at once.
            int end = i + 1;
            while (end < next.size() && !present.contains(keyOf(next.at(end))))
                ++end;
            this->beginInsertRows(parent, i, end - 1);
            rows.insert(i, end - i, Row());
            for (int k = i; k < end; ++k)
                rows[k] = next.at(k);
            reshaped();
            this->endInsertRows();
            i = end - 1;
        }
    }

    // The same, for rows that are kept by replacing them whole.
    template <typename Row, typename KeyOf>
    void applyKeyedRows(const QModelIndex& parent, QList<Row>& rows, const QList<Row>& next, KeyOf keyOf) {
        applyKeyedRows(
            parent, rows, next, keyOf,
            [&](int i, const Row& value) { replaceKeyedRow(parent, rows, i, value); }, [] {});
    }

    // Replaces row `i` under `parent` (same key); reports it only when it differs.
    template <typename Row>
    void replaceKeyedRow(const QModelIndex& parent, QList<Row>& rows, int i, const Row& value) {
        if (rows.at(i) == value)
            return;
        rows[i] = value;
        const QModelIndex changed = this->index(i, 0, parent);
        emit this->dataChanged(changed, changed);
    }
};

} // namespace quorvel
