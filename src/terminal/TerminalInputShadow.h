#pragma once

#include <cstddef>
#include <string>

namespace quorvel {

// Reads program output alongside libvterm's parser, byte for byte the way libvterm 0.1.4 reads
// it, and keeps the few parts of its state that decide how text is drawn (character sets,
// single shifts, insert and origin mode, half-read UTF-8). From that it tells the emulator:
// - where a run of text starts that libvterm would draw as plain ASCII, one cell per byte with
//   no character-set translation and nothing shifted aside, so the emulator may draw it
//   without libvterm's per-glyph work;
// - which bytes must not reach libvterm at all: control-sequence arguments past the sixteen its
//   parser has room for (libvterm writes further ones past the end of its argument array; other
//   terminals ignore them too) and the bytes that would complete a C1 code in one of its UTF-8
//   decoders, whose state is followed across runs and writes;
// - where sequences end that the emulator must watch over (see SpanKind), operating-system
//   commands among them, whose text it keeps.
class TerminalInputShadow {
public:
    // PlainText: a run of plain ASCII. Withheld: bytes to drop. Repeat: the final byte of a
    // REP sequence, which libvterm 0.1.4 loops on for ever when its last glyph had no width.
    // Alignment: the final byte of DECALN, which draws glyphs that are no text. Restore: the
    // final byte of a sequence restoring the saved cursor, which libvterm does not bring inside
    // a screen made smaller since it was saved. Command: the final byte of an operating-system
    // command (OSC), whose text command() holds (libvterm 0.1.4 loses those split across
    // writes). DeviceControl: the final byte of a device control string (DCS), whose text
    // command() holds (libvterm 0.1.4 loses those split across writes, and answers some with a
    // malformed format string). Cancel: a byte to replace by CAN.
    enum class SpanKind { PlainText, Withheld, Repeat, Alignment, Restore, Command, DeviceControl, Cancel };
    struct Span {
        size_t begin = 0;
        size_t end = 0;
        SpanKind kind = SpanKind::PlainText;
        // For plain text: libvterm's decoder for it holds no half-read UTF-8 character (which
        // would come out as U+FFFD before the run's first character).
        bool settled = true;
        // The bytes before a withheld one end in text (they must reach libvterm followed by a
        // NUL, see trailingText()).
        bool afterText = false;
    };

    // Reads data from `offset` until the next span worth telling, which is returned with
    // `offset` left after it; false once the data is read to its end. Every call begins a new
    // libvterm write: text at `offset` starts a new text run there.
    bool next(const char* data, size_t length, size_t& offset, Span& span);

    // Where a plain ASCII run of at least `shortest` bytes starts that follows `from` (the end
    // of a plain run) with nothing between but complete SGR sequences, which neither read nor
    // move the cursor; npos if there is none in the data.
    static size_t styledRunAfter(const char* data, size_t length, size_t from, size_t shortest);

    // The text of the last operating-system command or device control string, at most 8192
    // bytes.
    const std::string& command() const { return m_command; }

    // The state libvterm's reset gives.
    void reset();
    // Outside any sequence or string.
    bool idle() const { return m_state == State::Normal; }
    // What opens the string being read again after it was cancelled, with the text read so
    // far; empty outside strings.
    std::string reopening() const;
    // Where the text libvterm was reading when the last data ran out begins (the data must then
    // reach libvterm followed by a NUL: libvterm 0.1.4 writes one code point past its buffer when
    // a text run that ends its write starts with a half-read character); npos when the data
    // ended outside text.
    size_t trailingText() const { return m_trailingText; }
    // Whether a line was made double-width or double-height since the last reset (a wrap may
    // then be pending away from the right edge).
    bool hadDoubleWidthLines() const { return m_doubleWidthLines; }

private:
    enum class State { Normal, Escape, CsiLeader, CsiArguments, CsiIntermediate, String, EscapeInString };
    enum class Charset { Utf8, UsAscii, DecDrawing, Uk };

    // One byte outside text; what is to be told of it.
    enum class Step { Pass, Withhold, Repeat, Alignment, Restore, Command, DeviceControl, Cancel };
    enum class StringKind { None, Command, DeviceControl };
    Step step(unsigned char c);
    void control(unsigned char c);
    Step escape(unsigned char final);
    Step endString();
    Step controlSequence(unsigned char final);
    bool drawsPlainAscii() const;
    // Reads text from `offset` as libvterm does, run by run, each run through the decoder its
    // first byte picks, up to the next byte that is no text; `offset` is left after it. Stops
    // early at a byte that would make a decoder give a C1 code, and returns where it lies
    // (npos when there is none).
    size_t readText(const unsigned char* bytes, size_t length, size_t& offset);

    State m_state = State::Normal;
    int m_intermediates = 0;
    unsigned char m_firstIntermediate = 0;
    int m_leaders = 0;
    unsigned char m_firstLeader = 0;
    int m_argument = 0;
    unsigned long m_firstArgument = 0;
    bool m_tooManyArguments = false;
    StringKind m_string = StringKind::None;
    // A control character came after an ESC inside a string.
    bool m_controlAfterStringEscape = false;
    std::string m_command;

    // One of libvterm's UTF-8 decoders, as far as it is read here.
    struct Utf8Decoder {
        int remaining = 0;
        int total = 0;
        unsigned value = 0;
        // Whether `c` would complete U+0080..U+009F (0xC2 and a continuation byte below 0xA0).
        bool completesC1(unsigned char c) const {
            return remaining == 1 && total == 2 && value == 2 && c >= 0x80 && c < 0xa0;
        }
        // Reads one byte of text; whether a code point came out.
        bool read(unsigned char c);
    };

    Charset m_sets[4] = {Charset::Utf8, Charset::Utf8, Charset::Utf8, Charset::Utf8};
    int m_left = 0;
    bool m_singleShift = false;
    int m_shiftedSet = 2;
    // The four sets' decoders (used while a set is UTF-8), then the one for text that starts
    // beyond ASCII; each keeps its state across runs and writes, as libvterm's do.
    Utf8Decoder m_decoders[5];
    size_t m_trailingText = static_cast<size_t>(-1);
    bool m_originMode = false;
    bool m_insertMode = false;
    bool m_doubleWidthLines = false;
};

} // namespace quorvel
