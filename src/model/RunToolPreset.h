#pragma once

#include "model/EnumCoding.h"
#include "model/SettingsKeys.h"

#include <QHashFunctions>

namespace quorvel {

// The kind of project the board's Run button runs; remembered under "runToolPreset".
enum class RunToolPreset { xcode, flutter, web, reactNative, rust, go };

template <>
struct EnumTable<RunToolPreset> {
    static constexpr std::pair<RunToolPreset, const char*> entries[] = {
        {RunToolPreset::xcode, "xcode"}, {RunToolPreset::flutter, "flutter"},
        {RunToolPreset::web, "web"},     {RunToolPreset::reactNative, "reactNative"},
        {RunToolPreset::rust, "rust"},   {RunToolPreset::go, "go"}};
};

inline std::optional<RunToolPreset> runToolPresetFromRaw(QStringView raw) {
    return enumFromRaw<RunToolPreset>(raw);
}

inline size_t qHash(RunToolPreset preset, size_t seed = 0) noexcept {
    return qHash(rawValue(preset), seed);
}

} // namespace quorvel
