// ashfly_plain_frames: the plain baseline's counterpart of the frame tool, for
// timing the whole process against it and for checking its frames:
//   ashfly_plain_frames PASSES TRAIL COUNT DEPTH RAW_FILE
// runs PASSES passes with the default colours and writes every frame shown
// to RAW_FILE, back to back, as the frame tool's --raw does.
#include <cstdio>
#include <cstdlib>

#include "plain_pass.h"
#include "settings/settings.h"

namespace {

void write_frame(const unsigned char* frame, std::size_t size, void* user) {
    std::fwrite(frame, 1, size, static_cast<std::FILE*>(user));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: ashfly_plain_frames PASSES TRAIL COUNT DEPTH RAW_FILE\n");
        return 2;
    }
    const int passes = std::atoi(argv[1]);
    const auto trail = static_cast<std::uint8_t>(std::atoi(argv[2]));
    const auto count = static_cast<std::uint8_t>(std::atoi(argv[3]));
    const std::uint8_t format = std::atoi(argv[4]) == 24 ? PIXEL_24 : PIXEL_32;
    std::FILE* raw = std::fopen(argv[5], "wb");
    if (raw == nullptr) {
        std::perror(argv[5]);
        return 1;
    }
    PlainRun run;
    if (plain_start(&run, format, trail, count, {255, 255, 255}, {255, 255, 0})) {
        std::fprintf(stderr, "ashfly_plain_frames: out of memory\n");
        return 1;
    }
    run.sink = write_frame;
    run.sink_user = raw;
    for (int pass = 0; pass < passes; ++pass) {
        plain_pass(&run);
    }
    plain_end(&run);
    return std::fclose(raw) != 0;
}
