#pragma once

#include "views/board/sidebar/SidebarSections.h"
#include "views/common/KeyedRowsModel.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>

namespace quorvel {

// The sidebar's list: sections at the top level, their rows below. A new list is applied level by
// level by key (section id, session key), so an unchanged row is never touched: only removed,
// inserted, moved and changed rows are reported. Selection, scrolling and expansion therefore
// survive every refresh.
class SidebarListModel : public KeyedRowsModel<QAbstractItemModel> {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // a row's session key (or launch key); a header's section id
        IsHeaderRole,
    };

    explicit SidebarListModel(QObject* parent = nullptr);

    void setSections(QList<SidebarSection> sections);
    const QList<SidebarSection>& sections() const { return m_sections; }

    // What an index stands for; none for the other kind.
    const SidebarSection* sectionAt(const QModelIndex& index) const;
    const SidebarRow* rowAt(const QModelIndex& index) const;
    QModelIndex sectionIndex(const QString& sectionId) const;
    // Every row index that shows this key (a pinned session is listed twice).
    QModelIndexList rowIndexes(const QString& key) const;
    // The age and state words of a row's accessible description are read against this clock.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void keepSection(int sectionRow, const SidebarSection& next);
    void applyRows(int sectionRow, const QList<SidebarRow>& rows);
    void reindexSections();
    int sectionRowOf(quintptr uid) const;

    QList<SidebarSection> m_sections;
    // A stable identity per section, carried by its rows' indexes (internal id), so persistent
    // indexes of rows stay right while sections move. m_uids runs beside m_sections.
    QList<quintptr> m_uids;
    QHash<QString, quintptr> m_uidOfSection;
    QHash<quintptr, int> m_rowOfUid;
    quintptr m_nextUid = 1;
    std::function<QDateTime()> m_clock;
};

} // namespace quorvel
