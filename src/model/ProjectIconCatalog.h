#pragma once

#include "model/EnumCoding.h"
#include "model/SettingsKeys.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QStringList>
#include <QVariant>

namespace quorvel {

// The look of the automatic project icons; stored as "projectIconStyle".
enum class ProjectIconStyle { classic, technical, monochrome };

template <>
struct EnumTable<ProjectIconStyle> {
    static constexpr std::pair<ProjectIconStyle, const char*> entries[] = {
        {ProjectIconStyle::classic, "classic"},
        {ProjectIconStyle::technical, "technical"},
        {ProjectIconStyle::monochrome, "monochrome"}};
};

inline std::optional<ProjectIconStyle> projectIconStyleFromRaw(QStringView raw) {
    return enumFromRaw<ProjectIconStyle>(raw);
}

// The stored style: a style's raw value gives it; anything else, or nothing stored, gives classic.
inline ProjectIconStyle projectIconStyleFromStored(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QString)
        return ProjectIconStyle::classic;
    return projectIconStyleFromRaw(stored.toString()).value_or(ProjectIconStyle::classic);
}

inline QJsonValue toJson(ProjectIconStyle style) {
    return rawValue(style);
}

inline std::optional<ProjectIconStyle> projectIconStyleFromJson(const QJsonValue& value) {
    return value.isString() ? projectIconStyleFromRaw(value.toString()) : std::nullopt;
}

inline size_t qHash(ProjectIconStyle style, size_t seed = 0) noexcept {
    return qHash(rawValue(style), seed);
}

// The icons of each style (emoji and symbols; a trailing U+FE0F is part of its icon).
const QStringList& classicIconCatalog();
const QStringList& technicalIconCatalog();
const QStringList& monochromeIconCatalog();

// The slots of a style: its catalog cut to the length of the shortest one.
const QStringList& iconCatalog(ProjectIconStyle style);
// How many slots every style offers.
qsizetype projectIconSlotCount();

// Every icon the picker offers: the styles' slots in style order, each icon once.
const QStringList& allProjectIcons();
inline const QStringList& pickerIconCatalog() {
    return allProjectIcons();
}

// The key under which a project directory's icon, slot and chosen icon are kept: the cleaned path
// ("." and ".." resolved, links not followed) without leading or trailing "/", e.g. "/a/./b/" gives
// "a/b".
QString projectIconDirectoryKey(const QString& path);

} // namespace quorvel
