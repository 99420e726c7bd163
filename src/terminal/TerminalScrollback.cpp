#include "terminal/TerminalScrollback.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace quorvel {

namespace {

// Line layout: u16 cell count, u16 run count, runs, then the cells' characters.
// Run: u16 first cell, u16 attributes, 4 bytes foreground, 4 bytes background.
// Characters: UTF-8 per cell; kWide before a double-width cell (its right half is implied),
// kCombining before each further code point of the same cell; an empty cell is a space.
constexpr unsigned char kWide = 0xFE;
constexpr unsigned char kCombining = 0xFF;
constexpr size_t kHeader = 4;
constexpr size_t kRun = 12;

uint16_t packAttributes(const VTermScreenCellAttrs& a) {
    return static_cast<uint16_t>(a.bold | (a.underline << 1) | (a.italic << 3) | (a.blink << 4) |
                                 (a.reverse << 5) | (a.strike << 6) | (a.font << 7) | (a.dwl << 11) |
                                 (a.dhl << 12));
}

VTermScreenCellAttrs unpackAttributes(uint16_t bits) {
    VTermScreenCellAttrs a{};
    a.bold = bits & 1;
    a.underline = (bits >> 1) & 3;
    a.italic = (bits >> 3) & 1;
    a.blink = (bits >> 4) & 1;
    a.reverse = (bits >> 5) & 1;
    a.strike = (bits >> 6) & 1;
    a.font = (bits >> 7) & 15;
    a.dwl = (bits >> 11) & 1;
    a.dhl = (bits >> 12) & 3;
    return a;
}

uint16_t getU16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

unsigned char* writeUtf8(unsigned char* p, uint32_t c) {
    if (c < 0x80) {
        *p++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | (c >> 6));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<unsigned char>(0xF0 | ((c >> 18) & 0x07));
        *p++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return p;
}

uint32_t readUtf8(const unsigned char*& p, const unsigned char* end) {
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    uint32_t c = lead & (lead >= 0xF0 ? 0x07 : lead >= 0xE0 ? 0x0F : 0x1F);
    while (extra-- > 0 && p < end)
        c = (c << 6) | (*p++ & 0x3F);
    return c;
}

bool isBlank(const VTermScreenCell& cell) {
    return (cell.chars[0] == 0 || cell.chars[0] == ' ') && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) &&
           !cell.attrs.reverse && !cell.attrs.underline && !cell.attrs.strike;
}

} // namespace

TerminalScrollback::TerminalScrollback(int limit)
    : m_limit(std::max(limit, 0)) {}

void TerminalScrollback::blankCell(VTermScreenCell& cell) {
    std::memset(&cell, 0, sizeof cell);
    cell.width = 1;
    cell.fg.type = VTERM_COLOR_DEFAULT_FG;
    cell.bg.type = VTERM_COLOR_DEFAULT_BG;
}

void TerminalScrollback::setLimit(int limit) {
    m_limit = std::max(limit, 0);
    while (m_lines.size() > static_cast<size_t>(m_limit)) {
        m_lines.pop_front();
        ++m_dropped;
    }
    m_lines.shrink_to_fit();
}

void TerminalScrollback::clear() {
    m_dropped += m_lines.size();
    m_lines.clear();
    m_lines.shrink_to_fit();
}

void TerminalScrollback::push(int columns, const VTermScreenCell* cells, int contentEnd) {
    if (m_limit == 0)
        return;
    std::string line;
    if (m_lines.size() >= static_cast<size_t>(m_limit)) {
        // Full: the oldest line's storage takes the new one.
        line = std::move(m_lines.front());
        m_lines.pop_front();
        ++m_dropped;
    }
    encode(columns, cells, contentEnd, line);
    m_lines.push_back(std::move(line));
}

bool TerminalScrollback::pop(int columns, VTermScreenCell* cells) {
    if (m_lines.empty())
        return false;
    decode(m_lines.back(), columns, cells);
    m_lines.pop_back();
    return true;
}

void TerminalScrollback::line(int index, int columns, VTermScreenCell* cells) const {
    if (index < 0 || static_cast<size_t>(index) >= m_lines.size()) {
        for (int i = 0; i < columns; ++i)
            blankCell(cells[i]);
        return;
    }
    decode(m_lines[static_cast<size_t>(index)], columns, cells);
}

