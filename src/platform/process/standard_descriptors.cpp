/*
 * Probes descriptors 0 to 2 in rising order, fills the closed ones with /dev/null, and records
 * which they were for later queries.
 */
#include "platform/process/standard_descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

bool closed_at_start[3] = {false, false, false};

}  // namespace

bool open_standard_descriptors(const char* program) {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        // Only EBADF means closed; any other failure leaves the descriptor alone.
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        closed_at_start[descriptor] = true;
        // The lowest free number is this one: those below it are open.
        int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) {
            int moved = dup2(opened, descriptor);
            close(opened);
            opened = moved;
        }
        if (opened < 0) {
            std::fprintf(stderr, "%s: cannot open /dev/null on the closed descriptor %d: %s\n", program, descriptor,
                         std::strerror(errno));
            // Descriptors above this one stay unprobed and unrecorded.
            return true;
        }
    }
    return false;
}

bool standard_descriptor_was_closed(int descriptor) {
    // The range test runs first, so a number such as 3 gives false without indexing past the
    // array.
    return descriptor >= 0 && descriptor <= 2 && closed_at_start[descriptor];
}
