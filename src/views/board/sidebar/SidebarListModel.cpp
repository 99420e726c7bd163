#include "views/board/sidebar/SidebarListModel.h"

#include "model/DisplayText.h"
#include "model/RelativeTime.h"
#include "views/board/sidebar/SidebarFilterState.h"
#include "views/common/PlainText.h"

namespace quorvel {

SidebarListModel::SidebarListModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); }) {}

void SidebarListModel::setSections(QList<SidebarSection> next) {
    // 1. Sections that are gone.
    QSet<QString> nextIds;
    for (const SidebarSection& s : std::as_const(next))
        nextIds.insert(s.id);
    for (int i = int(m_sections.size()) - 1; i >= 0; --i) {
        if (nextIds.contains(m_sections.at(i).id))
            continue;
        beginRemoveRows({}, i, i);
        m_sections.removeAt(i);
        m_uids.removeAt(i);
        endRemoveRows();
    }
    reindexSections();

    // 2. Sections in their new order: moved, inserted, or updated in place.
    for (int i = 0; i < next.size(); ++i) {
        SidebarSection& wanted = next[i];
        QList<SidebarRow> rows = std::move(wanted.rows);
        wanted.rows.clear();
        if (i < m_sections.size() && m_sections.at(i).id == wanted.id) {
            // in place
        } else {
            int found = -1;
            for (int j = i + 1; j < m_sections.size(); ++j)
                if (m_sections.at(j).id == wanted.id) {
                    found = j;
                    break;
                }
            if (found >= 0) {
                beginMoveRows({}, found, found, {}, i);
                m_sections.move(found, i);
                m_uids.move(found, i);
                endMoveRows();
            } else {
                beginInsertRows({}, i, i);
                SidebarSection fresh = wanted;
                m_sections.insert(i, fresh);
                m_uids.insert(i, m_nextUid++);
                endInsertRows();
            }
            reindexSections();
        }
        // The header.
        SidebarSection& current = m_sections[i];
        QList<SidebarRow> currentRows = std::move(current.rows);
        current.rows.clear();
        const bool headerChanged = !(current == wanted);
        if (headerChanged)
            current = wanted;
        current.rows = std::move(currentRows);
        if (headerChanged) {
            const QModelIndex header = index(i, 0);
            emit dataChanged(header, header);
        }
        applyRows(i, std::move(rows));
    }
}

void SidebarListModel::applyRows(int sectionRow, QList<SidebarRow> next) {
    QList<SidebarRow>& rows = m_sections[sectionRow].rows;
    // The very rows shown now (a caller that kept a section's rows hands the same list back).
    if (rows.constData() == next.constData() && rows.size() == next.size())
        return;
    const QModelIndex parentIndex = index(sectionRow, 0);

    // Read through a const view: a detach here would copy the caller's list and lose its identity.
    QSet<QString> nextKeys;
    for (const SidebarRow& r : std::as_const(next))
        nextKeys.insert(r.key);
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        if (nextKeys.contains(rows.at(i).key))
            continue;
        beginRemoveRows(parentIndex, i, i);
        rows.removeAt(i);
        endRemoveRows();
    }

    for (int i = 0; i < next.size(); ++i) {
        const SidebarRow& wanted = next.at(i);
        if (i < rows.size() && rows.at(i).key == wanted.key) {
            if (!(rows.at(i) == wanted)) {
                rows[i] = wanted;
                const QModelIndex changed = index(i, 0, parentIndex);
                emit dataChanged(changed, changed);
            }
            continue;
        }
        int found = -1;
        for (int j = i + 1; j < rows.size(); ++j)
            if (rows.at(j).key == wanted.key) {
                found = j;
                break;
            }
        if (found >= 0) {
            beginMoveRows(parentIndex, found, found, parentIndex, i);
            rows.move(found, i);
            endMoveRows();
            if (!(rows.at(i) == wanted)) {
                rows[i] = wanted;
                const QModelIndex changed = index(i, 0, parentIndex);
                emit dataChanged(changed, changed);
            }
        } else {
            beginInsertRows(parentIndex, i, i);
            rows.insert(i, wanted);
            endInsertRows();
        }
    }
    // Equal now: keep the caller's list, so that handing it back next time is seen at once.
    rows = next;
}

