// KERNEL services on Linux: the command line as Windows would show it, the
// directory standing for the Windows directory, and the file services.
#include <gtest/gtest.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "../../support/scratch_directory.h"
#include "platform/win32/command_line.h"
#include "platform/win32.h"

namespace {

TEST(Kernel, CommandLineJoinsArgvAsWindowsShowsIt) {
    struct Case {
        std::vector<const char*> argv;
        const char* command_line;
    };
    // Only the program path gets quotes, and only when it contains a space. Later arguments are
    // joined as they are, so "two words" loses its grouping and an empty argument leaves just its
    // separating space at the end.
    const Case cases[] = {
        {{"ashfly"}, "ashfly"},
        {{"ashfly", "/c"}, "ashfly /c"},
        {{"./bin/ashfly", "-s", "extra"}, "./bin/ashfly -s extra"},
        {{"/opt/my games/ashfly", "/c"}, "\"/opt/my games/ashfly\" /c"},
        {{"ashfly", "two words", ""}, "ashfly two words "},
        {{}, ""},
    };
    for (const Case& c : cases) {
        set_command_line(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_STREQ(c.command_line, GetCommandLineA());
    }
}

// Saves the two variables that decide the directory and puts them back afterwards, because the
// environment belongs to the whole process and would leak into later tests.
class KernelEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // An unset variable is stored as an empty string, so was_set is needed to tell it from
            // one that was set but empty.
            saved.push_back(value ? value : "");
            was_set.push_back(value != nullptr);
        }
    }
    void TearDown() override {
        // The order must match the list in SetUp, as saved and was_set are read by position.
        const char* names[] = {"XDG_CONFIG_HOME", "HOME"};
        for (std::size_t i = 0; i < 2; ++i) {
            if (was_set[i]) {
                setenv(names[i], saved[i].c_str(), 1);
            } else {
                unsetenv(names[i]);
            }
        }
    }
    // A null value removes the variable, which lets the table tell unset from empty.
    static void set(const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    std::vector<std::string> saved;
    std::vector<bool> was_set;
};

TEST_F(KernelEnvironment, WindowsDirectoryIsTheConfigurationDirectory) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* directory;  // null: none
    };
    // An absolute XDG_CONFIG_HOME wins and is returned unchanged, even with a trailing slash. A
    // relative, empty or unset one falls back to .config under HOME. With HOME unset or empty as
    // well, there is no directory and the call returns 0.
    const Case cases[] = {
        {"/srv/conf", "/home/ann", "/srv/conf"},
        {"relative/conf", "/home/ann", "/home/ann/.config"},
        {"", "/home/ann", "/home/ann/.config"},
        {nullptr, "/home/ann", "/home/ann/.config"},
        {nullptr, nullptr, nullptr},
        {nullptr, "", nullptr},
        {"/srv/conf/", nullptr, "/srv/conf/"},
    };
    for (const Case& c : cases) {
        set("XDG_CONFIG_HOME", c.xdg);
        set("HOME", c.home);
        char buffer[64];
        // The filler leaves no zero byte in the buffer, so the string comparison succeeds only if
        // the call wrote its own terminator.
        std::memset(buffer, '#', sizeof buffer);
        UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
        if (c.directory == nullptr) {
            EXPECT_EQ(0u, length);
        } else {
            EXPECT_EQ(std::strlen(c.directory), length);
            EXPECT_STREQ(c.directory, buffer);
        }
    }
}

TEST_F(KernelEnvironment, WindowsDirectoryTooSmallBufferGetsTheNeededSize) {
    setenv("XDG_CONFIG_HOME", "/srv/conf", 1);  // 9 characters
    // When the buffer is too small, the result counts the terminator: 9 + 1 = 10. On success it
    // does not, giving 9. A caller can therefore detect failure by a result that is not below the
    // size it passed.
    EXPECT_EQ(10u, GetWindowsDirectoryA(nullptr, 0));
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    // Nine bytes hold the characters but not the terminator, the closest size that must still be
    // refused.
    EXPECT_EQ(10u, GetWindowsDirectoryA(buffer, 9));
    EXPECT_EQ('#', buffer[0]) << "a too small buffer was written";
    EXPECT_EQ(9u, GetWindowsDirectoryA(buffer, 10));
    EXPECT_STREQ("/srv/conf", buffer);
}

