// The autostart entry: where it goes, how its Exec line quotes, and that it
// is replaced whole and removed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../../support/scratch_directory.h"
#include "autostart_entry.h"

namespace {

// Checks the autostart entry from its path and quoting to its writing and removal. The path and
// text tests compare strings, while the writing test works on real files in a scratch directory
// and reads them back with read_file, which gives an empty string for a file it cannot open. The
// write and remove calls return true on failure and put the reason in the error string, so success
// is asserted with ASSERT_FALSE. Each step of the writing test builds on what the step before left
// on disk.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AutostartEntry, GoesUnderTheConfigurationHome) {
    // Only an absolute configuration home counts. A relative, empty or null one falls back to
    // .config under the home directory, and with neither the path comes back empty.
    EXPECT_EQ(autostart_path("/c", "/h"), "/c/autostart/ashfly-idle.desktop");
    EXPECT_EQ(autostart_path("relative", "/h"), "/h/.config/autostart/ashfly-idle.desktop");
    EXPECT_EQ(autostart_path("", "/h"), "/h/.config/autostart/ashfly-idle.desktop");
    EXPECT_EQ(autostart_path(nullptr, "/h"), "/h/.config/autostart/ashfly-idle.desktop");
    EXPECT_EQ(autostart_path(nullptr, nullptr), "");
}

// An Exec value is unescaped twice, first as a string and then as a quoted argument. So a dollar
// sign, backquote or double quote inside the quotes takes two backslashes, and one backslash
// becomes four. A percent sign is doubled because it starts a field code, which the shell form has
// no need of.
TEST(AutostartEntry, ExecWordsAreQuotedAsEntriesRequire) {
    struct Case {
        std::string word, exec, shell;
    } cases[] = {
        {"ashfly-idle", "ashfly-idle", "ashfly-idle"},
        {"/opt/my apps/ashfly-idle", "\"/opt/my apps/ashfly-idle\"", "'/opt/my apps/ashfly-idle'"},
        {"swaylock -f", "\"swaylock -f\"", "'swaylock -f'"},
        {"a$b`c\"d", "\"a\\\\$b\\\\`c\\\\\"d\"", "'a$b`c\"d'"},
        {"back\\slash", "\"back\\\\\\\\slash\"", "'back\\slash'"},
        {"100%", "100%%", "100%"},
        {"it's", "\"it's\"", "'it'\\''s'"},
        {"", "\"\"", "''"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktop_exec_word(c.word), c.exec) << c.word;
        EXPECT_EQ(shell_word(c.word), c.shell) << c.word;
    }
}

TEST(AutostartEntry, RunsTheWatchWithItsSwitchesAndNoStartPhase) {
    std::string text = autostart_entry_text("ashfly-idle", {"--after", "300", "--locker", "swaylock -f"});
    EXPECT_EQ(text.compare(0, 16, "[Desktop Entry]\n"), 0);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    // The newline at each end of the searched text makes the match cover a whole line, so an extra
    // word or a missing quote fails it.
    EXPECT_NE(text.find("\nExec=ashfly-idle --after 300 --locker \"swaylock -f\"\n"), std::string::npos);
    EXPECT_NE(text.find("\nTryExec=ashfly-idle\n"), std::string::npos);
    // systemd's autostart generator skips entries with a start phase.
    EXPECT_EQ(text.find("X-GNOME-Autostart-Phase"), std::string::npos);
    EXPECT_EQ(sway_exec_line("ashfly-idle", {"--after", "300"}), "exec ashfly-idle --after 300");
}

TEST(AutostartEntry, IsWrittenWholeIntoMissingDirectoriesAndThroughALink) {
    ScratchDirectory scratch{"autostart"};
    ASSERT_FALSE(scratch.path.empty());
    std::string path = scratch.path + "/config/autostart/ashfly-idle.desktop";
    std::string error;
    ASSERT_FALSE(write_autostart_entry(path, "one\n", &error)) << error;
    EXPECT_EQ(read_file(path), "one\n");
    // A dotfile manager's link stays a link, to the new text.
    std::string kept = scratch.path + "/dotfiles-entry";
    ASSERT_EQ(0, rename(path.c_str(), kept.c_str()));
    ASSERT_EQ(0, symlink(kept.c_str(), path.c_str()));
    ASSERT_FALSE(write_autostart_entry(path, "two\n", &error)) << error;
    struct stat status;
    ASSERT_EQ(0, lstat(path.c_str(), &status));
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(read_file(kept), "two\n");
    // The link alone may be left here: a temporary file that stayed after either write would show
    // up as a second entry.
    EXPECT_EQ(directory_entries(scratch.path + "/config/autostart"), (std::vector<std::string>{"ashfly-idle.desktop"}));

    bool removed = false;
    ASSERT_FALSE(remove_autostart_entry(path, &removed, &error)) << error;
    EXPECT_TRUE(removed);
    // Removing an entry that is not there succeeds. The flag is still true from the first removal,
    // so the second call has to write false itself.
    ASSERT_FALSE(remove_autostart_entry(path, &removed, &error)) << error;
    EXPECT_FALSE(removed);
    // Where a directory cannot be made, the reason is said.
    std::string blocked = scratch.path + "/file";
    std::ofstream(blocked) << "x";
    EXPECT_TRUE(write_autostart_entry(blocked + "/autostart/ashfly-idle.desktop", "x", &error));
    EXPECT_NE(error.find("cannot make the directory " + blocked), std::string::npos) << error;
}

}  // namespace
