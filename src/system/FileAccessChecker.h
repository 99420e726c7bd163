#pragma once

#include "model/Provider.h"

#include <QString>

namespace quorvel {

// Whether the agent's folder (~/.claude) can be read, and a way for the user to look at it.
// Linux has no privacy list of apps allowed to read files: reading fails only through the
// folder's own permissions, so the "settings" to open are the folder itself in the file manager.
class FileAccessChecker {
public:
    // True when the entries of ~/.claude can be listed (an empty folder included); false on
    // any failure (missing, no permission). Cheap enough to call whenever a view draws.
    static bool canReadClaudeFolder();
    // Shows ~/.claude in the file manager (its parent, the home folder, when it is missing),
    // where its permissions can be checked. Reports nothing.
    static void openFullDiskAccessSettings();
    // The folder openFullDiskAccessSettings shows.
    static QString fileAccessFolder();

    // The same for the agents `mode` covers: ~/.claude for Claude Code, ~/.codex for Codex, both
    // for both (each must be readable).
    static bool canReadAgentFolders(ProviderMode mode);
    // The first folder of the mode that cannot be read (the mode's first folder when all can),
    // or its parent when it is missing.
    static QString fileAccessFolder(ProviderMode mode);
    static void openFileAccessFolder(ProviderMode mode);
};

} // namespace quorvel
