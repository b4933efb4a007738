#include "app/mode_switch.h"

#include <cstddef>

#include "platform/win32.h"

namespace {

// The character offset places after stop, or 0 when the line ends first.
char character_after(const char* stop, std::size_t offset) {
    for (std::size_t i = 0; i < offset; ++i) {
        if (stop[i] == '\0') {
            return 0;
        }
    }
    return stop[offset];
}

}  // namespace

char mode_switch_letter(const char* command_line) {
    if (command_line == nullptr) {
        return 0;
    }
    const char* stop;
    std::size_t offset;
    if (command_line[0] == '"') {
        stop = command_line + 1;
        while (*stop != '\0' && *stop != '"') {
            ++stop;
        }
        offset = 3;  // the quote, the blank, the switch character, the letter
    } else {
        stop = command_line;
        while (*stop != '\0' && *stop != ' ') {
            ++stop;
        }
        offset = 2;  // the blank, the switch character, the letter
    }
    return character_after(stop, offset);
}

char read_mode_switch() {
    return mode_switch_letter(GetCommandLineA());
}
