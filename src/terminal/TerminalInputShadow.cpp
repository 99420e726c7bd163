#include "terminal/TerminalInputShadow.h"

#include <algorithm>
#include <iterator>
#include <utility>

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
    // The reset starts the four sets' decoders afresh, not the one for other text.
    std::fill(m_decoders, m_decoders + 4, Utf8Decoder{});
    m_originMode = false;
    m_insertMode = false;
    m_doubleWidthLines = false;
}

std::string TerminalInputShadow::reopening() const {
    if (m_state != State::String && m_state != State::EscapeInString)
        return {};
    return (m_string == StringKind::Command ? "\x1b]" : "\x1bP") + m_command;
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

bool TerminalInputShadow::Utf8Decoder::read(unsigned char c) {
    // libvterm 0.1.4's decoder: a byte that breaks a sequence gives U+FFFD, a continuation byte
    // without a lead byte too.
    if (c < 0x80) {
        remaining = 0;
        return true;
    }
    if (c < 0xc0) {
        if (remaining == 0)
            return true;
        value = (value << 6) | (c & 0x3f);
        return --remaining == 0;
    }
    const bool broken = remaining > 0;
    if (c >= 0xfe)
        return true;
    total = c < 0xe0 ? 2 : c < 0xf0 ? 3 : c < 0xf8 ? 4 : c < 0xfc ? 5 : 6;
    remaining = total - 1;
    value = c & (0x7f >> total);
    return broken;
}

size_t TerminalInputShadow::readText(const unsigned char* bytes, size_t length, size_t& offset) {
    size_t p = offset;
    while (p < length && isText(bytes[p])) {
        // One call of libvterm's text handler: the single-shifted set reads one character, else
        // the left set text that starts with ASCII, the UTF-8 decoder of its own other text.
        const bool shifted = m_singleShift;
        const int set = shifted ? m_shiftedSet : bytes[p] < 0x80 ? m_left : 4;
        if (set == 4 || m_sets[set] == Charset::Utf8) {
            Utf8Decoder& decoder = m_decoders[set];
            bool produced = false;
            for (; p < length && isText(bytes[p]) && !(shifted && produced); ++p) {
                if (decoder.completesC1(bytes[p])) {
                    offset = p;
                    return p;
                }
                produced = decoder.read(bytes[p]) || produced;
            }
            if (shifted && produced)
                m_singleShift = false;
        } else {
            // A 94-character set reads printable ASCII (after a single shift also the same
            // shifted up by 0x80), one character after a single shift.
            const unsigned char high = bytes[p] & 0x80;
            const size_t start = p;
            for (; p < length && (!shifted || p == start); ++p) {
                const unsigned char c = bytes[p] ^ high;
                if (c < 0x20 || c == 0x7f || c >= 0x80)
                    break;
            }
            if (p == start)
                ++p; // nothing read: libvterm skips the byte
            else if (shifted)
                m_singleShift = false;
        }
    }
    offset = p;
    return static_cast<size_t>(-1);
}

bool TerminalInputShadow::next(const char* data, size_t length, size_t& offset, Span& span) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    while (offset < length) {
        if (m_state == State::Normal && isText(bytes[offset])) {
            size_t end = offset;
            while (end < length && bytes[end] >= 0x20 && bytes[end] < 0x7f)
                ++end;
            if (!m_singleShift && (end == length || !isText(bytes[end]))) {
                // A run of printable ASCII, all of it read by the left set.
                Utf8Decoder* decoder = m_sets[m_left] == Charset::Utf8 ? &m_decoders[m_left] : nullptr;
                span = {offset, end, SpanKind::PlainText, !decoder || decoder->remaining == 0};
                if (decoder)
                    decoder->remaining = 0;
                m_trailingText = end == length ? offset : static_cast<size_t>(-1);
                offset = end;
                if (drawsPlainAscii())
                    return true;
                continue;
            }
            const size_t begin = offset;
            const size_t c1 = readText(bytes, length, offset);
            if (c1 != static_cast<size_t>(-1)) {
                // U+0080..U+009F: libvterm gives these glyphs a width of -1 and moves its cursor
                // left of the screen, where later operations write outside its tables. They are
                // control codes, not text: the byte that would complete one is dropped.
                m_trailingText = static_cast<size_t>(-1);
                span = {c1, c1 + 1, SpanKind::Withheld, true, true};
                offset = c1 + 1;
                return true;
            }
            m_trailingText = offset == length ? begin : static_cast<size_t>(-1);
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
            // Nothing but control characters ends a string; its text is kept (libvterm leaves
            // DEL out).
            const size_t begin = offset;
            while (offset < length && bytes[offset] >= 0x20)
                ++offset;
            if (m_string != StringKind::None) {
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
                                  : told == Step::Cancel    ? SpanKind::Cancel
                                  : told == Step::Command   ? SpanKind::Command
                                                            : SpanKind::DeviceControl;
            span = {offset - 1, offset, kind};
            return true;
        }
    }
    return false;
}

inline TerminalInputShadow::Step TerminalInputShadow::step(unsigned char c) {
    if (m_state == State::EscapeInString && (c < 0x20 || c == 0x7f) && c != 0x18 && c != 0x1a && c != 0x1b)
        m_controlAfterStringEscape = true;
    if (c == 0x00 || c == 0x7f)
        return Step::Pass;
    if (c == 0x18 || c == 0x1a) {
        m_state = State::Normal;
        m_string = StringKind::None;
        m_controlAfterStringEscape = false;
        return Step::Pass;
    }
    if (c == 0x1b) {
        m_controlAfterStringEscape = false;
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
            if (std::exchange(m_controlAfterStringEscape, false)) {
                // libvterm 0.1.4 takes the string's length as -1 when a control character
                // comes between the ESC and the backslash, and reads past its input: the string
                // is cancelled instead.
                m_string = StringKind::None;
                return Step::Cancel;
            }
            return endString();
        }
        m_controlAfterStringEscape = false;
        // Another escape sequence begins: the string is dropped.
        m_string = StringKind::None;
        m_state = State::Escape;
        [[fallthrough]];
    case State::Escape:
        if (c == 0x50 || c == 0x5d) {
            m_state = State::String;
            m_string = c == 0x5d ? StringKind::Command : StringKind::DeviceControl;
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
    const StringKind kind = std::exchange(m_string, StringKind::None);
    return kind == StringKind::Command         ? Step::Command
           : kind == StringKind::DeviceControl ? Step::DeviceControl
                                               : Step::Pass;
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
    m_decoders[slot] = Utf8Decoder{};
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
