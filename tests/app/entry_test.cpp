// The process entry: which mode each switch letter runs, and what it leaves.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/command_line.h"
#include "platform/win32.h"
#include "saver_test_support.h"

namespace {

std::vector<const char*> entry_argv;

int run_entry() {
    set_command_line(static_cast<int>(entry_argv.size()), entry_argv.data());
    capture_end_after_polls(2);
    return WinMain(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}

class Entry : public SaverModeTest {};

// The settings file holds values no default has, so whether it was read
// shows in the record the mode leaves.
TEST_F(Entry, EachLetterRunsItsMode) {
    enum Mode { NOTHING, SAVER, SETUP };
    struct Case {
        std::vector<const char*> argv;
        Mode mode;
        int exit_code;
    };
    const Case cases[] = {
        {{"ashfly"}, SAVER, 0},
        {{"/opt/my games/ashfly"}, SAVER, 0},
        {{"ashfly", "/s"}, SAVER, 0},
        {{"ashfly", "-S"}, SAVER, 0},
        {{"ashfly", "/p", "1234"}, NOTHING, 0},
        {{"ashfly", "/a"}, NOTHING, 0},
        {{"ashfly", " /c"}, NOTHING, 0},  // two blanks: the letter is the slash
        {{"/opt/my games/ashfly", "/c"}, SETUP, 1},
        {{"ashfly", "/C:1234"}, SETUP, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.argv[0]) + " " + (c.argv.size() > 1 ? c.argv[1] : ""));
        write_settings_file({2, 1, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
        entry_argv = c.argv;
        const SaverRunResult& run = run_in_child(run_entry);
        EXPECT_EQ(c.exit_code, run.exit_code);
        EXPECT_EQ(c.mode == SAVER ? 2 : 0, run.counts.polls);
        EXPECT_EQ(c.mode == SAVER ? 1 : 0, run.counts.created);
        EXPECT_EQ(c.mode == NOTHING ? 2 : 1, run.settings_after.system_count) << "settings read or not";
        EXPECT_EQ(c.mode == NOTHING ? 0xFF : 0x11, run.settings_after.colour1.red);
        if (c.mode == NOTHING) {
            EXPECT_STREQ("", run.printed);
        }
    }
}

}  // namespace
