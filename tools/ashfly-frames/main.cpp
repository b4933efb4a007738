// ashfly-frames: renders exactly the frames the saver would show, by running
// the saver's own start_saver, run_pass and end_saver over the capturing
// screen, and writes them as raw frame bytes, PNG files, a YUV4MPEG2 stream
// or an animated WebP picture, with a contact sheet if asked.
#include <cstdio>
#include <string>

#include "app/saver_run.h"
#include "ashfly_version.h"
#include "display/saver_input.h"
#include "end_signals.h"
#include "frame_options.h"
#include "frame_writer.h"
#include "output_checks.h"
#include "platform/null_screen/null_screen.h"
#include "platform/process/standard_descriptors.h"
#include "settings/settings.h"
#include "tool_answers.h"

namespace {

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

// Where the frames go, by the switches given: one of --png, --y4m, --anim
// and --raw.
void choose_output(const FrameOptions& options, FrameWriter* writer) {
    writer->options = &options;
    writer->output = !options.png_dir.empty()     ? OUTPUT_PNG
                     : !options.y4m_file.empty()  ? OUTPUT_Y4M
                     : !options.anim_file.empty() ? OUTPUT_ANIM
                                                  : OUTPUT_RAW;
    writer->stream_path = writer->output == OUTPUT_Y4M    ? options.y4m_file
                          : writer->output == OUTPUT_ANIM ? options.anim_file
                                                          : options.raw_file;
    writer->progress = !options.quiet && stderr_is_terminal();
    writer->started = seconds_now();
}

// A sheet or an animation holds only so many frames. Empty when the run's
// fit, else what is wrong.
std::string too_many_frames(const FrameOptions& options, long long expected) {
    if (!options.sheet_file.empty() && expected > SHEET_MAX_FRAMES) {
        return "--sheet takes at most " + std::to_string(SHEET_MAX_FRAMES) + " frames and this run writes " +
               std::to_string(expected) + "; use --every or fewer --passes";
    }
    if (!options.anim_file.empty() && expected > ANIM_MAX_FRAMES) {
        return "--anim takes at most " + std::to_string(ANIM_MAX_FRAMES) + " frames and this run writes " +
               std::to_string(expected) + "; use --every or fewer --passes";
    }
    return "";
}

// The saver's own run over the capturing screen, every frame shown into the
// writer; the exit code, with the reason said, and the outputs in place.
int render_frames(const FrameOptions& options, FrameWriter* writer) {
    capture_reset();
    if (options.depth == 24) {
        capture_set_32_bits(CAPTURE_32_BITS_REFUSED);
    } else if (options.depth == 32) {
        capture_set_32_bits(CAPTURE_32_BITS_OFFERED);
    }
    capture_set_frame_sink(take_frame, writer);
    capture_end_after_polls(options.passes);
    start_saver(nullptr);
    while (QuitRequest == 0) {
        run_pass();
    }
    int run_result = end_saver();
    CaptureCounts counts = capture_counts();
    capture_set_frame_sink(nullptr, nullptr);

    clear_progress(*writer);
    std::string error;
    if (writer->failed) {
        error = writer->error;
    } else if (counts.bits_per_pixel == 0 || run_result != 0) {
        error = "the saver's display did not start, so no frame was made";
    } else if (!finish_outputs(writer, &error)) {
        if (!options.quiet) {
            show_summary(*writer, counts.polls);
        }
        return 0;
    }
    discard_outputs(writer);
    return output_error(error);
}

}  // namespace

int main(int argc, char** argv) {
    if (open_standard_descriptors(TOOL)) {
        return EXIT_FAILURE_SAID;
    }
    handle_end_signals();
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
    std::string misuse = too_many_frames(options, expected);
    if (!misuse.empty()) {
        return usage_error(misuse);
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
    choose_output(options, &writer);
    switch (prepare_outputs(&writer, expected, shown, &error)) {
    case OUTPUTS_READY:
        return render_frames(options, &writer);
    case OUTPUTS_MISUSED:
        return usage_error(error);
    case OUTPUTS_UNWRITABLE:
        break;
    }
    return output_error(error);
}
