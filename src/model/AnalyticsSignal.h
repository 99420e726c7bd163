#pragma once

#include "model/EnumCoding.h"

namespace quorvel {

// The names of the usage-analytics signals the app sends.
enum class AnalyticsSignal {
    appLaunched,
    menuBarOpened,
    boardOpened,
    onboardingStarted,
    onboardingCompleted,
    onboardingFileAccessGranted,
    settingsOpened,
};

template <>
struct EnumTable<AnalyticsSignal> {
    static constexpr std::pair<AnalyticsSignal, const char*> entries[] = {
        {AnalyticsSignal::appLaunched, "App.Launched"},
        {AnalyticsSignal::menuBarOpened, "MenuBar.Opened"},
        {AnalyticsSignal::boardOpened, "QuorvelBoard.Opened"},
        {AnalyticsSignal::onboardingStarted, "Onboarding.Started"},
        {AnalyticsSignal::onboardingCompleted, "Onboarding.Completed"},
        {AnalyticsSignal::onboardingFileAccessGranted, "Onboarding.FileAccessGranted"},
        {AnalyticsSignal::settingsOpened, "Settings.Opened"}};
};

} // namespace quorvel
