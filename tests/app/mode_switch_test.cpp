// The switch letter is read from the command line by position alone.
#include <gtest/gtest.h>

#include <vector>

#include "app/mode_switch.h"
#include "platform/win32/command_line.h"

namespace {

TEST(ModeSwitch, LetterByPositionAfterTheProgramName) {
    struct Case {
        const char* command_line;
        char letter;
    };
    const Case cases[] = {
        {"", 0},
        {"ashfly", 0},
        {"\"C:\\ashfly.scr\"", 0},
        {"ashfly /s", 's'},
        {"ashfly /S", 'S'},
        {"ashfly /c", 'c'},
        {"ashfly /C", 'C'},
        {"ashfly /p 1234", 'p'},
        {"ashfly -c", 'c'},   // any character stands for the slash
        {"ashfly xsq", 's'},  // nothing after the letter counts
        {"\"C:\\ashfly.scr\" /c:1234", 'c'},
        {"\"C:\\ashfly.scr\" -s", 's'},
        {"\"C:\\ashfly.scr\"X-s", 's'},  // any character stands for the blank
        {"ashfly  /c", '/'},             // two blanks: the slash is the letter
        {"\"C:\\ashfly.scr\"/c", 0},     // no blank: the place after the letter
        {"\"C:\\ashfly.scr\"/cx", 'x'},
        {"ashfly\t/c", 0},           // a tab is not a blank
        {"my pcs.scr /s", 'c'},      // the name's own space ends the scan
        {"\"C:\\ashfly.scr /c", 0},  // the quote never closes
        {"\"\" /c", 'c'},
        {"\"", 0},
        {"ashfly ", 0},
        {"ashfly /", 0},
        {"\"a\" ", 0},
        {"\"a\" /", 0},
        {" /s", 's'},  // an empty unquoted name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.letter, mode_switch_letter(c.command_line)) << "command line [" << c.command_line << "]";
    }
}

TEST(ModeSwitch, ReadsTheProcessCommandLine) {
    struct Case {
        std::vector<const char*> argv;
        char letter;
    };
    const Case cases[] = {
        {{"ashfly", "/c"}, 'c'}, {{"ashfly", "-s"}, 's'},       {{"/opt/my games/ashfly", "/c"}, 'c'},
        {{"ashfly"}, 0},         {{"ashfly", "/p", "77"}, 'p'},
    };
    for (const Case& c : cases) {
        set_command_line(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(c.letter, read_mode_switch()) << c.argv[0];
    }
    set_command_line(0, nullptr);
}

}  // namespace