// Gives the file tests a scratch directory and two helpers. make writes through the platform's own
// file services, while contents reads with the C library, so a fault in the writing calls is not
// hidden by a matching one in ReadFile.
class KernelFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test builds paths from
        // an empty directory name.
        ASSERT_FALSE(scratch.path.empty());
        directory = scratch.path;
    }
    // A file that cannot be opened gives an empty string, the same as an empty file; tests that
    // care about existence ask access instead.
    std::string contents(const std::string& path) {
        std::string text;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            // An int, so that a byte of 0xFF is not mistaken for EOF.
            int c;
            while ((c = std::fgetc(file)) != EOF) {
                text += static_cast<char>(c);
            }
            std::fclose(file);
        }
        return text;
    }
    // Creates the file or empties an existing one, then writes the text without its terminator. A
    // failed ASSERT here returns only from this helper; the calling test goes on.
    void make(const std::string& path, const char* text) {
        HANDLE file =
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr));
        EXPECT_EQ(std::strlen(text), written);
        EXPECT_TRUE(FlushFileBuffers(file));
        EXPECT_TRUE(CloseHandle(file));
    }
    ScratchDirectory scratch{"kernel"};
    std::string directory;
};

TEST_F(KernelFiles, CreateWriteAndReplace) {
    std::string a = directory + "/a";
    std::string b = directory + "/b";
    make(a, "new");
    // Longer than the text that replaces it, so leftovers would show if the target were
    // overwritten in place without being cut.
    make(b, "old and longer");
    EXPECT_EQ("new", contents(a));

    // CREATE_NEW must fail on an existing file, unlike the CREATE_ALWAYS used by make.
    HANDLE again = CreateFileA(a.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, again);
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());

    EXPECT_FALSE(MoveFileExA(a.c_str(), b.c_str(), 0)) << "replaced without MOVEFILE_REPLACE_EXISTING";
    EXPECT_EQ("old and longer", contents(b));
    EXPECT_TRUE(MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ("new", contents(b));
    // A move leaves nothing under the old name.
    EXPECT_NE(0, access(a.c_str(), F_OK));

    EXPECT_TRUE(DeleteFileA(b.c_str()));
    EXPECT_FALSE(DeleteFileA(b.c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(KernelFiles, FailuresAreReported) {
    // The parent directory does not exist. CreateFileA reports this as ERROR_FILE_NOT_FOUND,
    // whereas CreateDirectoryA reports ERROR_PATH_NOT_FOUND in the directory test below.
    std::string nowhere = directory + "/missing/a";
    EXPECT_EQ(INVALID_HANDLE_VALUE,
              CreateFileA(nowhere.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

    // Starts at a nonzero value so that the check proves the failing WriteFile cleared the count.
    DWORD written = 7;
    EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, "x", 1, &written, nullptr));
    EXPECT_EQ(0u, written);
    EXPECT_FALSE(FlushFileBuffers(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());

    std::string a = directory + "/a";
    make(a, "kept");
    // A directory cannot be replaced by a file even with the replace flag, and the source must
    // survive the refusal.
    EXPECT_FALSE(MoveFileExA(a.c_str(), directory.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ("kept", contents(a));
}

// Only a regular file opens, as on Windows, where a directory is no file,
// and opening never blocks: a pipe without a writer would hang a reader.
TEST_F(KernelFiles, OpensOnlyRegularFilesAndNeverBlocks) {
    std::string file = directory + "/file";
    make(file, "abc");
    std::string fifo = directory + "/fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    std::string link = directory + "/link";
    // The target is relative to the link's own directory, so it names the file made above.
    ASSERT_EQ(0, symlink("file", link.c_str()));
    std::string device_link = directory + "/device";
    ASSERT_EQ(0, symlink("/dev/zero", device_link.c_str()));
    // The device appears both directly and behind a link: the check must apply to what the link
    // leads to, not to the link itself.
    for (const std::string& refused : {fifo, directory, device_link, std::string("/dev/null")}) {
        // Access 0 asks for neither reading nor writing, yet the same kinds of file are refused.
        for (DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}, DWORD{0}}) {
            SCOPED_TRACE(refused + " access " + std::to_string(access));
            EXPECT_EQ(INVALID_HANDLE_VALUE,
                      CreateFileA(refused.c_str(), access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
        }
    }
    // A link to a regular file is accepted, so links as such are not refused.
    HANDLE opened = CreateFileA(link.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, opened);
    char bytes[8] = {};
    DWORD got = 0;
    // Asking for 8 bytes of a 3-byte file succeeds with a count of 3. Callers must use the count,
    // not the size they asked for.
    EXPECT_TRUE(ReadFile(opened, bytes, sizeof bytes, &got, nullptr));
    EXPECT_EQ(3u, got);
    EXPECT_EQ("abc", std::string(bytes, got));
    // At the end of the file the read still succeeds, and only the count of 0 tells the caller to
    // stop.
    EXPECT_TRUE(ReadFile(opened, bytes, sizeof bytes, &got, nullptr)) << "the end is no failure";
    EXPECT_EQ(0u, got);
    EXPECT_TRUE(CloseHandle(opened));
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, bytes, 1, &got, nullptr));
}

TEST_F(KernelFiles, FinalPathResolvesEveryLink) {
    std::string file = directory + "/file";
    make(file, "abc");
    ASSERT_EQ(0, symlink("file", (directory + "/one").c_str()));
    // An absolute link to a relative link, so resolving just one step would give the wrong name.
    ASSERT_EQ(0, symlink((directory + "/one").c_str(), (directory + "/two").c_str()));
    // The scratch directory may itself lie behind a link, so the expected name is resolved too.
    // realpath allocates the result, which is copied and then freed.
    char* real = realpath(file.c_str(), nullptr);
    ASSERT_NE(nullptr, real);
    std::string expected = real;
    std::free(real);
    HANDLE opened =
        CreateFileA((directory + "/two").c_str(), 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, opened);
    // As with GetWindowsDirectoryA, a buffer that is too small gets the needed size including the
    // terminator, and success gives the length without it.
    DWORD needed = GetFinalPathNameByHandleA(opened, nullptr, 0, FILE_NAME_NORMALIZED);
    EXPECT_EQ(expected.size() + 1, needed);
    std::string path(needed, '#');
    EXPECT_EQ(needed, GetFinalPathNameByHandleA(opened, &path[0], needed - 1, FILE_NAME_NORMALIZED));
    EXPECT_EQ('#', path[0]) << "a too small buffer was written";
    EXPECT_EQ(needed - 1, GetFinalPathNameByHandleA(opened, &path[0], needed, FILE_NAME_NORMALIZED));
    // path still holds the terminator as its last character, so it is compared as a C string
    // rather than as a std::string.
    EXPECT_STREQ(expected.c_str(), path.c_str());
    EXPECT_TRUE(CloseHandle(opened));
}

TEST_F(KernelFiles, ReplaceKeepsThePermissionsOfTheReplacedFile) {
    std::string a = directory + "/a";
    std::string b = directory + "/b";
    make(a, "new");
    make(b, "old");
    // Set on b only. After the replacement the bytes come from a, but these permissions must have
    // been carried over to them.
    ASSERT_EQ(0, chmod(b.c_str(), 0600));
    // The file to be replaced comes first and the replacement second, the reverse of the source
    // and target order of MoveFileExA.
    EXPECT_TRUE(ReplaceFileA(b.c_str(), a.c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ("new", contents(b));
    struct stat info;
    ASSERT_EQ(0, stat(b.c_str(), &info));
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(0600u, info.st_mode & 07777);
    EXPECT_NE(0, access(a.c_str(), F_OK));

    make(a, "newer");
    std::string missing = directory + "/missing";
    // Unlike a move, a replacement needs an existing target.
    EXPECT_FALSE(ReplaceFileA(missing.c_str(), a.c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ("newer", contents(a)) << "the replacement stays when there is nothing to replace";
}

// As Windows does with the read-only attribute: a file nobody may write is
// not written, replaced or renamed over, even by root.
TEST_F(KernelFiles, ReadOnlyFilesAreNeitherWrittenNorReplaced) {
    std::string kept = directory + "/kept";
    std::string other = directory + "/other";
    struct Case {
        const char* name;
        // Returns true if the operation went through. The lambdas capture nothing, so they convert
        // to this plain function pointer and get their paths as arguments.
        bool (*attempt)(const std::string& target, const std::string& replacement);
    };
    const Case cases[] = {
        {"opened for writing",
         [](const std::string& target, const std::string&) {
             HANDLE file =
                 CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
             // An open that wrongly succeeds is closed again, so the failing case does not leave a
             // handle behind.
             return file != INVALID_HANDLE_VALUE && CloseHandle(file);
         }},
        {"created over",
         [](const std::string& target, const std::string&) {
             HANDLE file =
                 CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
             return file != INVALID_HANDLE_VALUE && CloseHandle(file);
         }},
        {"replaced",
         [](const std::string& target, const std::string& replacement) {
             return ReplaceFileA(target.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr) != FALSE;
         }},
        {"renamed over",
         [](const std::string& target, const std::string& replacement) {
             return MoveFileExA(replacement.c_str(), target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From the second pass on, the file is still read-only from the pass before, and make
        // could not write it. On the first pass it does not exist yet, so the result is ignored.
        chmod(kept.c_str(), 0644);
        make(kept, "read-only");
        make(other, "new");
        ASSERT_EQ(0, chmod(kept.c_str(), 0444));
        EXPECT_FALSE(c.attempt(kept, other));
        // Read directly after the attempt, before the later CreateFileA call can change the last
        // error.
        EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
        EXPECT_EQ("read-only", contents(kept));
        // A refused replacement or rename must not use up its source either.
        EXPECT_EQ("new", contents(other));
        HANDLE reader =
            CreateFileA(kept.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, reader) << "a read-only file still opens for reading";
        CloseHandle(reader);
    }
}

TEST_F(KernelFiles, CutAtThePosition) {
    std::string a = directory + "/a";
    make(a, "abcdef");
    // OPEN_EXISTING keeps the contents and starts at position 0, so there is a tail to cut.
    HANDLE opened = CreateFileA(a.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, opened);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(opened, "xy", 2, &written, nullptr));
    // The write turned "abcdef" into "xycdef" and left the position at 2; cutting there leaves
    // "xy".
    EXPECT_TRUE(SetEndOfFile(opened));
    EXPECT_TRUE(CloseHandle(opened));
    EXPECT_EQ("xy", contents(a));
}

TEST_F(KernelFiles, NewDirectoriesArePrivate) {
    // With this mask an ordinary 0777 request would give 0755, so finding 0700 shows that the
    // privacy comes from CreateDirectoryA. The mask is process-wide and is restored before an
    // ASSERT could leave the test.
    mode_t previous = umask(022);
    std::string made = directory + "/made";
    EXPECT_TRUE(CreateDirectoryA(made.c_str(), nullptr));
    umask(previous);
    struct stat info;
    ASSERT_EQ(0, stat(made.c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(0700u, info.st_mode & 07777);
    // An existing directory is an error, not a success, so callers that accept one must check for
    // ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CreateDirectoryA(made.c_str(), nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_FALSE(CreateDirectoryA((directory + "/no/such").c_str(), nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
}

// The system's own words for an error, even after later calls succeeded.
TEST_F(KernelFiles, ErrorTextsAreTheSystemsOwn) {
    char text[256];
    std::string a = directory + "/a";
    make(a, "x");
    std::string empty = directory + "/empty";
    ASSERT_EQ(0, mkdir(empty.c_str(), 0755));
    EXPECT_FALSE(MoveFileExA(a.c_str(), empty.c_str(), MOVEFILE_REPLACE_EXISTING));
    // Saved at once, because the calls inside the next make may change the last error. The text
    // must then be found from this value alone.
    DWORD error = GetLastError();
    make(directory + "/b", "y");
    ASSERT_NE(0u, FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                 sizeof text, nullptr));
    // Renaming a file onto a directory fails with EISDIR, and that precise reason must survive
    // into the text instead of a general one for the Windows error code.
    EXPECT_STREQ(std::strerror(EISDIR), text);
    // No call in this test failed with this code, so the text must come from matching
    // ERROR_DISK_FULL to ENOSPC, not from a remembered failure.
    ASSERT_NE(0u, FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_DISK_FULL, 0, text, sizeof text, nullptr));
    EXPECT_STREQ(std::strerror(ENOSPC), text);
}

}  // namespace
