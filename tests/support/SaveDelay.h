#pragma once

namespace quorvel::test {

// The inline editors' save delay in tests (IssueEditSession::setSaveDelayMsForTesting): short, so
// tests wait little, yet long enough for edits typed in one go to make one save.
inline constexpr int kSaveDelayMs = 150;

} // namespace quorvel::test
