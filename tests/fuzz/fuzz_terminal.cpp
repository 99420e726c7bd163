// The terminal emulator fed any program output, cut into reads at any place, with resizes down
// to a single cell in between: it must stay within its memory and keep its cursor on the screen.
//
// Input: two bytes for the first size, then operations: a byte below 0xf0 feeds the next
// (byte % 64) + 1 bytes as one read; 0xf0 and above resizes to the size in the two bytes after.
#include "FuzzCheck.h"
#include "terminal/TerminalEmulator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

int rowsFrom(uint8_t byte) {
    return 1 + byte % 40;
}

int columnsFrom(uint8_t byte) {
    return 1 + byte % 140;
}

void checkCursor(const quorvel::TerminalEmulator& emulator) {
    const VTermPos cursor = emulator.cursor();
    FUZZ_CHECK(cursor.row >= 0 && cursor.row < emulator.rows() && cursor.col >= 0 &&
               cursor.col < emulator.columns());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    quorvel::TerminalEmulator emulator(rowsFrom(data[0]), columnsFrom(data[1]), 20);
    emulator.onOutput = [](const char*, size_t) {};
    size_t at = 2;
    while (at < size) {
        const uint8_t operation = data[at++];
        if (operation >= 0xf0) {
            if (size - at < 2)
                break;
            emulator.resize(rowsFrom(data[at]), columnsFrom(data[at + 1]));
            at += 2;
        } else {
            const size_t length = std::min<size_t>(operation % 64 + 1, size - at);
            emulator.feed(reinterpret_cast<const char*>(data + at), length);
            at += length;
        }
        checkCursor(emulator);
    }
    // Every line of the buffer can be read back.
    std::vector<VTermScreenCell> cells;
    for (int line = 0; line < emulator.lineCount(); ++line)
        emulator.line(line, cells);
    emulator.text(0, 0, emulator.lineCount() - 1, emulator.columns() - 1);
    return 0;
}
