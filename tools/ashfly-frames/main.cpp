// ashfly-frames: renders exactly the frames the saver would show, by running
// the saver's own start_saver, run_pass and end_saver over the capturing
// screen, and writes them as raw frame bytes or PNG files, with a contact
// sheet if asked.
#include <cstdio>
#include <string>

#include "app/saver_run.h"
#include "display/saver_input.h"
#include "contact_sheet.h"
#include "frame_options.h"
#include "output_files.h"
#include "platform/capture/capture.h"
#include "png_file.h"
#include "rgb_image.h"
#include "settings/settings.h"

namespace {

const int EXIT_USAGE = 2;
const int EXIT_OUTPUT = 1;
const int PROGRESS_EVERY = 16;  // presents between progress lines

struct FrameWriter {
    const FrameOptions* options;
    bool progress;
    PendingFile raw;
    ContactSheet sheet;
    RgbImage scratch;
    int presents;
    int written;
    bool failed;
    std::string error;
};

std::string png_frame_path(const std::string& directory, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", number);
    return directory + name;
}

void show_progress(const FrameWriter& writer, bool last) {
    int passes = capture_counts().polls + (last ? 0 : 1);
    std::fprintf(stderr, "\rashfly-frames: pass %d of %d, %d frames written%s", passes, writer.options->passes,
                 writer.written, last ? "\n" : "");
    std::fflush(stderr);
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
    const FrameOptions& options = *writer->options;
    if (!options.raw_file.empty() && std::fwrite(frame, 1, size, writer->raw.stream) != size) {
        writer->failed = true;
        writer->error = "cannot write " + options.raw_file + ": the disk refused the frame bytes";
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
            write_png_file(png_frame_path(options.png_dir, writer->written), writer->scratch, &writer->error);
    }
    if (!writer->failed && !options.sheet_file.empty()) {
        sheet_add_frame(&writer->sheet, writer->scratch, static_cast<unsigned>(writer->presents));
    }
    if (writer->failed) {
        stop_run_soon();
    } else if (writer->progress && writer->presents % PROGRESS_EVERY == 0) {
        show_progress(*writer, false);
    }
}

int usage_error(const std::string& reason) {
    std::fprintf(stderr, "ashfly-frames: %s\n%s", reason.c_str(), FRAME_USAGE);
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

// Checks before the run that every output can be written, so a bad path costs
// no rendering. True on failure, reason in error.
bool prepare_outputs(FrameWriter* writer, std::string* error) {
    const FrameOptions& options = *writer->options;
    if (!options.png_dir.empty()) {
        PendingFile probe;
        if (ensure_directory(options.png_dir, error) || begin_file(png_frame_path(options.png_dir, 1), &probe, error)) {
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

}  // namespace

int main(int argc, char** argv) {
    FrameOptions options;
    std::string error;
    if (parse_frame_options(argc, argv, &options, &error)) {
        return usage_error(error);
    }
    if (options.help) {
        std::fputs(FRAME_USAGE, stdout);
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

    FrameWriter writer{};
    writer.options = &options;
    writer.progress = stderr_is_terminal();
    if (prepare_outputs(&writer, &error)) {
        return output_error(error);
    }

    capture_reset();
    if (options.depth == 24) {
        capture_set_32_bits(CAPTURE_32_BITS_REFUSED);
    } else if (options.depth == 32) {
        capture_set_32_bits(CAPTURE_32_BITS_OFFERED);
    }
    capture_set_frame_sink(write_frame, &writer);
    capture_end_after_polls(options.passes);
    start_saver(nullptr);
    while (QuitRequest == 0) {
        run_pass();
    }
    int run_result = end_saver();
    CaptureCounts counts = capture_counts();
    capture_set_frame_sink(nullptr, nullptr);

    if (writer.progress) {
        show_progress(writer, true);
    }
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
    return 0;
}
