#include "terminal/TerminalInputShadow.h"

#include <algorithm>
#include <iterator>

namespace quorvel {

namespace {

// libvterm 0.1.4's parser limits.
constexpr int kStoredBytes = 15; // leaders, intermediates
constexpr int kArguments = 16;
// The longest operating-system command kept.
constexpr size_t kCommandLength = 8192;
constexpr unsigned long kArgumentMissing = (1UL << 31) - 1;
constexpr unsigned long kArgumentHasMore = 1UL << 31;
constexpr unsigned long kArgumentMask = ~(1UL << 31);

bool isText(unsigned char c) {
    return c >= 0x20 && c != 0x7f;
}

// Counts a leader or intermediate byte as libvterm stores them (up to fifteen), keeping the first.
void collect(int& count, unsigned char& first, unsigned char c) {
    if (count >= kStoredBytes)
        return;
    if (count == 0)
        first = c;
    ++count;
}

// Where the final byte lies of a control sequence starting at `at` with neither leader nor
// intermediates and fewer arguments than libvterm has room for; npos when the data holds no
// such whole sequence there.
size_t simpleSequenceFinal(const unsigned char* bytes, size_t length, size_t at) {
    if (at + 2 >= length || bytes[at] != 0x1b || bytes[at + 1] != '[')
        return static_cast<size_t>(-1);
    size_t end = at + 2;
    int separators = 0;
    for (; end < length; ++end) {
        const unsigned char c = bytes[end];
        if (c == ';' || c == ':')
            ++separators;
        else if (c < '0' || c > '9')
            break;
    }
    if (end == length || bytes[end] < 0x40 || bytes[end] > 0x7e || separators >= kArguments)
        return static_cast<size_t>(-1);
    return end;
}

} // namespace

void TerminalInputShadow::reset() {
    for (Charset& set : m_sets)
        set = Charset::Utf8;
    m_left = 0;
    m_singleShift = false;
    std::fill(std::begin(m_pending), std::end(m_pending), 0);
    // The reset starts the four sets' decoders afresh, not the one for other text.
    std::fill(m_leadC2, m_leadC2 + 4, false);
    m_originMode = false;
    m_insertMode = false;
    m_doubleWidthLines = false;
}

bool TerminalInputShadow::drawsPlainAscii() const {
    const Charset left = m_sets[m_left];
    return !m_singleShift && !m_originMode && !m_insertMode &&
           (left == Charset::Utf8 || left == Charset::UsAscii);
}

size_t TerminalInputShadow::styledRunAfter(const char* data, size_t length, size_t from, size_t shortest) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    constexpr auto none = static_cast<size_t>(-1);
    size_t p = from;
    for (size_t final; (final = simpleSequenceFinal(bytes, length, p)) != none && bytes[final] == 'm';)
        p = final + 1;
    const size_t begin = p;
    while (p < length && bytes[p] >= 0x20 && bytes[p] < 0x7f)
        ++p;
    const bool wholeRun = p == length || bytes[p] < 0x20 || bytes[p] == 0x7f;
    return p > from && begin > from && wholeRun && p - begin >= shortest ? begin : none;
}

void TerminalInputShadow::readText(const unsigned char* begin, const unsigned char* end, bool ascii) {
    if (m_singleShift) {
        // The shifted set reads the first character, the left set the rest. With anything
        // but ASCII the decoders' states are not followed further: they count as unsettled.
        if (!ascii) {
            std::fill(std::begin(m_pending), std::end(m_pending), 1);
        } else {
            m_pending[m_shiftedSet] = 0;
            if (end - begin > 1)
                m_pending[m_left] = 0;
        }
        // Any decoder reads a character from a printable ASCII byte; otherwise the shift may
        // still be waiting.
        if (*begin < 0x80)
            m_singleShift = false;
        return;
    }
    // Text starting with ASCII goes to the left set's decoder; other text to a UTF-8 decoder of
    // its own that plain runs never meet.
    if (*begin >= 0x80 || m_sets[m_left] != Charset::Utf8)
        return;
    int& pending = m_pending[m_left];
    if (ascii) {
        pending = 0;
        return;
    }
    for (const unsigned char* p = begin; p < end; ++p) {
        const unsigned char c = *p;
        if (c < 0x80)
            pending = 0;
        else if (c < 0xc0)
            pending = pending > 0 ? pending - 1 : 0;
        else if (c < 0xe0)
            pending = 1;
        else if (c < 0xf0)
            pending = 2;
        else if (c < 0xf8)
            pending = 3;
        else if (c < 0xfc)
            pending = 4;
        else if (c < 0xfe)
            pending = 5;
        // 0xfe and 0xff leave the count as it is.
    }
}

