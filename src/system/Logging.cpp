#include "system/Logging.h"

Q_LOGGING_CATEGORY(lcGitHubAuth, "com.tavrik.Quorvel.GitHubAuth", QtWarningMsg)
Q_LOGGING_CATEGORY(lcGitHubService, "com.tavrik.Quorvel.GitHubService", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEditLabelsSheet, "com.tavrik.Quorvel.EditLabelsSheet", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTerminal, "com.tavrik.Quorvel.Terminal", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSessionMonitor, "com.tavrik.Quorvel.SessionMonitor", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTasks, "com.tavrik.Quorvel.Tasks", QtWarningMsg)
