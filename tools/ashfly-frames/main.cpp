// ashfly-frames: renders exactly the frames the saver would show, by running
// the saver's own start_saver, run_pass and end_saver over the capturing
// screen, and writes them as raw frame bytes or PNG files, with a contact
// sheet if asked.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/saver_run.h"
#include "ashfly_version.h"
#include "display/saver_input.h"
#include "contact_sheet.h"
#include "frame_options.h"
#include "output_files.h"
#include "platform/frame_geometry.h"
#include "platform/null_screen/null_screen.h"
#include "png_file.h"
#include "rgb_image.h"
#include "settings/settings.h"

namespace {

const int EXIT_USAGE = 2;
const int EXIT_OUTPUT = 1;
// A run that takes longer than this on a terminal shows a progress line,
// redrawn at most this often.
const double PROGRESS_AFTER_SECONDS = 1.0;
const double PROGRESS_EVERY_SECONDS = 0.25;

const unsigned long long FRAME_32_BYTES = SCREEN_PIXELS * 4ull;
const unsigned long long FRAME_24_BYTES = SCREEN_PIXELS * 3ull;
// The most a PNG of a frame takes: its rows stored with a filter byte each,
// plus the signature, the chunks and deflate's block headers.
const unsigned long long PNG_FRAME_BYTES = SCREEN_PIXELS * 3ull + SCREEN_HEIGHT + 4096;
// The most a contact sheet takes per tile (half size with its label and
// margin), and for its outer margins.
const unsigned long long SHEET_TILE_BYTES = 264ull * 214 * 3;
const unsigned long long SHEET_MARGIN_BYTES = 256ull << 10;

struct FrameWriter {
    const FrameOptions* options;
    bool progress;
    PendingFile raw;
    ContactSheet sheet;
    RgbImage scratch;
    int presents;
    int written;
    int first_written;  // the number of the first frame written, 0: none yet
    bool failed;
    std::string error;
    double started;         // seconds on the monotonic clock
    double progress_shown;  // when the progress line was last drawn, 0: never
};

double seconds_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Named by the frame's number among the frames shown, as the contact sheet
// labels it.
std::string png_frame_path(const std::string& directory, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", number);
    return directory + name;
}

void show_progress(FrameWriter* writer, double now) {
    std::fprintf(stderr, "\rashfly-frames: %d of %d passes done, %d frames written, %.1f s\033[K",
                 capture_counts().polls, writer->options->passes, writer->written, now - writer->started);
    std::fflush(stderr);
    writer->progress_shown = now;
}

// The progress line makes way for the summary.
void clear_progress(const FrameWriter& writer) {
    if (writer.progress_shown > 0) {
        std::fputs("\r\033[K", stderr);
    }
}

// Ends the run at the next poll, after a write failed.
void stop_run_soon() {
    capture_end_after_polls(capture_counts().polls + 1);
}

void write_frame(const unsigned char* frame, std::size_t size, int bits_per_pixel, void* user) {
    FrameWriter* writer = static_cast<FrameWriter*>(user);
    ++writer->presents;
    if (writer->failed || writer->presents % writer->options->every != 0) {
        return;
    }
    ++writer->written;
    if (writer->first_written == 0) {
        writer->first_written = writer->presents;
    }
    const FrameOptions& options = *writer->options;
    errno = 0;
    if (!options.raw_file.empty() && std::fwrite(frame, 1, size, writer->raw.stream) != size) {
        writer->failed = true;
        writer->error = "cannot write " + options.raw_file + ": " +
                        (errno != 0 ? std::strerror(errno) : "the disk refused the frame bytes");
    }
    bool wants_picture = !options.png_dir.empty() || !options.sheet_file.empty();
    if (!writer->failed && wants_picture) {
        if (frame_to_rgb(frame, size, bits_per_pixel, &writer->scratch)) {
            writer->failed = true;
            writer->error = "the display presented a frame of an unexpected size";
        }
    }
    if (!writer->failed && !options.png_dir.empty()) {
        writer->failed =
            write_png_file(png_frame_path(options.png_dir, writer->presents), writer->scratch, &writer->error);
    }
    if (!writer->failed && !options.sheet_file.empty()) {
        sheet_add_frame(&writer->sheet, writer->scratch, static_cast<unsigned>(writer->presents));
    }
    if (writer->failed) {
        stop_run_soon();
    }
}

// Called for every frame shown, written or not, so a run that writes few
// still shows its progress.
void count_frame(const unsigned char* frame, std::size_t size, int bits_per_pixel, void* user) {
    FrameWriter* writer = static_cast<FrameWriter*>(user);
    write_frame(frame, size, bits_per_pixel, writer);
    if (writer->progress && !writer->failed) {
        double now = seconds_now();
        if (now - writer->started >= PROGRESS_AFTER_SECONDS && now - writer->progress_shown >= PROGRESS_EVERY_SECONDS) {
            show_progress(writer, now);
        }
    }
}

// What the run wrote and where, in one line.
void show_summary(const FrameWriter& writer, int passes) {
    const FrameOptions& options = *writer.options;
    std::string where;
    if (!options.raw_file.empty()) {
        unsigned long long bytes =
            static_cast<unsigned long long>(capture_counts().bits_per_pixel == 24 ? FRAME_24_BYTES : FRAME_32_BYTES) *
            static_cast<unsigned long long>(writer.written);
        where = options.raw_file + " (" + std::to_string(bytes) + " bytes)";
    } else if (writer.written == 0) {
        where = options.png_dir;
    } else {
        int last = writer.first_written + (writer.written - 1) * options.every;
        where = png_frame_path(options.png_dir, writer.first_written);
        if (writer.written > 1) {
            where += " to " + png_frame_path(options.png_dir, last).substr(options.png_dir.size() + 1);
        }
    }
    if (!options.sheet_file.empty()) {
        where += "; contact sheet " + options.sheet_file;
    }
    std::fprintf(stderr, "ashfly-frames: wrote %d frame%s of %d pass%s in %.1f s: %s\n", writer.written,
                 writer.written == 1 ? "" : "s", passes, passes == 1 ? "" : "es", seconds_now() - writer.started,
                 where.c_str());
}

int usage_error(const std::string& reason) {
    std::fprintf(stderr, "ashfly-frames: %s\nTry 'ashfly-frames --help' for the usage.\n", reason.c_str());
    return EXIT_USAGE;
}

int output_error(const std::string& reason) {
    std::fprintf(stderr, "ashfly-frames: %s\n", reason.c_str());
    return EXIT_OUTPUT;
}

// Frames shown per pass: one for each trail bit that is set.
int presents_per_pass(int trail) {
    return ((trail & TRAIL_NONE) ? 1 : 0) + ((trail & TRAIL_BOX) ? 1 : 0);
}

// The bytes each output may take, at most, for frames written frames.
std::vector<SpaceNeed> space_needs(const FrameOptions& options, long long frames) {
    unsigned long long count = static_cast<unsigned long long>(frames);
    std::vector<SpaceNeed> needs;
    if (!options.raw_file.empty()) {
        needs.push_back({options.raw_file, count * (options.depth == 24 ? FRAME_24_BYTES : FRAME_32_BYTES)});
    }
    if (!options.png_dir.empty()) {
        needs.push_back({options.png_dir, count * PNG_FRAME_BYTES});
    }
    if (!options.sheet_file.empty()) {
        needs.push_back({options.sheet_file, count * SHEET_TILE_BYTES + SHEET_MARGIN_BYTES});
    }
    return needs;
}

// Checks before the run that every output can be written and that the disk
// can hold it, so a bad path or a full disk costs no rendering. True on
// failure, reason in error.
bool prepare_outputs(FrameWriter* writer, long long frames, std::string* error) {
    const FrameOptions& options = *writer->options;
    if (!options.png_dir.empty() && ensure_directory(options.png_dir, error)) {
        return true;
    }
    if (lacks_room(space_needs(options, frames), error)) {
        return true;
    }
    if (!options.png_dir.empty()) {
        PendingFile probe;
        if (begin_file(png_frame_path(options.png_dir, options.every), &probe, error)) {
            return true;
        }
        discard_file(&probe);
    }
    if (!options.sheet_file.empty()) {
        PendingFile probe;
        if (begin_file(options.sheet_file, &probe, error)) {
            return true;
        }
        discard_file(&probe);
    }
    if (!options.raw_file.empty() && begin_file(options.raw_file, &writer->raw, error)) {
        return true;
    }
    return false;
}

extern "C" void end_on_signal(int signal_number) {
    remove_pending_files();
    _exit(128 + signal_number);
}

// Ended from outside, the run takes its temporary files and the partial
// output with it. Past a file-size limit a write fails with EFBIG and is
// reported, instead of SIGXFSZ ending the tool with its files left.
void handle_signals() {
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action = {};
    action.sa_handler = end_on_signal;
    sigfillset(&action.sa_mask);
    for (int signal_number : {SIGTERM, SIGINT}) {
        struct sigaction previous = {};
        sigaction(signal_number, &action, &previous);
        // A shell that started the tool in the background ignores SIGINT
        // for it; that stays so.
        if (previous.sa_handler == SIG_IGN) {
            sigaction(signal_number, &previous, nullptr);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    handle_signals();
    FrameOptions options;
    std::string error;
    if (parse_frame_options(argc, argv, &options, &error)) {
        return usage_error(error);
    }
    if (options.help) {
        std::fputs(FRAME_USAGE, stdout);
        return 0;
    }
    if (options.version) {
        std::puts("ashfly-frames " ASHFLY_VERSION_STRING);
        return 0;
    }

    if (!gives_every_setting(options)) {
        read_settings();
    }
    apply_setting_overrides(options, &Settings);
    long long expected =
        static_cast<long long>(options.passes) * presents_per_pass(Settings.trail_mode) / options.every;
    if (!options.sheet_file.empty() && expected > SHEET_MAX_FRAMES) {
        return usage_error("--sheet takes at most " + std::to_string(SHEET_MAX_FRAMES) +
                           " frames and this run writes " + std::to_string(expected) +
                           "; use --every or fewer --passes");
    }

    if (presents_per_pass(Settings.trail_mode) == 0) {
        std::fprintf(stderr,
                     "ashfly-frames: trail byte %d has neither bit 0 (None) nor bit 1 (Box) set, so these "
                     "settings show no frames; nothing was written\n",
                     Settings.trail_mode);
        return 0;
    }

    FrameWriter writer{};
    writer.options = &options;
    writer.progress = !options.quiet && stderr_is_terminal();
    writer.started = seconds_now();
    if (prepare_outputs(&writer, expected, &error)) {
        return output_error(error);
    }

    capture_reset();
    if (options.depth == 24) {
        capture_set_32_bits(CAPTURE_32_BITS_REFUSED);
    } else if (options.depth == 32) {
        capture_set_32_bits(CAPTURE_32_BITS_OFFERED);
    }
    capture_set_frame_sink(count_frame, &writer);
    capture_end_after_polls(options.passes);
    start_saver(nullptr);
    while (QuitRequest == 0) {
        run_pass();
    }
    int run_result = end_saver();
    CaptureCounts counts = capture_counts();
    capture_set_frame_sink(nullptr, nullptr);

    clear_progress(writer);
    if (writer.failed) {
        discard_file(&writer.raw);
        return output_error(writer.error);
    }
    if (counts.bits_per_pixel == 0 || run_result != 0) {
        discard_file(&writer.raw);
        return output_error("the saver's display did not start, so no frame was made");
    }
    if (!options.raw_file.empty() && commit_file(&writer.raw, &error)) {
        return output_error(error);
    }
    if (!options.sheet_file.empty() && write_png_file(options.sheet_file, render_sheet(writer.sheet), &error)) {
        return output_error(error);
    }
    if (!options.quiet) {
        show_summary(writer, counts.polls);
    }
    return 0;
}
