#include "system/Logging.h"

Q_LOGGING_CATEGORY(lcGitHubAuth, "com.tavrik.Quorvel.GitHubAuth")
Q_LOGGING_CATEGORY(lcGitHubService, "com.tavrik.Quorvel.GitHubService")
Q_LOGGING_CATEGORY(lcEditLabelsSheet, "com.tavrik.Quorvel.EditLabelsSheet")
Q_LOGGING_CATEGORY(lcTerminal, "com.tavrik.Quorvel.Terminal")
Q_LOGGING_CATEGORY(lcSessionMonitor, "com.tavrik.Quorvel.SessionMonitor")
