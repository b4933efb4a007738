// The settings file: what reading makes of every file length, and a write
// that replaces the file whole or leaves it exactly as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "../support/child_stderr.h"
#include "../support/scratch_directory.h"
#include "settings/settings.h"

namespace {

typedef std::vector<unsigned char> Bytes;

const SettingsRecord DEFAULTS = {PIXEL_32, TRAIL_NONE, 2, {255, 255, 255}, {255, 255, 0}};
// Every byte different, red unlike blue, so a swapped or shifted field shows.
const Bytes STORED = {2, 1, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
const std::string WRITE_FAILED_LINE = "ashfly: error: could not write ashfly.ini file\n";

void expect_settings(const SettingsRecord& want, const SettingsRecord& got) {
    EXPECT_EQ(want.pixel_format, got.pixel_format);
    EXPECT_EQ(want.trail_mode, got.trail_mode);
    EXPECT_EQ(want.system_count, got.system_count);
    EXPECT_EQ(want.colour1.red, got.colour1.red);
    EXPECT_EQ(want.colour1.green, got.colour1.green);
    EXPECT_EQ(want.colour1.blue, got.colour1.blue);
    EXPECT_EQ(want.colour2.red, got.colour2.red);
    EXPECT_EQ(want.colour2.green, got.colour2.green);
    EXPECT_EQ(want.colour2.blue, got.colour2.blue);
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

mode_t mode_of(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The stderr of a failed write: the line naming the file and the reason, then
// the message box (which the test build prints).
std::string write_failed(const std::string& path, const std::string& reason) {
    return "ashfly: cannot write " + path + ": " + reason + "\n" + WRITE_FAILED_LINE;
}

// Permissions do not stop root: a child that tests them becomes nobody.
void become_unprivileged() {
    if (geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
    }
}

// What can stand at the settings path besides a regular file.
enum PathKind { MISSING, REGULAR, FIFO, DIRECTORY, SOCKET, DEVICE_LINK, LINK_TO_FILE, DANGLING_LINK };

void make_at(const std::string& path, PathKind kind, const Bytes& contents) {
    switch (kind) {
    case MISSING:
        break;
    case REGULAR:
        write_file(path, contents);
        break;
    case FIFO:
        ASSERT_EQ(0, mkfifo(path.c_str(), 0644));
        break;
    case DIRECTORY:
        ASSERT_EQ(0, mkdir(path.c_str(), 0755));
        break;
    case SOCKET: {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
        close(fd);
        break;
    }
    case DEVICE_LINK:
        ASSERT_EQ(0, symlink("/dev/zero", path.c_str()));
        break;
    case LINK_TO_FILE:
        write_file(path + ".target", contents);
        ASSERT_EQ(0, symlink("ashfly.ini.target", path.c_str()));
        break;
    case DANGLING_LINK:
        ASSERT_EQ(0, symlink("nowhere", path.c_str()));
        break;
    }
}

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path.empty());
        directory = scratch.path;
        path = directory + "/ashfly.ini";
        saved_xdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("XDG_CONFIG_HOME", directory.c_str(), 1);
        Settings = DEFAULTS;
    }

    void TearDown() override {
        setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
        setenv("HOME", saved_home.c_str(), 1);
        Settings = DEFAULTS;
    }

    // write_settings in a child process whose files may grow to limit bytes;
    // returns what the child printed on stderr (through a pipe, which the
    // limit does not bind).
    std::string write_with_size_limit(rlim_t limit, const SettingsRecord& settings) {
        return stderr_of_child([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit size_limit = {limit, limit};
            setrlimit(RLIMIT_FSIZE, &size_limit);
            write_settings(settings);
        });
    }

    ScratchDirectory scratch{"settings"};
    std::string directory;
    std::string path;
    std::string saved_xdg;
    std::string saved_home;
};

SettingsRecord record_of(const Bytes& stored) {
    return {PIXEL_32, stored[0], stored[1], {stored[2], stored[3], stored[4]}, {stored[5], stored[6], stored[7]}};
}

TEST_F(SettingsFile, ReadTakesEachFileLengthByItsRules) {
    struct Case {
        const char* name;
        PathKind kind;
        Bytes contents;
        SettingsRecord want;
    };
    // Only a regular file is read, never blocking: whatever else stands at
    // the path (a pipe that would hang every mode, a directory that read as
    // an empty file, a device) keeps the defaults, as a missing file does.
    const Case cases[] = {
        {"missing", MISSING, {}, DEFAULTS},
        {"empty", REGULAR, {}, {PIXEL_32, 255, 255, {255, 255, 255}, {255, 255, 255}}},
        {"three bytes", REGULAR, {3, 1, 0x10}, {PIXEL_32, 3, 1, {0x10, 255, 255}, {255, 255, 255}}},
        {"eight bytes", REGULAR, STORED, record_of(STORED)},
        {"nine bytes", REGULAR, {2, 1, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}, record_of(STORED)},
        {"link to a file", LINK_TO_FILE, STORED, record_of(STORED)},
        {"link to a short file", LINK_TO_FILE, {3}, {PIXEL_32, 3, 255, {255, 255, 255}, {255, 255, 255}}},
        {"fifo", FIFO, {}, DEFAULTS},
        {"directory", DIRECTORY, {}, DEFAULTS},
        {"socket", SOCKET, {}, DEFAULTS},
        {"link to a device", DEVICE_LINK, {}, DEFAULTS},
        {"dangling link", DANGLING_LINK, {}, DEFAULTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_tree(path);
        remove_tree(path + ".target");
        make_at(path, c.kind, c.contents);
        Settings = DEFAULTS;
        testing::internal::CaptureStderr();
        read_settings();
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        expect_settings(c.want, Settings);
        if (c.kind == REGULAR) {
            EXPECT_EQ(c.contents, read_file(path)) << "reading changed the file";
        }
    }
}

TEST_F(SettingsFile, ReadNeverTouchesPixelFormat) {
    write_file(path, STORED);
    Settings.pixel_format = PIXEL_24;
    read_settings();
    EXPECT_EQ(PIXEL_24, Settings.pixel_format);
}

TEST_F(SettingsFile, WriteStoresEightBytesInFileOrderAndReadsBack) {
    write_file(path, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    SettingsRecord chosen = record_of(STORED);
    chosen.pixel_format = PIXEL_24;
    testing::internal::CaptureStderr();
    write_settings(chosen);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(STORED, read_file(path));
    EXPECT_EQ(std::vector<std::string>{"ashfly.ini"}, directory_entries(directory)) << "a temporary file was left";

    Settings = DEFAULTS;
    read_settings();
    expect_settings(record_of(STORED), Settings);
}

TEST_F(SettingsFile, NewFileHasTheUsualPermissions) {
    for (mode_t mask : {mode_t{022}, mode_t{077}}) {
        unlink(path.c_str());
        mode_t previous = umask(mask);
        write_settings(DEFAULTS);
        umask(previous);
        struct stat info;
        ASSERT_EQ(0, stat(path.c_str(), &info));
        EXPECT_EQ(0644 & ~mask, info.st_mode & 0777) << "umask " << mask;
    }
}

TEST_F(SettingsFile, PathsOfAnyLengthWork) {
    std::string deep = directory;
    while (deep.size() < 400) {
        deep += "/a-directory-name-of-some-length";
        ASSERT_EQ(0, mkdir(deep.c_str(), 0755));
    }
    setenv("XDG_CONFIG_HOME", deep.c_str(), 1);
    write_settings(record_of(STORED));
    EXPECT_EQ(STORED, read_file(deep + "/ashfly.ini"));
    read_settings();
    expect_settings(record_of(STORED), Settings);
}

// A fresh account: no ~/.config, or an XDG_CONFIG_HOME not made yet. The
// missing directories are made private to the user, as XDG asks.
TEST_F(SettingsFile, WriteMakesMissingDirectoriesPrivate) {
    std::string nested = directory + "/a/b/c";
    setenv("XDG_CONFIG_HOME", nested.c_str(), 1);
    testing::internal::CaptureStderr();
    write_settings(record_of(STORED));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(STORED, read_file(nested + "/ashfly.ini"));
    for (const char* made : {"/a", "/a/b", "/a/b/c"}) {
        EXPECT_EQ(0700u, mode_of(directory + made)) << made;
    }
    EXPECT_EQ(std::vector<std::string>{"ashfly.ini"}, directory_entries(nested));

    std::string home = directory + "/home";
    ASSERT_EQ(0, mkdir(home.c_str(), 0755));
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", home.c_str(), 1);
    write_settings(record_of(STORED));
    EXPECT_EQ(STORED, read_file(home + "/.config/ashfly.ini"));
    EXPECT_EQ(0700u, mode_of(home + "/.config"));
    Settings = DEFAULTS;
    read_settings();
    expect_settings(record_of(STORED), Settings);
}

// Dotfile managers keep configuration as symlinks: the write goes to the
// final target, replaced beside it, and the link stays a link. The file keeps
// its own permission bits, linked or not.
TEST_F(SettingsFile, WriteGoesThroughSymlinksAndKeepsTheFileMode) {
    std::string dotfiles = directory + "/dotfiles";
    ASSERT_EQ(0, mkdir(dotfiles.c_str(), 0755));
    ASSERT_EQ(0, mkdir((dotfiles + "/deeper").c_str(), 0755));
    std::string target = dotfiles + "/deeper/ashfly.ini";
    write_file(target, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_EQ(0, chmod(target.c_str(), 0600));
    // A chain of two links, the first relative.
    ASSERT_EQ(0, symlink("deeper/ashfly.ini", (dotfiles + "/ashfly.ini").c_str()));
    ASSERT_EQ(0, symlink("dotfiles/ashfly.ini", path.c_str()));

    testing::internal::CaptureStderr();
    write_settings(record_of(STORED));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    struct stat info;
    ASSERT_EQ(0, lstat(path.c_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(STORED, read_file(target));
    EXPECT_EQ(0600u, mode_of(target));
    EXPECT_EQ((std::vector<std::string>{"ashfly.ini", "dotfiles"}), directory_entries(directory));
    EXPECT_EQ(std::vector<std::string>{"ashfly.ini"}, directory_entries(dotfiles + "/deeper"));

    std::string plain = directory + "/plain";
    ASSERT_EQ(0, mkdir(plain.c_str(), 0755));
    setenv("XDG_CONFIG_HOME", plain.c_str(), 1);
    write_file(plain + "/ashfly.ini", {9});
    ASSERT_EQ(0, chmod((plain + "/ashfly.ini").c_str(), 0640));
    write_settings(record_of(STORED));
    EXPECT_EQ(STORED, read_file(plain + "/ashfly.ini"));
    EXPECT_EQ(0640u, mode_of(plain + "/ashfly.ini"));
}

// A directory that takes no new file: a writable settings file in it is
// written in place, as a plain write would have done; a read-only one is
// reported and left as it was.
TEST_F(SettingsFile, ReadOnlyDirectoryTakesTheBytesInPlaceOrReports) {
    struct Case {
        mode_t file_mode;
        bool written;
    };
    const Bytes old = {1, 2, 0xAA, 0xBB, 0xCC, 0x01, 0x02, 0x03, 0x04, 0x05};
    const Case cases[] = {{0666, true}, {0444, false}};
    std::string locked = directory + "/locked";
    ASSERT_EQ(0, chmod(directory.c_str(), 0755));
    ASSERT_EQ(0, mkdir(locked.c_str(), 0755));
    std::string settings_file = locked + "/ashfly.ini";
    setenv("XDG_CONFIG_HOME", locked.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_mode);
        ASSERT_EQ(0, chmod(locked.c_str(), 0755));
        write_file(settings_file, old);
        ASSERT_EQ(0, chmod(settings_file.c_str(), c.file_mode));
        ASSERT_EQ(0, chmod(locked.c_str(), 0555));
        std::string said = stderr_of_child([] {
            become_unprivileged();
            write_settings(record_of(STORED));
        });
        EXPECT_EQ(c.written ? "" : write_failed(settings_file, "Permission denied"), said);
        EXPECT_EQ(c.written ? STORED : old, read_file(settings_file));
        EXPECT_EQ(std::vector<std::string>{"ashfly.ini"}, directory_entries(locked));
    }
}

// A settings file its user made read-only (mode 0444) in a directory that
// takes new files: kept as it was and reported, as Windows refuses to
// replace a read-only file, for root as for anyone.
TEST_F(SettingsFile, ReadOnlyFileIsKeptAndReported) {
    const Bytes old = {1, 2, 0xAA, 0xBB, 0xCC, 0x01, 0x02, 0x03};
    ASSERT_EQ(0, chmod(directory.c_str(), 0777));
    for (bool unprivileged : {false, true}) {
        SCOPED_TRACE(unprivileged ? "as nobody" : "as the test's user");
        chmod(path.c_str(), 0644);
        write_file(path, old);
        ASSERT_EQ(0, chmod(path.c_str(), 0444));
        std::string said = stderr_of_child([unprivileged] {
            if (unprivileged) {
                become_unprivileged();
            }
            write_settings(record_of(STORED));
        });
        EXPECT_EQ(write_failed(path, "Permission denied"), said);
        EXPECT_EQ(old, read_file(path));
        EXPECT_EQ(0444u, mode_of(path));
        EXPECT_EQ(std::vector<std::string>{"ashfly.ini"}, directory_entries(directory));
    }
}

// Once the new file has been renamed into place the settings are saved, even
// when the directory cannot then be opened to sync it (here it may be written
// but not read): no message, no line on stderr.
TEST_F(SettingsFile, SavedFileIsASuccessWhateverTheDirectorySyncSays) {
    std::string blind = directory + "/blind";
    ASSERT_EQ(0, chmod(directory.c_str(), 0755));
    ASSERT_EQ(0, mkdir(blind.c_str(), 0755));
    if (geteuid() == 0) {
        ASSERT_EQ(0, chown(blind.c_str(), 65534, 65534));
    }
    std::string settings_file = blind + "/ashfly.ini";
    setenv("XDG_CONFIG_HOME", blind.c_str(), 1);
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "replacing a file" : "a new file");
        ASSERT_EQ(0, chmod(blind.c_str(), 0755));
        unlink(settings_file.c_str());
        if (existing) {
            write_file(settings_file, {9, 9, 9});
            ASSERT_EQ(0, chmod(settings_file.c_str(), 0666));
        }
        ASSERT_EQ(0, chmod(blind.c_str(), 0300));
        std::string said = stderr_of_child([] {
            become_unprivileged();
            write_settings(record_of(STORED));
        });
        ASSERT_EQ(0, chmod(blind.c_str(), 0755));
        EXPECT_EQ("", said);
        EXPECT_EQ(STORED, read_file(settings_file));
        EXPECT_EQ(std::vector<std::string>{"ashfly.ini"}, directory_entries(blind));
    }
}

TEST_F(SettingsFile, RenameThatCannotHappenLeavesNoTemporaryFile) {
    ASSERT_EQ(0, mkdir(path.c_str(), 0755));
    write_file(path + "/inside", {1, 2, 3});
    testing::internal::CaptureStderr();
    write_settings(record_of(STORED));
    EXPECT_EQ(write_failed(path, "Is a directory"), testing::internal::GetCapturedStderr());
    EXPECT_EQ(std::vector<std::string>{"ashfly.ini"}, directory_entries(directory));
    EXPECT_EQ(std::vector<std::string>{"inside"}, directory_entries(path));
}

// A full disk, met at the first byte or halfway through, as a file-size limit
// that holds even for root.
TEST_F(SettingsFile, FailedWriteLeavesOldFileByteIdentical) {
    const Bytes old = {1, 2, 0xAA, 0xBB, 0xCC, 0x01, 0x02, 0x03};
    for (rlim_t limit : {rlim_t{0}, rlim_t{4}}) {
        SCOPED_TRACE(limit);
        write_file(path, old);
        EXPECT_EQ(write_failed(path, "File too large"), write_with_size_limit(limit, record_of(STORED)));
        EXPECT_EQ(old, read_file(path));
        EXPECT_EQ(std::vector<std::string>{"ashfly.ini"}, directory_entries(directory));
    }
}

TEST_F(SettingsFile, NoDirectoryAtAll) {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    Settings = record_of(STORED);
    testing::internal::CaptureStderr();
    read_settings();
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    expect_settings(record_of(STORED), Settings);

    testing::internal::CaptureStderr();
    write_settings(Settings);
    EXPECT_EQ("ashfly: cannot write ashfly.ini: there is no directory to keep it in\n" + WRITE_FAILED_LINE,
              testing::internal::GetCapturedStderr());
}

}  // namespace
