#pragma once

#include "model/EnumCoding.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace quorvel {

// The kinds of notification that carry a sound choice of their own, in settings order.
enum class NotificationType {
    sessionFinished,
    sessionWaiting,
    sessionStale,
    planReady,
    reviewComplete,
    prMerged
};

template <>
struct EnumTable<NotificationType> {
    static constexpr std::pair<NotificationType, const char*> entries[] = {
        {NotificationType::sessionFinished, "sessionFinished"},
        {NotificationType::sessionWaiting, "sessionWaiting"},
        {NotificationType::sessionStale, "sessionStale"},
        {NotificationType::planReady, "planReady"},
        {NotificationType::reviewComplete, "reviewComplete"},
        {NotificationType::prMerged, "prMerged"}};
};

// Every sound a user can choose: none, the app's own five, and fourteen named system sounds.
enum class NotificationSound {
    none,
    taskComplete,
    question,
    error,
    planReady,
    reviewComplete,
    basso,
    blow,
    bottle,
    frog,
    funk,
    glass,
    hero,
    morse,
    ping,
    pop,
    purr,
    sosumi,
    submarine,
    tink
};

template <>
struct EnumTable<NotificationSound> {
    static constexpr std::pair<NotificationSound, const char*> entries[] = {
        {NotificationSound::none, "none"},           {NotificationSound::taskComplete, "taskComplete"},
        {NotificationSound::question, "question"},   {NotificationSound::error, "error"},
        {NotificationSound::planReady, "planReady"}, {NotificationSound::reviewComplete, "reviewComplete"},
        {NotificationSound::basso, "basso"},         {NotificationSound::blow, "blow"},
        {NotificationSound::bottle, "bottle"},       {NotificationSound::frog, "frog"},
        {NotificationSound::funk, "funk"},           {NotificationSound::glass, "glass"},
        {NotificationSound::hero, "hero"},           {NotificationSound::morse, "morse"},
        {NotificationSound::ping, "ping"},           {NotificationSound::pop, "pop"},
        {NotificationSound::purr, "purr"},           {NotificationSound::sosumi, "sosumi"},
        {NotificationSound::submarine, "submarine"}, {NotificationSound::tink, "tink"}};
};

enum class SoundCategory { none, custom, system };

template <>
struct EnumTable<SoundCategory> {
    static constexpr std::pair<SoundCategory, const char*> entries[] = {
        {SoundCategory::none, "none"}, {SoundCategory::custom, "custom"}, {SoundCategory::system, "system"}};
};

// The name shown in sound pickers: "None", "Task Complete", "Basso", …
QString displayName(NotificationSound sound);
// The named system sound a system case stands for; none for `none` and the app's own sounds.
std::optional<QString> systemSoundName(NotificationSound sound);
SoundCategory category(NotificationSound sound);
// All sounds grouped by category, in category order, each group in case order; empty groups
// are left out.
QList<QPair<SoundCategory, QList<NotificationSound>>> groupedByCategory();

} // namespace quorvel
