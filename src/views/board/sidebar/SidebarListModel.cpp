#include "views/board/sidebar/SidebarListModel.h"

#include "model/DisplayText.h"
#include "model/RelativeTime.h"
#include "views/board/sidebar/SidebarFilterState.h"
#include "views/common/PlainText.h"

namespace quorvel {

SidebarListModel::SidebarListModel(QObject* parent)
    : KeyedRowsModel(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); }) {}

void SidebarListModel::setSections(QList<SidebarSection> next) {
    applyKeyedRows(
        {}, m_sections, next, [](const SidebarSection& s) { return s.id; },
        [this](int i, const SidebarSection& wanted) { keepSection(i, wanted); },
        [this] { reindexSections(); });
}

void SidebarListModel::keepSection(int sectionRow, const SidebarSection& next) {
    SidebarSection& current = m_sections[sectionRow];
    // The header; its rows are applied apart, so that only the rows that changed are reported.
    SidebarSection header = next;
    header.rows = current.rows;
    if (!(current == header)) {
        current = header;
        const QModelIndex changed = index(sectionRow, 0);
        emit dataChanged(changed, changed);
    }
    applyRows(sectionRow, next.rows);
}

void SidebarListModel::applyRows(int sectionRow, const QList<SidebarRow>& next) {
    QList<SidebarRow>& rows = m_sections[sectionRow].rows;
    // The very rows shown now (a caller that kept a section's rows hands the same list back).
    if (rows.constData() == next.constData() && rows.size() == next.size())
        return;
    applyKeyedRows(index(sectionRow, 0), rows, next, [](const SidebarRow& r) { return r.key; });
    // Equal now: keep the caller's list, so that handing it back next time is seen at once.
    rows = next;
}

// Sections keep their identity by id; a new section gets a new one.
void SidebarListModel::reindexSections() {
    QHash<QString, quintptr> uids;
    m_uids.clear();
    m_rowOfUid.clear();
    for (int i = 0; i < m_sections.size(); ++i) {
        const QString& id = m_sections.at(i).id;
        quintptr uid = m_uidOfSection.value(id);
        if (uid == 0)
            uid = m_nextUid++;
        uids.insert(id, uid);
        m_uids.append(uid);
        m_rowOfUid.insert(uid, i);
    }
    m_uidOfSection = std::move(uids);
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