void SidebarListModel::reindexSections() {
    m_rowOfUid.clear();
    for (int i = 0; i < m_uids.size(); ++i)
        m_rowOfUid.insert(m_uids.at(i), i);
}

int SidebarListModel::sectionRowOf(quintptr uid) const {
    return m_rowOfUid.value(uid, -1);
}

const SidebarSection* SidebarListModel::sectionAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.internalId() != 0)
        return nullptr;
    return index.row() < m_sections.size() ? &m_sections.at(index.row()) : nullptr;
}

const SidebarRow* SidebarListModel::rowAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.internalId() == 0)
        return nullptr;
    const int section = sectionRowOf(index.internalId());
    if (section < 0)
        return nullptr;
    const QList<SidebarRow>& rows = m_sections.at(section).rows;
    return index.row() < rows.size() ? &rows.at(index.row()) : nullptr;
}

QModelIndex SidebarListModel::sectionIndex(const QString& sectionId) const {
    for (int i = 0; i < m_sections.size(); ++i)
        if (m_sections.at(i).id == sectionId)
            return index(i, 0);
    return {};
}

QModelIndexList SidebarListModel::rowIndexes(const QString& key) const {
    QModelIndexList found;
    for (int s = 0; s < m_sections.size(); ++s) {
        const QList<SidebarRow>& rows = m_sections.at(s).rows;
        for (int r = 0; r < rows.size(); ++r)
            if (rows.at(r).key == key)
                found.append(createIndex(r, 0, m_uids.at(s)));
    }
    return found;
}

QModelIndex SidebarListModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_sections.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || parent.row() >= m_sections.size())
        return {};
    if (row >= m_sections.at(parent.row()).rows.size())
        return {};
    return createIndex(row, 0, m_uids.at(parent.row()));
}

QModelIndex SidebarListModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    const int section = sectionRowOf(child.internalId());
    return section < 0 ? QModelIndex() : createIndex(section, 0, quintptr(0));
}

int SidebarListModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_sections.size());
    if (parent.internalId() != 0 || parent.row() >= m_sections.size())
        return 0;
    return int(m_sections.at(parent.row()).rows.size());
}

int SidebarListModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant SidebarListModel::data(const QModelIndex& index, int role) const {
    if (const SidebarSection* section = sectionAt(index)) {
        switch (role) {
        case Qt::DisplayRole:
            return section->title;
        case Qt::AccessibleTextRole:
            return isolatedLine(section->title);
        case Qt::AccessibleDescriptionRole:
            return section->hasRunningSession ? QStringLiteral("Section, a session is running")
                                              : QStringLiteral("Section");
        case KeyRole:
            return section->id;
        case IsHeaderRole:
            return true;
        default:
            return {};
        }
    }
    const SidebarRow* row = rowAt(index);
    if (!row)
        return {};
    if (row->kind == SidebarRowKind::workspaceTabs) {
        if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole)
            return QStringLiteral("Workspaces");
        return role == KeyRole ? QVariant(row->key) : QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
        return row->pending ? row->pending->displayName : row->model.title;
    case Qt::AccessibleTextRole:
        return isolatedLine(row->pending ? row->pending->displayName : row->model.title);
    case Qt::AccessibleDescriptionRole: {
        if (row->pending)
            return QStringLiteral("Starting");
        QStringList words;
        words << (row->kind == SidebarRowKind::dismissed ? QStringLiteral("Dismissed")
                                                         : sessionStateLabel(row->session.state));
        words << relativeTimeString(row->session.lastActive, m_clock());
        if (row->kind == SidebarRowKind::pinned)
            words << QStringLiteral("Pinned in ") + isolatedLine(row->model.projectName);
        return words.join(QStringLiteral(", "));
    }
    case Qt::ToolTipRole:
        return row->pending ? QVariant() : QVariant(plainToolTip(row->model.title));
    case KeyRole:
        return row->key;
    case IsHeaderRole:
        return false;
    default:
        return {};
    }
}

Qt::ItemFlags SidebarListModel::flags(const QModelIndex& index) const {
    if (sectionAt(index))
        return Qt::ItemIsEnabled;
    if (const SidebarRow* row = rowAt(index))
        return row->kind == SidebarRowKind::workspaceTabs ? Qt::ItemIsEnabled
                                                          : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::NoItemFlags;
}

} // namespace quorvel
