// The settings file: what reading makes of every file length, and a write
// that replaces the file whole or leaves it exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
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
        bool exists;
        Bytes contents;
        SettingsRecord want;
    };
    const Case cases[] = {
        {"missing", false, {}, DEFAULTS},
        {"empty", true, {}, {PIXEL_32, 255, 255, {255, 255, 255}, {255, 255, 255}}},
        {"three bytes", true, {3, 1, 0x10}, {PIXEL_32, 3, 1, {0x10, 255, 255}, {255, 255, 255}}},
        {"eight bytes", true, STORED, record_of(STORED)},
        {"nine bytes", true, {2, 1, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}, record_of(STORED)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(path.c_str());
        if (c.exists) {
            write_file(path, c.contents);
        }
        Settings = DEFAULTS;
        testing::internal::CaptureStderr();
        read_settings();
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        expect_settings(c.want, Settings);
        if (c.exists) {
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

TEST_F(SettingsFile, WriteIntoMissingDirectoryReportsAndCreatesNothing) {
    std::string missing = directory + "/missing";
    setenv("XDG_CONFIG_HOME", missing.c_str(), 1);
    testing::internal::CaptureStderr();
    write_settings(record_of(STORED));
    EXPECT_EQ(WRITE_FAILED_LINE, testing::internal::GetCapturedStderr());
    EXPECT_TRUE(directory_entries(directory).empty());
}

TEST_F(SettingsFile, RenameThatCannotHappenLeavesNoTemporaryFile) {
    ASSERT_EQ(0, mkdir(path.c_str(), 0755));
    write_file(path + "/inside", {1, 2, 3});
    testing::internal::CaptureStderr();
    write_settings(record_of(STORED));
    EXPECT_EQ(WRITE_FAILED_LINE, testing::internal::GetCapturedStderr());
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
        EXPECT_EQ(WRITE_FAILED_LINE, write_with_size_limit(limit, record_of(STORED)));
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
    EXPECT_EQ(WRITE_FAILED_LINE, testing::internal::GetCapturedStderr());
}

}  // namespace
