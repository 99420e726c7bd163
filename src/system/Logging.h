#pragma once

#include <QLoggingCategory>

// Log categories "com.tavrik.Quorvel.<Category>". Signpost intervals are timed debug lines
// of the Terminal and SessionMonitor categories.
Q_DECLARE_LOGGING_CATEGORY(lcGitHubAuth)
Q_DECLARE_LOGGING_CATEGORY(lcGitHubService)
Q_DECLARE_LOGGING_CATEGORY(lcEditLabelsSheet)
Q_DECLARE_LOGGING_CATEGORY(lcTerminal)
Q_DECLARE_LOGGING_CATEGORY(lcSessionMonitor)
