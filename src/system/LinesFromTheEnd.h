#pragma once

#include <QByteArrayView>

#include <functional>
#include <optional>

namespace quorvel {

class RawFile;

// What reading a file's lines from its end came to.
struct LinesFromTheEnd {
    // The offset just past the file's last line feed; none without one.
    std::optional<qint64> endOfLastLine;
    // A read came short: the file was cut short (or failed) while it was read.
    bool cutShort = false;
};

// Whether the bytes after the file's last line feed (a line still being written) are handed on.
enum class UnfinishedLine { leftOut, handed };

// Hands `line` the file's lines, the last one first, each without its line feed, until `line`
// returns false. The file is read from its end in 1 MiB blocks through one reused buffer: a copy
// of the whole file would be fresh memory the system must fault in page by page, which costs more
// than reading it. A line longer than a block grows the buffer, each byte moved a bounded number
// of times. A read that comes short ends the reading there.
LinesFromTheEnd forEachLineBackwards(RawFile& file, UnfinishedLine unfinished,
                                     const std::function<bool(QByteArrayView)>& line);

} // namespace quorvel
