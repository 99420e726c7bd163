#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

namespace quorvel {

// Enumerations with string raw values specialise EnumTable with their cases in declared order:
//
//   template <> struct EnumTable<Provider> {
//       static constexpr std::pair<Provider, const char*> entries[] = {
//           {Provider::claude, "claude"}, {Provider::codex, "codex"}};
//   };
//
// rawValue(), enumFromRaw() and allCases() then work for it.
template <typename E>
struct EnumTable;

template <typename E>
QString rawValue(E value) {
    for (const auto& [candidate, raw] : EnumTable<E>::entries) {
        if (candidate == value)
            return QString::fromUtf8(raw);
    }
    return {};
}

// Exact, case-sensitive match of a raw value; anything else gives no value.
template <typename E>
std::optional<E> enumFromRaw(QStringView raw) {
    for (const auto& [candidate, text] : EnumTable<E>::entries) {
        if (raw == QString::fromUtf8(text))
            return candidate;
    }
    return std::nullopt;
}

template <typename E>
QList<E> allCases() {
    QList<E> cases;
    for (const auto& entry : EnumTable<E>::entries)
        cases.append(entry.first);
    return cases;
}

} // namespace quorvel