void TerminalScrollback::encode(int columns, const VTermScreenCell* cells, int contentEnd, std::string& out) {
    // Past contentEnd the cells are all alike: blank ones need no look.
    int used = contentEnd >= 0 && contentEnd < columns && isBlank(cells[contentEnd]) ? contentEnd : columns;
    while (used > 0 && isBlank(cells[used - 1]))
        --used;
    // A wide cell's right half is never the last kept cell.
    if (used > 0 && cells[used - 1].chars[0] == static_cast<uint32_t>(-1) && used < columns)
        ++used;

    // Written through raw pointers into a scratch buffer large enough for the worst case
    // (every cell a run, every cell six code points), in one pass: runs after the header, the
    // characters after room for a run per cell, then moved up behind the runs and copied once.
    static thread_local std::vector<unsigned char> scratch;
    const size_t runRoom = static_cast<size_t>(used) * kRun;
    const size_t worst = kHeader + runRoom + static_cast<size_t>(used) * (2 + VTERM_MAX_CHARS_PER_CELL * 5);
    if (scratch.size() < worst)
        scratch.resize(worst);
    unsigned char* const begin = scratch.data();
    unsigned char* run = begin + kHeader;
    unsigned char* const text = run + runRoom;
    unsigned char* p = text;

    // A cell's style is its last twelve bytes: attributes, foreground, background.
    static_assert(offsetof(VTermScreenCell, fg) == offsetof(VTermScreenCell, attrs) + 4 &&
                  offsetof(VTermScreenCell, bg) == offsetof(VTermScreenCell, attrs) + 8);
    uint16_t runs = 0;
    const auto openRun = [&](int start, const VTermScreenCell& cell) {
        const uint16_t attrs = packAttributes(cell.attrs);
        run[0] = static_cast<unsigned char>(start & 0xff);
        run[1] = static_cast<unsigned char>(start >> 8);
        run[2] = static_cast<unsigned char>(attrs & 0xff);
        run[3] = static_cast<unsigned char>(attrs >> 8);
        std::memcpy(run + 4, &cell.fg, 4);
        std::memcpy(run + 8, &cell.bg, 4);
        run += kRun;
        ++runs;
    };
    uint64_t styleHead = 0;
    uint32_t styleTail = 0;
    if (used > 0) {
        std::memcpy(&styleHead, &cells[0].attrs, 8);
        std::memcpy(&styleTail, &cells[0].bg, 4);
        openRun(0, cells[0]);
    }
    for (int i = 0; i < used; ++i) {
        const VTermScreenCell& cell = cells[i];
        uint64_t head;
        uint32_t tail;
        std::memcpy(&head, &cell.attrs, 8);
        std::memcpy(&tail, &cell.bg, 4);
        if (head != styleHead || tail != styleTail) [[unlikely]] {
            styleHead = head;
            styleTail = tail;
            openRun(i, cell);
        }
        const uint32_t first = cell.chars[0];
        if (first - 1 < 0x7F) [[likely]] {
            *p++ = static_cast<unsigned char>(first);
            if (!cell.chars[1])
                continue;
        } else if (first == 0) {
            *p++ = ' ';
            if (!cell.chars[1])
                continue;
        } else if (first == static_cast<uint32_t>(-1)) {
            continue;
        } else {
            if (cell.width == 2)
                *p++ = kWide;
            p = writeUtf8(p, first);
        }
        for (int k = 1; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k]; ++k) {
            *p++ = kCombining;
            p = writeUtf8(p, cell.chars[k]);
        }
    }
    std::memmove(run, text, static_cast<size_t>(p - text));
    p = run + (p - text);
    begin[0] = static_cast<unsigned char>(used & 0xff);
    begin[1] = static_cast<unsigned char>(used >> 8);
    begin[2] = static_cast<unsigned char>(runs & 0xff);
    begin[3] = static_cast<unsigned char>(runs >> 8);
    out.assign(reinterpret_cast<const char*>(begin), static_cast<size_t>(p - begin));
    if (out.capacity() > 4 * out.size() + 64)
        out.shrink_to_fit();
}

void TerminalScrollback::decode(const std::string& line, int columns, VTermScreenCell* cells) {
    for (int i = 0; i < columns; ++i)
        blankCell(cells[i]);
    if (line.size() < kHeader)
        return;
    const auto* data = reinterpret_cast<const unsigned char*>(line.data());
    const int used = getU16(data);
    const int runs = getU16(data + 2);
    const unsigned char* runData = data + kHeader;
    const unsigned char* p = runData + static_cast<size_t>(runs) * kRun;
    const unsigned char* end = data + line.size();

    int run = -1;
    int nextRunStart = runs > 0 ? getU16(runData) : used;
    VTermScreenCellAttrs attrs{};
    VTermColor fg{}, bg{};
    fg.type = VTERM_COLOR_DEFAULT_FG;
    bg.type = VTERM_COLOR_DEFAULT_BG;
    int column = 0;
    while (column < used && p < end) {
        while (column >= nextRunStart && run + 1 < runs) {
            ++run;
            const unsigned char* r = runData + static_cast<size_t>(run) * kRun;
            attrs = unpackAttributes(getU16(r + 2));
            std::memcpy(&fg, r + 4, 4);
            std::memcpy(&bg, r + 8, 4);
            nextRunStart = run + 1 < runs ? getU16(r + kRun) : used;
        }
        bool wide = false;
        if (*p == kWide) {
            wide = true;
            ++p;
        }
        const uint32_t first = readUtf8(p, end);
        int k = 1;
        uint32_t extra[VTERM_MAX_CHARS_PER_CELL] = {};
        while (p < end && *p == kCombining && k < VTERM_MAX_CHARS_PER_CELL) {
            ++p;
            extra[k++] = readUtf8(p, end);
        }
        if (column >= columns)
            break;
        VTermScreenCell& cell = cells[column];
        cell.chars[0] = first;
        for (int i = 1; i < k; ++i)
            cell.chars[i] = extra[i];
        cell.attrs = attrs;
        cell.fg = fg;
        cell.bg = bg;
        cell.width = wide ? 2 : 1;
        ++column;
        if (wide) {
            if (column < columns) {
                VTermScreenCell& right = cells[column];
                right.chars[0] = static_cast<uint32_t>(-1);
                right.attrs = attrs;
                right.fg = fg;
                right.bg = bg;
            }
            ++column;
        }
    }
}

} // namespace quorvel
