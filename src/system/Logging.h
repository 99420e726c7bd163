#pragma once

#include <QLoggingCategory>

// Log categories "com.tavrik.Quorvel.<Category>". Signpost intervals are timed debug lines
// of the Terminal and SessionMonitor categories. Debug and info messages are off unless
// QT_LOGGING_RULES turns them on; warnings and errors always show.
Q_DECLARE_LOGGING_CATEGORY(lcGitHubAuth)
Q_DECLARE_LOGGING_CATEGORY(lcGitHubService)
Q_DECLARE_LOGGING_CATEGORY(lcEditLabelsSheet)
Q_DECLARE_LOGGING_CATEGORY(lcTerminal)
Q_DECLARE_LOGGING_CATEGORY(lcSessionMonitor)
// Tasks started with startTask that ended in an exception.
Q_DECLARE_LOGGING_CATEGORY(lcTasks)
