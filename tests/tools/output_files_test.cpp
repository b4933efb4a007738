// The frame tool's room check: a run that would fill the disk is refused
// before it writes; devices and pipes need no room.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "../support/scratch_directory.h"
#include "output_files.h"

namespace {

// Checks how the output helpers judge a name: whether the files fit on the disk, which names stand
// for an open descriptor, where links lead, and whether two names reach one file. Tests that touch
// the disk build their files in a ScratchDirectory and stop by ASSERT when that setup fails. A
// true result from lacks_room, link_target, begin_file or commit_file means failure, with the
// reason left in the error string. The room test measures free space itself, as blocks open to
// ordinary users times the fragment size, the unit statvfs counts them in.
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
    unsigned long long room = free_bytes(scratch.path);
    // One byte over the free space, so refusal must follow even with nothing kept spare. The
    // shared check below asks for room / 2 + 1 twice, which exceeds room whether odd or even: 1001
    // gives 501 + 501 = 1002.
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

    // The refusals above filled error; it is emptied so that the last check can show that accepted
    // outputs write nothing to it.
    error.clear();
    // One MiB each, so the scratch file system needs more than 2 MiB free for this to pass.
    EXPECT_FALSE(lacks_room({{scratch.path + "/out.raw", 1 << 20}, {pngs, 1 << 20}}, &error)) << error;
    EXPECT_FALSE(lacks_room({{"/dev/null", more}}, &error)) << error;
    EXPECT_FALSE(lacks_room({{fifo, more}}, &error)) << error;
    EXPECT_TRUE(error.empty()) << error;
}

}  // namespace