bool TerminalInputShadow::next(const char* data, size_t length, size_t& offset, Span& span) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    while (offset < length) {
        if (m_state == State::Normal && isText(bytes[offset])) {
            const unsigned char first = bytes[offset];
            // Text starting with ASCII goes to the left set's decoder, other text to a UTF-8
            // decoder of its own (after a single shift, to the shifted set's).
            if (first >= 0x80 && first <= 0x9f &&
                (m_c1Follows || (m_singleShift ? m_leadC2[m_shiftedSet] : m_leadC2[4]))) {
                // U+0080..U+009F as UTF-8: libvterm gives these glyphs a width of -1 and moves
                // its cursor left of the screen, where later operations write outside its
                // tables. They are control codes, not text, and are dropped.
                m_trailingText = static_cast<size_t>(-1);
                m_c1Follows = false;
                span = {offset, offset + 1, SpanKind::Withheld, true, true};
                ++offset;
                return true;
            }
            // One text run: libvterm decodes text up to the next control character. Printable
            // ASCII first, in a loop of its own.
            size_t end = offset;
            while (end < length && bytes[end] >= 0x20 && bytes[end] < 0x7f)
                ++end;
            unsigned char high = 0;
            unsigned char previous = end > offset ? bytes[end - 1] : 0;
            while (end < length && isText(bytes[end])) {
                const unsigned char c = bytes[end];
                if (previous == 0xc2 && c >= 0x80 && c <= 0x9f) {
                    m_c1Follows = true;
                    break;
                }
                previous = c;
                high |= c;
                ++end;
            }
            // Which decoder read the last byte, and whether a 0xC2 lead byte waits there.
            const bool leadC2 = previous == 0xc2;
            if (m_singleShift)
                std::fill(std::begin(m_leadC2), std::end(m_leadC2), leadC2);
            else if (first < 0x80 && (high < 0x80 || m_sets[m_left] == Charset::Utf8))
                m_leadC2[m_left] = leadC2;
            else
                m_leadC2[4] = leadC2;
            const bool plain = high < 0x80 && drawsPlainAscii();
            span = {offset, end, SpanKind::PlainText, m_pending[m_left] == 0};
            readText(bytes + offset, bytes + end, high < 0x80);
            m_trailingText = end == length ? offset : static_cast<size_t>(-1);
            offset = end;
            if (plain)
                return true;
            continue;
        }
        m_trailingText = static_cast<size_t>(-1);
        if (m_state == State::Normal) {
            // The usual control sequence, whole in this write, whose final byte changes nothing
            // read here (SGR, cursor moves, erases): skipped in one go.
            const size_t final = simpleSequenceFinal(bytes, length, offset);
            if (final != static_cast<size_t>(-1) && bytes[final] != 'h' && bytes[final] != 'l' &&
                bytes[final] != 'b') {
                offset = final + 1;
                continue;
            }
        }
        if (m_state == State::CsiArguments && m_argument > 0 && !m_tooManyArguments) {
            // Past the first argument only the number of arguments matters.
            while (offset < length) {
                const unsigned char c = bytes[offset];
                if (c >= '0' && c <= '9') {
                    ++offset;
                } else if ((c == ';' || c == ':') && m_argument < kArguments - 1) {
                    ++m_argument;
                    ++offset;
                } else {
                    break;
                }
            }
        } else if (m_state == State::String) {
            // Nothing but control characters ends a string; an operating-system command's text
            // is kept (libvterm leaves DEL out).
            const size_t begin = offset;
            while (offset < length && bytes[offset] >= 0x20)
                ++offset;
            if (m_inCommand) {
                for (size_t i = begin; i < offset && m_command.size() < kCommandLength; ++i) {
                    if (bytes[i] != 0x7f)
                        m_command.push_back(static_cast<char>(bytes[i]));
                }
            }
        }
        if (offset == length)
            break;
        const Step told = step(bytes[offset]);
        ++offset;
        if (told != Step::Pass) {
            const SpanKind kind = told == Step::Withhold    ? SpanKind::Withheld
                                  : told == Step::Repeat    ? SpanKind::Repeat
                                  : told == Step::Alignment ? SpanKind::Alignment
                                  : told == Step::Restore   ? SpanKind::Restore
                                                            : SpanKind::Command;
            span = {offset - 1, offset, kind};
            return true;
        }
    }
    return false;
}

