// The frames of a run on their way out; see frame_writer.h.
#include "frame_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/null_screen/null_screen.h"
#include "png_file.h"
#include "y4m_stream.h"

namespace {

// A run that takes longer than this on a terminal shows a progress line,
// redrawn at most this often.
const double PROGRESS_AFTER_SECONDS = 1.0;
const double PROGRESS_EVERY_SECONDS = 0.25;

void show_progress(FrameWriter* writer, double now) {
    // The carriage return redraws over the previous line, and the erase code clears what a longer
    // one left behind.
    std::fprintf(stderr, "\rashfly-frames: %d of %d passes done, %d frames written, %.1f s\033[K",
                 capture_counts().polls, writer->options->passes, writer->written, now - writer->started);
    std::fflush(stderr);
    // Besides spacing the redraws, a value above 0 tells clear_progress that there is a line to
    // erase.
    writer->progress_shown = now;
}

// Ends the run at the next poll, after a write failed.
void stop_run_soon() {
    // The limit is a total since the run began, not a number still to go, so it is the polls so
    // far plus one.
    capture_end_after_polls(capture_counts().polls + 1);
}

#ifdef ASHFLY_FRAMES_WEBP
// When the written frame with the given number among those shown begins, in
// milliseconds from the first written one: frames are shown 60 a second.
int frame_milliseconds(const FrameWriter& writer, int present) {
    // Adding 30, half the divisor, rounds to the nearest millisecond: 1, 2 and 3 frames on give
    // 17, 33 and 50. Counting from the first written frame each time keeps rounding errors from
    // adding up, and long long keeps the product from overflowing.
    return static_cast<int>((static_cast<long long>(present - writer.first_written) * 1000 + 30) / 60);
}
#endif

void write_frame(const unsigned char* frame, std::size_t size, int bits_per_pixel, void* user) {
    FrameWriter* writer = static_cast<FrameWriter*>(user);
    ++writer->presents;
    // Frames count from 1, so with every at 3 the frames 3, 6 and 9 are written, which matches
    // main's shown / every. After a failure frames are still counted but nothing more is written.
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
    // The helpers here return true on failure. One conversion into scratch serves the PNG, Y4M,
    // animation and sheet branches below; a raw run without a sheet skips it.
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
        // The marker line has to come before its frame's planes, and the planes are left out if it
        // could not be written.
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
        // The label is the frame's number among those shown, the same number that names its PNG
        // file.
        sheet_add_frame(&writer->sheet, writer->scratch, static_cast<unsigned>(writer->presents));
    }
    if (writer->failed) {
        stop_run_soon();
    }
}

}  // namespace

// Every frame shown counts, written or not, so a run that writes few still
// shows its progress.
void take_frame(const unsigned char* frame, std::size_t size, int bits_per_pixel, void* user) {
    FrameWriter* writer = static_cast<FrameWriter*>(user);
    write_frame(frame, size, bits_per_pixel, writer);
    if (writer->progress && !writer->failed) {
        double now = seconds_now();
        // progress_shown starts at 0, so only the first condition delays the first line; the
        // second spaces the later ones.
        if (now - writer->started >= PROGRESS_AFTER_SECONDS && now - writer->progress_shown >= PROGRESS_EVERY_SECONDS) {
            show_progress(writer, now);
        }
    }
}

double seconds_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string png_frame_name(int number) {
    char name[32];
    // Six digits is a minimum, not a limit: 1000000 gives frame-1000000.png. Even the longest int
    // fits the buffer.
    std::snprintf(name, sizeof name, "frame-%06d.png", number);
    return name;
}

std::string png_frame_path(const std::string& directory, int number) {
    // All slashes at the end are dropped, so "out//" gives out/frame-000001.png. For "/" nothing
    // is left, and the slash added below makes it the root again.
    std::string::size_type end = directory.find_last_not_of('/');
    std::string trimmed = end == std::string::npos ? "" : directory.substr(0, end + 1);
    return trimmed + "/" + png_frame_name(number);
}

