// The tools' room check: a run that would fill the disk is refused
// before it writes; devices and pipes need no room.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../../support/scratch_directory.h"
#include "output_files.h"

namespace {

// f_bavail counts the blocks open to an unprivileged process, in units of f_frsize, so 1000 blocks
// of 4096 give 4096000 bytes. The cast comes before the product so that it is worked out in
// unsigned long long. EXPECT is used because gtest's ASSERT macros need a function that returns
// void.
unsigned long long free_bytes(const std::string& directory) {
    struct statvfs space;
    EXPECT_EQ(0, statvfs(directory.c_str(), &space));
    return static_cast<unsigned long long>(space.f_bavail) * space.f_frsize;
}

TEST(OutputRoom, RefusesWhatWouldNotFitAndExemptsDevicesAndPipes) {
    ScratchDirectory scratch{"room"};
    ASSERT_FALSE(scratch.path.empty());
    std::string fifo = scratch.path + "/pipe";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    std::string pngs = scratch.path + "/pngs";
    ASSERT_EQ(0, mkdir(pngs.c_str(), 0755));
    // Measured after the pipe and the directory are made, so whatever they take up is already off
    // the figure.
    unsigned long long room = free_bytes(scratch.path);
    unsigned long long more = room + 1;
    std::string error;

    EXPECT_TRUE(lacks_room({{scratch.path + "/out.raw", more}}, &error));
    EXPECT_NE(error.find(scratch.path), std::string::npos) << error;
    EXPECT_NE(error.find("free"), std::string::npos) << error;
    EXPECT_TRUE(lacks_room({{pngs, more}}, &error)) << "a directory of PNG files";
    // Some room is kept spare: exactly the free space is too much.
    EXPECT_TRUE(lacks_room({{scratch.path + "/out.raw", room}}, &error));
    // Outputs on one file system count together.
    EXPECT_TRUE(lacks_room({{scratch.path + "/out.raw", room / 2 + 1}, {pngs, room / 2 + 1}}, &error));

    // The refusals above left their text in error. It is emptied so that the last check can show
    // that accepted outputs write nothing there.
    error.clear();
    EXPECT_FALSE(lacks_room({{scratch.path + "/out.raw", 1 << 20}, {pngs, 1 << 20}}, &error)) << error;
    EXPECT_FALSE(lacks_room({{"/dev/null", more}}, &error)) << error;
    EXPECT_FALSE(lacks_room({{fifo, more}}, &error)) << error;
    EXPECT_TRUE(error.empty()) << error;
}

TEST(OutputNames, DescriptorNamesAreKnownWhateverElseIsNot) {
    struct Case {
        const char* path;
        int descriptor;
    };
    // -1 stands for a name that is no descriptor. The number must be digits to the end, so
    // "/dev/fd/12" gives 12 while "/dev/fd/", "/dev/fd/1x" and "/proc/self/fd/-1" give -1.
    // "/proc/1/fd/1" belongs to a process named by its id, and "dev/stdout" is an ordinary
    // relative path.
    const Case cases[] = {
        {"-", 1},           {"/dev/stdout", 1},    {"/dev/stderr", 2},       {"/dev/stdin", 0},
        {"/dev/fd/0", 0},   {"/dev/fd/12", 12},    {"/proc/self/fd/3", 3},   {"/dev/fd/", -1},
        {"/dev/fd/1x", -1}, {"/proc/1/fd/1", -1},  {"dev/stdout", -1},       {"/dev/null", -1},
        {"--", -1},         {"/dev/stdout/x", -1}, {"/proc/self/fd/-1", -1}, {"out.raw", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(named_descriptor(c.path), c.descriptor) << c.path;
    }
}

TEST(OutputNames, LinksAreFollowedToTheirLastTarget) {
    ScratchDirectory scratch{"links"};
    ASSERT_FALSE(scratch.path.empty());
    std::string dir = scratch.path;
    ASSERT_EQ(0, mkdir((dir + "/sub").c_str(), 0755));
    // A relative target counts from the directory that holds the link, not from the working
    // directory. sub/real is never created, so each chain ends at a missing file.
    ASSERT_EQ(0, symlink("sub/real", (dir + "/relative").c_str()));
    ASSERT_EQ(0, symlink((dir + "/relative").c_str(), (dir + "/absolute").c_str()));
    ASSERT_EQ(0, symlink("../relative", (dir + "/sub/up").c_str()));
    ASSERT_EQ(0, symlink("loop-b", (dir + "/loop-a").c_str()));
    ASSERT_EQ(0, symlink("loop-a", (dir + "/loop-b").c_str()));
    struct Case {
        std::string path;
        std::string target;
    };
    // Targets are joined as text and ".." stays in. From dir/sub/up, "../relative" gives
    // dir/sub/../relative, whose own target "sub/real" then gives dir/sub/../sub/real.
    const Case cases[] = {
        {dir + "/relative", dir + "/sub/real"},  // dangling: the name it would have
        {dir + "/absolute", dir + "/sub/real"}, {dir + "/sub/up", dir + "/sub/../sub/real"},
        {dir + "/plain", dir + "/plain"},       {"/dev/stdout", "/dev/stdout"},  // a descriptor's name is not followed
    };
    for (const Case& c : cases) {
        std::string target, error;
        EXPECT_FALSE(link_target(c.path, &target, &error)) << c.path << ": " << error;
        EXPECT_EQ(target, c.target) << c.path;
    }
    std::string target, error;
    // The two links point at each other, so no last target exists; the call has to give up and
    // name the link instead of following for ever.
    EXPECT_TRUE(link_target(dir + "/loop-a", &target, &error));
    EXPECT_NE(error.find("loop-a"), std::string::npos) << error;
}

// A descriptor's name is written through that descriptor: no temporary file
// appears, and the bytes land where the descriptor points.
TEST(OutputNames, ADescriptorIsWrittenThroughWithNoTemporaryFile) {
    ScratchDirectory scratch{"through"};
    ASSERT_FALSE(scratch.path.empty());
    std::string path = scratch.path + "/out";
    // The four writes below must share this descriptor's file offset for each to land after the
    // one before. Opening the file afresh by its path would start at offset 0 and overwrite the
    // earlier bytes.
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(descriptor, 0);
    std::string error;
    for (std::string name : {"/dev/fd/", "/proc/self/fd/"}) {
        name += std::to_string(descriptor);
        PendingFile file;
        ASSERT_FALSE(begin_file(name, &file, &error)) << error;
        EXPECT_TRUE(file.temporary.empty()) << name;
        EXPECT_TRUE(writes_straight_through(name));
        std::fputs("bytes ", file.stream);
        ASSERT_FALSE(commit_file(&file, &error)) << error;
    }
    // stdout itself, borrowed for the moment.
    std::fflush(stdout);
    // The flush above has to come first: text still waiting in stdout's buffer could otherwise end
    // up in the scratch file. The copy in saved is the way back to the real stdout.
    int saved = dup(1);
    ASSERT_EQ(dup2(descriptor, 1), 1);
    for (const char* name : {"/dev/stdout", "-"}) {
        PendingFile file;
        // The result is kept and checked with EXPECT because an ASSERT would return from the test
        // here, with descriptor 1 still pointing at the scratch file.
        bool failed = begin_file(name, &file, &error);
        EXPECT_FALSE(failed) << name << ": " << error;
        if (failed) {
            continue;
        }
        // Never a rename over /dev/stdout, even where this would allow it.
        EXPECT_TRUE(file.temporary.empty()) << name;
        if (!file.temporary.empty()) {
            discard_file(&file);
            continue;
        }
        std::fputs("out ", file.stream);
        EXPECT_FALSE(commit_file(&file, &error)) << name << ": " << error;
    }
    // Descriptor 1 goes back before the checks below, so that their reports reach the real stdout.
    dup2(saved, 1);
    close(saved);
    close(descriptor);
    std::ifstream in(path);
    // Two names in each loop, so "bytes " twice and then "out " twice. A write that truncated the
    // file or started again at its beginning would lose some of them.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "bytes bytes out out ");
    EXPECT_EQ(directory_entries(scratch.path), std::vector<std::string>{"out"});
}

// Names that reach one file are one output, whatever their spelling; a
// discarding device may be shared.
TEST(OutputNames, IdentitiesCompareTheFilesThemselves) {
    ScratchDirectory scratch{"identity"};
    ASSERT_FALSE(scratch.path.empty());
    std::string dir = scratch.path;
    ASSERT_EQ(0, mkdir((dir + "/sub").c_str(), 0755));
    std::ofstream(dir + "/here") << "x";
    ASSERT_EQ(0, link((dir + "/here").c_str(), (dir + "/hard").c_str()));
    ASSERT_EQ(0, symlink("sub/new", (dir + "/soft").c_str()));
    struct Case {
        std::string a, b;
        bool same;
    };
    // A file that exists is known by itself, so a hard link with another name matches. One that
    // doesn't exist yet is known by its directory and last name: dir/new equals dir/sub/../new,
    // but not dir/sub/new.
    const Case cases[] = {
        {dir + "/here", dir + "/sub/../here", true}, {dir + "/here", dir + "/hard", true},
        {dir + "/soft", dir + "/sub/new", true},     {dir + "/new", dir + "/sub/../new", true},
        {dir + "/here", dir + "/new", false},        {dir + "/new", dir + "/sub/new", false},
        {"/dev/null", "/dev/null", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_output(output_identity(c.a), output_identity(c.b)), c.same) << c.a << " " << c.b;
    }
    // soft lies in dir but leads to sub/new, so it counts as "new" in dir/sub and, two lines on,
    // not as "new" in dir. hard matches "here" because both names are one file.
    EXPECT_TRUE(output_is_in_directory(output_identity(dir + "/soft"), dir + "/sub", "new"));
    EXPECT_TRUE(output_is_in_directory(output_identity(dir + "/sub/../hard"), dir, "here"));
    EXPECT_FALSE(output_is_in_directory(output_identity(dir + "/soft"), dir, "new"));
}

}  // namespace
