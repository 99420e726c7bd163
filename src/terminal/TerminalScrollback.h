#pragma once

#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace quorvel {

// The lines that scrolled off the top of a terminal's main screen, newest last, at most
// `limit` of them. libvterm keeps no history, so each line is stored compactly here: its
// characters as UTF-8 plus one attribute run per change of style, trailing blanks dropped.
// A typical 80-column line of output costs about a hundred bytes.
class TerminalScrollback {
public:
    explicit TerminalScrollback(int limit);

    int limit() const { return m_limit; }
    // Keeps the newest lines that fit.
    void setLimit(int limit);
    int count() const { return static_cast<int>(m_lines.size()); }
    // Lines ever dropped from the top (to keep positions in the history stable).
    uint64_t droppedCount() const { return m_dropped; }
    void clear();

    void push(int columns, const VTermScreenCell* cells) { push(columns, cells, columns); }
    // The same, knowing that every cell from `contentEnd` on is a copy of cells[contentEnd].
    void push(int columns, const VTermScreenCell* cells, int contentEnd);
    // Removes the newest line into `cells` (`columns` of them, blanks after its end);
    // false when empty.
    bool pop(int columns, VTermScreenCell* cells);
    // Line `index` (0 = oldest kept) as `columns` cells.
    void line(int index, int columns, VTermScreenCell* cells) const;

    static void blankCell(VTermScreenCell& cell);

private:
    static void encode(int columns, const VTermScreenCell* cells, int contentEnd, std::string& out);
    static void decode(const std::string& line, int columns, VTermScreenCell* cells);

    int m_limit;
    std::deque<std::string> m_lines;
    uint64_t m_dropped = 0;
};

} // namespace quorvel