int png_frame_number(const std::string& name) {
    // 16 is the shortest name png_frame_name makes: six for "frame-", six digits, four for ".png".
    if (name.size() < 16 || name.compare(0, 6, "frame-") != 0 || name.compare(name.size() - 4, 4, ".png") != 0) {
        return 0;
    }
    int number = 0;
    for (std::size_t i = 6; i < name.size() - 4; ++i) {
        // The bound is tested before the next digit is added, so the result is at most 1000000009
        // and fits an int.
        if (name[i] < '0' || name[i] > '9' || number > 100000000) {
            return 0;
        }
        number = number * 10 + (name[i] - '0');
    }
    // Making the name again rejects other spellings of a number: frame-0000012.png reads as 12,
    // whose name is frame-000012.png. Zero is no frame, as counting starts at 1.
    return number > 0 && png_frame_name(number) == name ? number : 0;
}

void write_stream(FrameWriter* writer, const void* bytes, std::size_t size) {
    // Cleared so that an older error is not blamed for this write; if it is still 0 after a short
    // write, the general reason is given.
    errno = 0;
    if (std::fwrite(bytes, 1, size, writer->stream.stream) != size) {
        writer->failed = true;
        writer->error = "cannot write " + writer->stream_path + ": " +
                        (errno != 0 ? std::strerror(errno) : "the disk refused the frame bytes");
    }
    writer->stream_bytes += size;
}

void clear_progress(const FrameWriter& writer) {
    if (writer.progress_shown > 0) {
        std::fputs("\r\033[K", stderr);
    }
}

void show_summary(const FrameWriter& writer, int passes) {
    const FrameOptions& options = *writer.options;
    std::string where;
    if (writer.output != OUTPUT_PNG) {
        where = writer.stream_path + " (" + std::to_string(writer.stream_bytes) + " bytes)";
    } else if (writer.written == 0) {
        where = options.png_dir;
    } else {
        // Written frames are evenly spaced, so the last follows from the first: with every at 3
        // and four written, 3 + 3 * 3 = 12.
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

bool finish_outputs(FrameWriter* writer, std::string* error) {
#ifdef ASHFLY_FRAMES_WEBP
    if (writer->output == OUTPUT_ANIM) {
        // The end is when the next written frame would have begun, which gives the last one a full
        // duration. With every at 2 and five written, the last is frame 10, from 133 ms, and the
        // end counts as frame 12, at 167 ms.
        int end = frame_milliseconds(*writer, writer->first_written + writer->written * writer->options->every);
        if (write_animation(&writer->animation, end, writer->stream.stream, &writer->stream_bytes, error)) {
            *error = "cannot write " + writer->stream_path + ": " + *error;
            return true;
        }
        // If a later step fails, discard_outputs calls this again, so it must bear a second call.
        end_animation(&writer->animation);
    }
#endif
    // The stream is put in place before the sheet is rendered, so when the sheet fails
    // discard_outputs gets a stream already committed.
    if (writer->output != OUTPUT_PNG && commit_file(&writer->stream, error)) {
        return true;
    }
    if (!writer->options->sheet_file.empty()) {
        std::string reason;
        if (write_png(writer->sheet_file.stream, render_sheet(writer->sheet), &reason)) {
            *error = "cannot write " + writer->options->sheet_file + ": " + reason;
            return true;
        }
        if (commit_file(&writer->sheet_file, error)) {
            return true;
        }
    }
    return false;
}

// Also called when prepare_outputs stops early, so each step must accept a member that was never
// begun and is still zeroed.
void discard_outputs(FrameWriter* writer) {
    discard_file(&writer->stream);
    discard_file(&writer->sheet_file);
#ifdef ASHFLY_FRAMES_WEBP
    end_animation(&writer->animation);
#endif
    // Last, because the directory goes only if it is empty, and the files discarded above may lie
    // in it.
    remove_made_directory();
}