inline TerminalInputShadow::Step TerminalInputShadow::step(unsigned char c) {
    if (c == 0x00 || c == 0x7f)
        return Step::Pass;
    if (c == 0x18 || c == 0x1a) {
        m_state = State::Normal;
        m_inCommand = false;
        return Step::Pass;
    }
    if (c == 0x1b) {
        m_intermediates = 0;
        m_state = m_state == State::String ? State::EscapeInString : State::Escape;
        return Step::Pass;
    }
    if (c == 0x07 && m_state == State::String) {
        m_state = State::Normal;
        return endString();
    }
    if (c < 0x20) {
        control(c);
        return Step::Pass;
    }

    switch (m_state) {
    case State::EscapeInString:
        if (c == 0x5c) {
            m_state = State::Normal;
            return endString();
        }
        // Another escape sequence begins: the string is dropped.
        m_inCommand = false;
        m_state = State::Escape;
        [[fallthrough]];
    case State::Escape:
        if (c == 0x50 || c == 0x5d) {
            m_state = State::String;
            m_inCommand = c == 0x5d;
            m_command.clear();
        } else if (c == 0x5b) {
            m_leaders = 0;
            m_state = State::CsiLeader;
        } else if (c >= 0x20 && c <= 0x2f) {
            collect(m_intermediates, m_firstIntermediate, c);
        } else if (m_intermediates == 0 && c >= 0x40 && c < 0x60) {
            control(static_cast<unsigned char>(c + 0x40));
            m_state = State::Normal;
        } else if (c >= 0x30 && c < 0x7f) {
            m_state = State::Normal;
            return escape(c);
        }
        // Any other byte is ignored and the escape goes on.
        return Step::Pass;

    case State::CsiLeader:
        if (c >= 0x3c && c <= 0x3f) {
            collect(m_leaders, m_firstLeader, c);
            return Step::Pass;
        }
        m_argument = 0;
        m_firstArgument = kArgumentMissing;
        m_tooManyArguments = false;
        m_state = State::CsiArguments;
        [[fallthrough]];
    case State::CsiArguments:
        if (c >= '0' && c <= '9') {
            if (m_tooManyArguments)
                return Step::Withhold;
            if (m_argument == 0) {
                if (m_firstArgument == kArgumentMissing)
                    m_firstArgument = 0;
                m_firstArgument = m_firstArgument * 10 + (c - '0');
            }
            return Step::Pass;
        }
        if (c == ':' || c == ';') {
            if (m_tooManyArguments || m_argument >= kArguments - 1) {
                m_tooManyArguments = true;
                return Step::Withhold;
            }
            if (c == ':' && m_argument == 0)
                m_firstArgument |= kArgumentHasMore;
            ++m_argument;
            return Step::Pass;
        }
        ++m_argument;
        m_intermediates = 0;
        m_state = State::CsiIntermediate;
        [[fallthrough]];
    case State::CsiIntermediate:
        if (c >= 0x20 && c <= 0x2f) {
            collect(m_intermediates, m_firstIntermediate, c);
            return Step::Pass;
        }
        m_state = State::Normal;
        return c >= 0x40 && c <= 0x7e ? controlSequence(c) : Step::Pass;

    case State::String:
    case State::Normal:
        return Step::Pass;
    }
    return Step::Pass;
}

TerminalInputShadow::Step TerminalInputShadow::endString() {
    const bool command = m_inCommand;
    m_inCommand = false;
    return command ? Step::Command : Step::Pass;
}

void TerminalInputShadow::control(unsigned char c) {
    switch (c) {
    case 0x0e: // LS1
        m_left = 1;
        break;
    case 0x0f: // LS0
        m_left = 0;
        break;
    case 0x8e: // SS2
    case 0x8f: // SS3
        m_singleShift = true;
        m_shiftedSet = c == 0x8e ? 2 : 3;
        break;
    default:
        break;
    }
}

TerminalInputShadow::Step TerminalInputShadow::escape(unsigned char final) {
    if (m_intermediates == 0) {
        if (final == 'c') // RIS
            reset();
        else if (final == '8') // DECRC
            return Step::Restore;
        else if (final == 'n') // LS2
            m_left = 2;
        else if (final == 'o') // LS3
            m_left = 3;
        return Step::Pass;
    }
    if (m_intermediates != 1)
        return Step::Pass;
    if (m_firstIntermediate == '#') {
        // DECDHL, DECDWL
        if (final == '3' || final == '4' || final == '6')
            m_doubleWidthLines = true;
        return final == '8' ? Step::Alignment : Step::Pass;
    }
    if (m_firstIntermediate < '(' || m_firstIntermediate > '+')
        return Step::Pass;
    // Designates a 94-character set as G0..G3; unknown sets leave the slot as it is.
    const int slot = m_firstIntermediate - '(';
    if (final == '0')
        m_sets[slot] = Charset::DecDrawing;
    else if (final == 'A')
        m_sets[slot] = Charset::Uk;
    else if (final == 'B')
        m_sets[slot] = Charset::UsAscii;
    else
        return Step::Pass;
    m_pending[slot] = 0;
    m_leadC2[slot] = false;
    return Step::Pass;
}

TerminalInputShadow::Step TerminalInputShadow::controlSequence(unsigned char final) {
    if (m_intermediates != 0 || m_leaders > 1)
        return Step::Pass;
    if (final == 'b')
        return m_leaders == 0 ? Step::Repeat : Step::Pass;
    // SM / RM 4 (insert mode) and DECSET / DECRST 6 (origin mode); libvterm reads only the
    // first argument.
    if ((final != 'h' && final != 'l') || (m_firstArgument & kArgumentMask) == kArgumentMissing)
        return Step::Pass;
    const int mode = static_cast<int>(m_firstArgument & kArgumentMask);
    if (m_leaders == 0 && mode == 4) {
        m_insertMode = final == 'h';
    } else if (m_leaders == 1 && m_firstLeader == '?') {
        if (mode == 6)
            m_originMode = final == 'h';
        else if ((mode == 1048 || mode == 1049) && final == 'l')
            return Step::Restore;
    }
    return Step::Pass;
}

} // namespace quorvel
