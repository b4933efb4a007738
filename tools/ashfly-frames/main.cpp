// ashfly-frames: renders exactly the frames the saver would show, by running
// the saver's own start_saver, run_pass and end_saver over the capturing
// screen, and writes them as raw frame bytes, PNG files, a YUV4MPEG2 stream
// or an animated WebP picture, with a contact sheet if asked.
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/saver_run.h"
#include "ashfly_version.h"
#include "contact_sheet.h"
#include "display/saver_input.h"
#include "frame_options.h"
#include "output_files.h"
#include "platform/frame_geometry.h"
#include "platform/null_screen/null_screen.h"
#include "png_file.h"
#include "rgb_image.h"
#include "settings/settings.h"
#include "tool_answers.h"
#include "y4m_stream.h"
#ifdef ASHFLY_FRAMES_WEBP
#include "webp_animation.h"
#endif

namespace {

// A run that takes longer than this on a terminal shows a progress line,
// redrawn at most this often.
const double PROGRESS_AFTER_SECONDS = 1.0;
const double PROGRESS_EVERY_SECONDS = 0.25;

const unsigned long long FRAME_32_BYTES = SCREEN_PIXELS * 4ull;
const unsigned long long FRAME_24_BYTES = SCREEN_PIXELS * 3ull;
// The most a PNG of a frame takes: its rows stored with a filter byte each,
// plus the signature, the chunks and deflate's block headers. A lossless WebP
// frame stays within the same bound.
const unsigned long long PNG_FRAME_BYTES = SCREEN_PIXELS * 3ull + SCREEN_HEIGHT + 4096;
// The most a contact sheet takes per tile (half size with its label and
// margin), and for its outer margins.
const unsigned long long SHEET_TILE_BYTES = 264ull * 214 * 3;
const unsigned long long SHEET_MARGIN_BYTES = 256ull << 10;

// The one output the frames go to.
enum FrameOutput { OUTPUT_RAW, OUTPUT_PNG, OUTPUT_Y4M, OUTPUT_ANIM };

struct FrameWriter {
    const FrameOptions* options;
    FrameOutput output;
    std::string stream_path;  // the raw, y4m or animation file's name as given
    bool progress;
    PendingFile stream;  // the raw, y4m or animation file
    PendingFile sheet_file;
    ContactSheet sheet;
    RgbImage scratch;
    std::vector<std::uint8_t> planes;
#ifdef ASHFLY_FRAMES_WEBP
    WebpAnimation animation;
#endif
    unsigned long long stream_bytes;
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

std::string png_frame_name(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", number);
    return name;
}

// Named by the frame's number among the frames shown, as the contact sheet
// labels it. A directory given with a slash at its end gets no second one.
std::string png_frame_path(const std::string& directory, int number) {
    std::string::size_type end = directory.find_last_not_of('/');
    std::string trimmed = end == std::string::npos ? "" : directory.substr(0, end + 1);
    return trimmed + "/" + png_frame_name(number);
}

// The number of a frame file's name, or 0 for any other name.
int png_frame_number(const std::string& name) {
    if (name.size() < 16 || name.compare(0, 6, "frame-") != 0 || name.compare(name.size() - 4, 4, ".png") != 0) {
        return 0;
    }
    int number = 0;
    for (std::size_t i = 6; i < name.size() - 4; ++i) {
        if (name[i] < '0' || name[i] > '9' || number > 100000000) {
            return 0;
        }
        number = number * 10 + (name[i] - '0');
    }
    return number > 0 && png_frame_name(number) == name ? number : 0;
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

#ifdef ASHFLY_FRAMES_WEBP
// When the written frame with the given number among those shown begins, in
// milliseconds from the first written one: frames are shown 60 a second.
int frame_milliseconds(const FrameWriter& writer, int present) {
    return static_cast<int>((static_cast<long long>(present - writer.first_written) * 1000 + 30) / 60);
}
#endif

void write_stream(FrameWriter* writer, const void* bytes, std::size_t size) {
    errno = 0;
    if (std::fwrite(bytes, 1, size, writer->stream.stream) != size) {
        writer->failed = true;
        writer->error = "cannot write " + writer->stream_path + ": " +
                        (errno != 0 ? std::strerror(errno) : "the disk refused the frame bytes");
    }
    writer->stream_bytes += size;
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
    if (writer->output == OUTPUT_RAW) {
        write_stream(writer, frame, size);
    }
    bool wants_picture = writer->output != OUTPUT_RAW || !options.sheet_file.empty();
    if (!writer->failed && wants_picture && frame_to_rgb(frame, size, bits_per_pixel, &writer->scratch)) {
        writer->failed = true;
        writer->error = "the display presented a frame of an unexpected size";
    }
    if (!writer->failed && writer->output == OUTPUT_PNG) {
        writer->failed =
            write_png_file(png_frame_path(options.png_dir, writer->presents), writer->scratch, &writer->error);
    }
    if (!writer->failed && writer->output == OUTPUT_Y4M) {
        y4m_planes(writer->scratch, &writer->planes);
        write_stream(writer, Y4M_FRAME_LINE, std::strlen(Y4M_FRAME_LINE));
        if (!writer->failed) {
            write_stream(writer, writer->planes.data(), writer->planes.size());
        }
    }
#ifdef ASHFLY_FRAMES_WEBP
    if (!writer->failed && writer->output == OUTPUT_ANIM &&
        add_animation_frame(&writer->animation, writer->scratch, frame_milliseconds(*writer, writer->presents),
                            &writer->error)) {
        writer->failed = true;
        writer->error = "cannot write " + writer->stream_path + ": " + writer->error;
    }
#endif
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
    if (writer.output != OUTPUT_PNG) {
        where = writer.stream_path + " (" + std::to_string(writer.stream_bytes) + " bytes)";
    } else if (writer.written == 0) {
        where = options.png_dir;
    } else {
        int last = writer.first_written + (writer.written - 1) * options.every;
        where = png_frame_path(options.png_dir, writer.first_written);
        if (writer.written > 1) {
            where += " to " + png_frame_name(last);
        }
    }
    if (!options.sheet_file.empty()) {
        where += "; contact sheet " + options.sheet_file;
    }
    std::fprintf(stderr, "ashfly-frames: wrote %d frame%s of %d pass%s in %.1f s: %s\n", writer.written,
                 writer.written == 1 ? "" : "s", passes, passes == 1 ? "" : "es", seconds_now() - writer.started,
                 where.c_str());
}

const char TOOL[] = "ashfly-frames";

int usage_error(const std::string& reason) {
    return ::usage_error(TOOL, reason);
}

int output_error(const std::string& reason) {
    return failure_said(TOOL, reason);
}

// Frames shown per pass: one for each trail bit that is set.
int presents_per_pass(int trail) {
    return ((trail & TRAIL_NONE) ? 1 : 0) + ((trail & TRAIL_BOX) ? 1 : 0);
}

// The bytes each output may take, at most, for frames written frames.
std::vector<SpaceNeed> space_needs(const FrameWriter& writer, long long frames) {
    const FrameOptions& options = *writer.options;
    unsigned long long count = static_cast<unsigned long long>(frames);
    std::vector<SpaceNeed> needs;
    switch (writer.output) {
    case OUTPUT_RAW:
        needs.push_back({writer.stream_path, count * (options.depth == 24 ? FRAME_24_BYTES : FRAME_32_BYTES)});
        break;
    case OUTPUT_PNG:
        needs.push_back({options.png_dir, count * PNG_FRAME_BYTES});
        break;
    case OUTPUT_Y4M:
        needs.push_back({writer.stream_path,
                         y4m_header(SCREEN_WIDTH, SCREEN_HEIGHT).size() +
                             count * (std::strlen(Y4M_FRAME_LINE) + y4m_frame_bytes(SCREEN_WIDTH, SCREEN_HEIGHT))});
        break;
    case OUTPUT_ANIM:
        needs.push_back({writer.stream_path, count * PNG_FRAME_BYTES + SHEET_MARGIN_BYTES});
        break;
    }
    if (!options.sheet_file.empty()) {
        needs.push_back({options.sheet_file, count * SHEET_TILE_BYTES + SHEET_MARGIN_BYTES});
    }
    return needs;
}

struct NamedOutput {
    const char* flag;
    std::string path;
};

// The file outputs of the run, by their switches.
std::vector<NamedOutput> file_outputs(const FrameWriter& writer) {
    std::vector<NamedOutput> outputs;
    const char* flags[] = {"--raw", "--png", "--y4m", "--anim"};
    if (writer.output != OUTPUT_PNG) {
        outputs.push_back({flags[writer.output], writer.stream_path});
    }
    if (!writer.options->sheet_file.empty()) {
        outputs.push_back({"--sheet", writer.options->sheet_file});
    }
    return outputs;
}

// True when a frame the run writes, with frames shown in all, has this number.
bool writes_frame(const FrameOptions& options, long long shown, int number) {
    return number > 0 && number % options.every == 0 && number <= shown;
}

// Two outputs that are one file would overwrite each other, whatever the
// names they are given by. True when they are, the reason in error.
bool outputs_collide(const FrameWriter& writer, long long shown, std::string* error) {
    std::vector<NamedOutput> outputs = file_outputs(writer);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        OutputIdentity identity = output_identity(outputs[i].path);
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (same_output(identity, output_identity(outputs[j].path))) {
                *error =
                    std::string(outputs[i].flag) + " and " + outputs[j].flag + " name one file, " + outputs[j].path;
                return true;
            }
        }
        if (writer.output != OUTPUT_PNG) {
            continue;
        }
        std::string name = identity.name;
        int number = png_frame_number(name);
        if (identity.name.empty()) {
            // An existing file: whichever of the frames it is.
            number = 0;
            DIR* directory = opendir(writer.options->png_dir.c_str());
            while (dirent* entry = directory ? readdir(directory) : nullptr) {
                int candidate = png_frame_number(entry->d_name);
                if (candidate > 0 && output_is_in_directory(identity, writer.options->png_dir, entry->d_name)) {
                    number = candidate;
                    break;
                }
            }
            if (directory) {
                closedir(directory);
            }
        } else if (!output_is_in_directory(identity, writer.options->png_dir, name)) {
            number = 0;
        }
        if (writes_frame(*writer.options, shown, number)) {
            *error = std::string(outputs[i].flag) + " names " + png_frame_name(number) + " of --png " +
                     writer.options->png_dir + ", a frame this run writes there";
            return true;
        }
    }
    return false;
}

// Frames of an earlier run that this one would not replace would leave a mix
// of two runs in the directory. True when there are any, said in error.
bool holds_other_frames(const FrameOptions& options, long long shown, std::string* error) {
    DIR* directory = opendir(options.png_dir.c_str());
    if (directory == nullptr) {
        return false;
    }
    int count = 0, lowest = 0, highest = 0;
    while (dirent* entry = readdir(directory)) {
        int number = png_frame_number(entry->d_name);
        if (number > 0 && !writes_frame(options, shown, number)) {
            lowest = count == 0 ? number : std::min(lowest, number);
            highest = std::max(highest, number);
            ++count;
        }
    }
    closedir(directory);
    if (count == 0) {
        return false;
    }
    *error = options.png_dir + " holds " + std::to_string(count) + " frame" + (count == 1 ? "" : "s") +
             " that this run would not replace (" + png_frame_name(lowest) +
             (count > 1 ? " to " + png_frame_name(highest) : "") + "), which would leave a mix of two runs; remove " +
             (count == 1 ? "it" : "them") + " or use another directory";
    return true;
}

// Closes and removes what the run began, and the directory it made if that
// is empty.
void discard_outputs(FrameWriter* writer) {
    discard_file(&writer->stream);
    discard_file(&writer->sheet_file);
#ifdef ASHFLY_FRAMES_WEBP
    end_animation(&writer->animation);
#endif
    remove_made_directory();
}

// Checks before the run that every output can be written and that the disk
// can hold it, so a bad path or a full disk costs no rendering, and opens the
// files, so a reader waiting at a pipe gets them. 0 when all is ready, else
// the exit code, with the reason said.
int prepare_outputs(FrameWriter* writer, long long frames, long long shown) {
    const FrameOptions& options = *writer->options;
    std::string error;
    if (writer->output == OUTPUT_PNG && ensure_directory(options.png_dir, &error)) {
        return output_error(error);
    }
    if (outputs_collide(*writer, shown, &error)) {
        discard_outputs(writer);
        return usage_error(error);
    }
    bool failed = (writer->output == OUTPUT_PNG && holds_other_frames(options, shown, &error)) ||
                  lacks_room(space_needs(*writer, frames), &error);
    // A trial file in the PNG directory; a pipe standing there is left for
    // its reader.
    std::string probe_path = png_frame_path(options.png_dir, options.every);
    if (!failed && writer->output == OUTPUT_PNG && !writes_straight_through(probe_path)) {
        PendingFile probe;
        failed = begin_file(probe_path, &probe, &error);
        discard_file(&probe);
    }
    failed = failed || (!options.sheet_file.empty() && begin_file(options.sheet_file, &writer->sheet_file, &error));
    failed = failed || (writer->output != OUTPUT_PNG && begin_file(writer->stream_path, &writer->stream, &error));
    if (!failed && writer->output == OUTPUT_Y4M) {
        std::string header = y4m_header(SCREEN_WIDTH, SCREEN_HEIGHT);
        write_stream(writer, header.data(), header.size());
        failed = writer->failed;
        error = writer->error;
    }
#ifdef ASHFLY_FRAMES_WEBP
    if (!failed && writer->output == OUTPUT_ANIM) {
        failed = begin_animation(&writer->animation, SCREEN_WIDTH, SCREEN_HEIGHT, &error);
    }
#endif
    if (failed) {
        discard_outputs(writer);
        return output_error(error);
    }
    return 0;
}

// Writes what is held until the end (the animation, the sheet) and puts every
// file in place. True on failure, reason in error.
bool finish_outputs(FrameWriter* writer, std::string* error) {
#ifdef ASHFLY_FRAMES_WEBP
    if (writer->output == OUTPUT_ANIM) {
        int end = frame_milliseconds(*writer, writer->first_written + writer->written * writer->options->every);
        if (write_animation(&writer->animation, end, writer->stream.stream, &writer->stream_bytes, error)) {
            *error = "cannot write " + writer->stream_path + ": " + *error;
            return true;
        }
        end_animation(&writer->animation);
    }
#endif
    if (writer->output != OUTPUT_PNG && commit_file(&writer->stream, error)) {
        return true;
    }
    if (!writer->options->sheet_file.empty()) {
        if (write_png(writer->sheet_file.stream, render_sheet(writer->sheet))) {
            *error = "cannot write " + writer->options->sheet_file + ": the PNG could not be encoded or stored";
            return true;
        }
        if (commit_file(&writer->sheet_file, error)) {
            return true;
        }
    }
    return false;
}

// Signals whose default action also leaves a core file: after the clean-up
// they take their default course, so a fault still shows as one.
bool dumps_core(int signal_number) {
    for (int core : {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGXCPU, SIGSYS}) {
        if (signal_number == core) {
            return true;
        }
    }
    return false;
}

extern "C" void end_on_signal(int signal_number) {
    remove_pending_files();
    remove_made_directory();
    if (dumps_core(signal_number)) {
        std::signal(signal_number, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal_number);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(signal_number);
    }
    _exit(128 + signal_number);
}

// Ended from outside by any signal that would end it (a closed terminal's
// SIGHUP, a reader gone from its pipe, SIGTERM, a timer), the run takes its
// temporary files, the partial output and the directory it made, if still
// empty, with it; PNG files already finished are whole and stay. Past a
// file-size limit a write fails with EFBIG and is reported, instead of
// SIGXFSZ ending the tool with its files left.
void handle_signals() {
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action = {};
    action.sa_handler = end_on_signal;
    sigfillset(&action.sa_mask);
    std::vector<int> ending = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                               SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                               SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
#ifdef SIGSTKFLT
    ending.push_back(SIGSTKFLT);
#endif
    for (int realtime = SIGRTMIN; realtime <= SIGRTMAX; ++realtime) {
        ending.push_back(realtime);
    }
    for (int signal_number : ending) {
        struct sigaction previous = {};
        sigaction(signal_number, &action, &previous);
        // A signal ignored by whoever started the tool (SIGINT for a job in
        // the background, SIGHUP under nohup) stays ignored.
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
        return print_text(TOOL, FRAME_USAGE);
    }
    if (options.version) {
        return print_text(TOOL, "ashfly-frames " ASHFLY_VERSION_STRING "\n");
    }

    if (!gives_every_setting(options)) {
        read_settings();
    }
    apply_setting_overrides(options, &Settings);
    long long shown = static_cast<long long>(options.passes) * presents_per_pass(Settings.trail_mode);
    long long expected = shown / options.every;
    if (!options.sheet_file.empty() && expected > SHEET_MAX_FRAMES) {
        return usage_error("--sheet takes at most " + std::to_string(SHEET_MAX_FRAMES) +
                           " frames and this run writes " + std::to_string(expected) +
                           "; use --every or fewer --passes");
    }
    if (!options.anim_file.empty() && expected > ANIM_MAX_FRAMES) {
        return usage_error("--anim takes at most " + std::to_string(ANIM_MAX_FRAMES) + " frames and this run writes " +
                           std::to_string(expected) + "; use --every or fewer --passes");
    }

    if (presents_per_pass(Settings.trail_mode) == 0) {
        std::fprintf(stderr,
                     "ashfly-frames: trail byte %d has neither bit 0 (None) nor bit 1 (Box) set, so these "
                     "settings show no frames; nothing was written\n",
                     Settings.trail_mode);
        return 0;
    }
    if (!options.anim_file.empty() && expected == 0) {
        return usage_error("--anim needs at least one frame and this run writes none; use a smaller --every");
    }

    FrameWriter writer{};
    writer.options = &options;
    writer.output = !options.png_dir.empty()     ? OUTPUT_PNG
                    : !options.y4m_file.empty()  ? OUTPUT_Y4M
                    : !options.anim_file.empty() ? OUTPUT_ANIM
                                                 : OUTPUT_RAW;
    writer.stream_path = writer.output == OUTPUT_Y4M    ? options.y4m_file
                         : writer.output == OUTPUT_ANIM ? options.anim_file
                                                        : options.raw_file;
    writer.progress = !options.quiet && stderr_is_terminal();
    writer.started = seconds_now();
    int prepared = prepare_outputs(&writer, expected, shown);
    if (prepared != 0) {
        return prepared;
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
        discard_outputs(&writer);
        return output_error(writer.error);
    }
    if (counts.bits_per_pixel == 0 || run_result != 0) {
        discard_outputs(&writer);
        return output_error("the saver's display did not start, so no frame was made");
    }
    if (finish_outputs(&writer, &error)) {
        discard_outputs(&writer);
        return output_error(error);
    }
    if (!options.quiet) {
        show_summary(writer, counts.polls);
    }
    return 0;
}
