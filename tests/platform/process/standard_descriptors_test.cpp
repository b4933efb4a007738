// The start every program makes: each closed standard descriptor becomes
// /dev/null, in the right direction, before anything else can take its
// number; an open one is left as it is.
#include "platform/process/standard_descriptors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "../../support/child_stderr.h"

namespace {

bool is_dev_null(int descriptor) {
    struct stat status;
    struct stat null_device;
    return fstat(descriptor, &status) == 0 && stat("/dev/null", &null_device) == 0 && S_ISCHR(status.st_mode) &&
           status.st_rdev == null_device.st_rdev;
}

// In a child with the descriptors of closed (a mask of 0, 1, 2) closed and
// the others on a pipe: what the start made of them, a word per descriptor
// ('n' /dev/null or 'p' the pipe, then 'r' or 'w' its direction, then 'c'
// when it was closed at the start), and whether the next file opened takes
// a number past them ('3').
std::string after_start(int closed) {
    return stderr_of_child([closed] {
        int report = fcntl(2, F_DUPFD, 10);
        int held[2];
        if (pipe(held) != 0) {
            _exit(2);
        }
        for (int descriptor = 0; descriptor <= 2; ++descriptor) {
            if (closed & (1 << descriptor)) {
                close(descriptor);
            } else {
                dup2(held[1], descriptor);
            }
        }
        close(held[0]);
        close(held[1]);
        std::string word;
        if (open_standard_descriptors("test")) {
            word = "failed";
        } else {
            for (int descriptor = 0; descriptor <= 2; ++descriptor) {
                int access = fcntl(descriptor, F_GETFL) & O_ACCMODE;
                word += is_dev_null(descriptor) ? 'n' : 'p';
                word += access == O_RDONLY ? 'r' : access == O_WRONLY ? 'w' : '?';
                word += standard_descriptor_was_closed(descriptor) ? "c " : " ";
            }
            word += open("/dev/null", O_RDONLY) > 2 ? "3" : "taken";
        }
        if (write(report, word.data(), word.size()) != static_cast<ssize_t>(word.size())) {
            _exit(1);
        }
    });
}

TEST(StandardDescriptors, EachClosedOneIsDevNullAndTheOpenOnesStay) {
    const std::pair<int, const char*> cases[] = {
        {0, "pw pw pw 3"},  {1, "nrc pw pw 3"},  {2, "pw nwc pw 3"},
        {4, "pw pw nwc 3"}, {5, "nrc pw nwc 3"}, {7, "nrc nwc nwc 3"},
    };
    for (const auto& [closed, expected] : cases) {
        EXPECT_EQ(after_start(closed), expected) << "closed " << closed;
    }
}

}  // namespace
