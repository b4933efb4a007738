// ashfly-idle's command line: what each switch sets, and the one line a bad
// command line gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "idle_options.h"
#include "watch_run.h"

namespace {

// Runs ashfly-idle's switches through parse_idle_options and checks the options or the error text
// that comes out. The parse helper puts the program name in front, since the parser takes a
// main-style count and array, and passes on its result, which is true when the command line is
// refused. The array has no null pointer after its last word, so the count alone marks the end.
// The remaining tests take the parsed options back to words for the watch and check the warning
// about GNOME's own blanking time.
bool parse(std::vector<const char*> words, IdleOptions* options, std::string* error) {
    words.insert(words.begin(), "ashfly-idle");
    return parse_idle_options(static_cast<int>(words.size()), words.data(), options, error);
}

TEST(IdleOptions, SwitchesSetWhatTheySay) {
    struct Case {
        std::vector<const char*> words;
        IdleTask task;
        int after, lock_after;
        std::string locker;
    } cases[] = {
        {{}, TASK_WATCH, 600, 0, ""},
        {{"--after", "2"}, TASK_WATCH, 2, 0, ""},
        {{"--after=32767"}, TASK_WATCH, 32767, 0, ""},
        {{"--lock-after", "3", "--locker", "swaylock -f"}, TASK_WATCH, 600, 3, "swaylock -f"},
        {{"--lock-after=5"}, TASK_WATCH, 600, 5, ""},
        {{"--enable", "--after", "300", "--lock-after", "60", "--locker=xsecurelock"},
         TASK_ENABLE,
         300,
         60,
         "xsecurelock"},
        {{"--disable"}, TASK_DISABLE, 600, 0, ""},
        {{"--help", "--after", "x"}, TASK_HELP, 600, 0, ""},  // help stops the reading
        {{"--version"}, TASK_VERSION, 600, 0, ""},
    };
    for (const Case& c : cases) {
        // Fresh options for each case keep one command line from leaking into the next, so the 600
        // and 0 in the table are the values of switches that were not given.
        IdleOptions options;
        std::string error;
        ASSERT_FALSE(parse(c.words, &options, &error)) << error;
        EXPECT_EQ(options.task, c.task);
        EXPECT_EQ(options.after, c.after);
        EXPECT_EQ(options.lock_after, c.lock_after);
        EXPECT_EQ(options.locker, c.locker);
    }
}

// Each expected text is searched for within the message, so a row can hold just the part that
// matters, such as the quoted value. The limits are tried from just outside: 0 and 32768 fail
// where the table above accepts 32767.
TEST(IdleOptions, ABadCommandLineIsNamed) {
    struct Case {
        std::vector<const char*> words;
        std::string error;
    } cases[] = {
        {{"--after"}, "--after takes a whole number of seconds from 1 to 32767"},
        {{"--after", "0"}, "--after takes a whole number of seconds from 1 to 32767, not '0'"},
        {{"--after", "32768"}, "not '32768'"},
        {{"--after", "-5"}, "not '-5'"},
        {{"--after=1.5"}, "not '1.5'"},
        {{"--after", "2", "--after", "3"}, "--after is given twice"},
        {{"--locker", "swaylock -f"}, "--locker needs --lock-after SECONDS"},
        {{"--lock-after", "3", "--locker", ""}, "--locker takes a command"},
        {{"--enable", "--disable"}, "--enable and --disable exclude each other"},
        {{"--disable", "--after", "3"}, "--disable takes no other switch"},
        {{"/s"}, "unknown argument '/s'"},
        {{"--enable=yes"}, "unknown argument '--enable=yes'"},
    };
    for (const Case& c : cases) {
        IdleOptions options;
        std::string error;
        EXPECT_TRUE(parse(c.words, &options, &error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(IdleOptions, TheWatchsSwitchesComeBackAsWords) {
    IdleOptions options;
    std::string error;
    ASSERT_FALSE(parse({"--enable", "--lock-after", "9", "--locker", "my locker"}, &options, &error));
    // The idle time is written out even though it was left at its default of 600, while --enable
    // is dropped because it is not a switch of the watch itself. The locker stays one unquoted
    // word; quoting belongs to whoever writes the line.
    EXPECT_EQ(watch_arguments(options),
              (std::vector<std::string>{"--after", "600", "--lock-after", "9", "--locker", "my locker"}));
}

TEST(IdleOptions, GnomesBlankIsWarnedOfOnlyWhenItComesFirst) {
    // Zero gets no warning although it is below 600, so it has to be told apart before the two
    // times are compared. Equal times do warn: the saver must come strictly before the blank.
    EXPECT_EQ(gnome_blank_warning(0, 600), "");
    EXPECT_EQ(gnome_blank_warning(900, 600), "");
    EXPECT_NE(gnome_blank_warning(300, 600).find("GNOME blanks the screen after 300 s"), std::string::npos);
    EXPECT_NE(gnome_blank_warning(600, 600), "");
}

}  // namespace
