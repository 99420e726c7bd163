#pragma once

// Every key the app stores in the user defaults, in one table. A key is part of the stored
// format (a renamed key loses what users set), so it is spelled here and nowhere else.
namespace quorvel {

// ---- sessions and providers ----
inline constexpr auto kResumeInBoardKey = "resumeInBoard";
inline constexpr auto kSkipPermissionsKey = "skipPermissions";
inline constexpr auto kProviderModeKey = "providerMode";
// The mode the user chose, kept apart from "providerMode" so it survives a mode the app applies.
inline constexpr auto kPreferredProviderModeKey = "preferredProviderMode";
inline constexpr auto kProviderFilterKey = "providerFilter";
inline constexpr auto kSessionIndicatorStyleKey = "sessionIndicatorStyle";
inline constexpr auto kShowExperimentalWorktreesKey = "showExperimentalWorktrees";
inline constexpr auto kDismissedSessionIdsKey = "dismissedSessionIds";
inline constexpr auto kPinnedSessionIdsKey = "pinnedSessionIds";
inline constexpr auto kSessionCustomNamesKey = "sessionCustomNames";
inline constexpr auto kTerminalScrollbackLinesKey = "terminalScrollbackLines";

// ---- project icons ----
inline constexpr auto kProjectIconStyleKey = "projectIconStyle";
inline constexpr auto kProjectIconsVisibleKey = "projectIconsVisible";
inline constexpr auto kProjectIconAutoSlotsKey = "projectIconAutoSlotsByPath";
inline constexpr auto kProjectIconOverridesKey = "projectIconManualOverridesByPath";

// ---- outside tools ----
inline constexpr auto kBuildToolPathKey = "buildToolPath";
inline constexpr auto kBuildToolNameKey = "buildToolName";
inline constexpr auto kGitToolPathKey = "gitToolPath";
inline constexpr auto kGitToolNameKey = "gitToolName";
inline constexpr auto kRunToolPresetKey = "runToolPreset";

// ---- board, onboarding ----
inline constexpr auto kBoardModeKey = "boardMode";
inline constexpr auto kShowCalendarPaneKey = "showCalendarPane";
inline constexpr auto kHasCompletedOnboardingKey = "hasCompletedOnboarding";

// ---- plan, issues, start work ----
inline constexpr auto kDailyPlansKey = "dailyPlans";
inline constexpr auto kPlanCarryOverKey = "planCarryOverEnabled";
inline constexpr auto kQuickCreateLastRepoKey = "planQuickCreateLastRepo";
inline constexpr auto kRecentFilterTokensKey = "issues-inspector-recent-filter-tokens";
inline constexpr auto kIssueWorkLinksKey = "issueWorkLinks";
// Links as older versions stored them: read once, moved to "issueWorkLinks" and removed.
inline constexpr auto kLegacyIssueSessionLinksKey = "issueSessionLinks";
inline constexpr auto kStartWorkDefaultChoiceKey = "startWork.defaultChoice";
inline constexpr auto kStartWorkSkipDialogKey = "startWork.skipDialog";

// ---- git sheets: "do not ask again" ----
inline constexpr auto kCommitSkipKey = "commitAndPush.skipDialog";
inline constexpr auto kMergeSkipKey = "mergeMain.skipDialog";
inline constexpr auto kCreatePRSkipKey = "createPR.skipDialog";

// ---- notifications and sounds ----
inline constexpr auto kSnoozeDurationKey = "snoozeDuration";
inline constexpr auto kNotificationVolumeKey = "notificationVolume";
inline constexpr auto kNotificationSoundEnabledKey = "notificationSoundEnabled";
inline constexpr auto kSoundForSessionFinishedKey = "soundForSessionFinished";
inline constexpr auto kSoundForSessionWaitingKey = "soundForSessionWaiting";
inline constexpr auto kSoundForSessionStaleKey = "soundForSessionStale";
inline constexpr auto kSoundForPlanReadyKey = "soundForPlanReady";
inline constexpr auto kSoundForReviewCompleteKey = "soundForReviewComplete";
inline constexpr auto kSoundForPRMergedKey = "soundForPRMerged";

// ---- calendar and reminders ----
inline constexpr auto kSyncRemindersKey = "syncToAppleReminders";
// The calendars the user shows, by id: empty means every calendar, exactly {kNoCalendars} means
// none, otherwise the ids shown (ids of calendars that are gone may stay and match nothing).
inline constexpr auto kEnabledCalendarIDsKey = "enabledCalendarIDs";
inline constexpr auto kReminderColorKey = "reminderColorHex";

// ---- usage ----
inline constexpr auto kShowUsageKey = "showClaudeUsage";
inline constexpr auto kUsageRefreshIntervalKey = "claudeUsageRefreshInterval";
inline constexpr auto kUsageNotify75Key = "claudeUsageNotify75";
inline constexpr auto kUsageNotify90Key = "claudeUsageNotify90";
inline constexpr auto kUsageNotify95Key = "claudeUsageNotify95";
inline constexpr auto kUsageDisplayStyleKey = "claudeUsageDisplayStyle";

// ---- updates ----
inline constexpr auto kAutomaticUpdateChecksKey = "automaticUpdateChecksEnabled";
inline constexpr auto kAutomaticUpdateDownloadsKey = "automaticUpdateDownloadsEnabled";
inline constexpr auto kLastUpdateCheckKey = "lastUpdateCheckDate";
// What the last check found, kept for the next start: {"version", "title", "page"} of the
// newer release, or an empty object when it found none.
inline constexpr auto kLastUpdateCheckResultKey = "lastUpdateCheckResult";

} // namespace quorvel
