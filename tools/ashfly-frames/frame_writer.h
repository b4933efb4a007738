// The frames of a run on their way out: the one output they go to (raw
// frame bytes, PNG files, a YUV4MPEG2 stream or an animated WebP picture)
// and the contact sheet, fed by the capturing screen's frame sink; the
// progress line and the summary; the outputs put in place, or discarded, at
// the end. The checks before the run are output_checks.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "frame_options.h"
#include "output_files.h"
#include "rgb_image.h"
#ifdef ASHFLY_FRAMES_WEBP
#include "webp_animation.h"
#endif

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

// Seconds on the monotonic clock.
double seconds_now();

// frame-NNNNNN.png, by the frame's number among the frames shown, as the
// contact sheet labels it.
std::string png_frame_name(int number);
// The frame's file in the directory; a directory given with a slash at its
// end gets no second one.
std::string png_frame_path(const std::string& directory, int number);
// The number of a frame file's name, or 0 for any other name.
int png_frame_number(const std::string& name);

// Bytes onto the raw, y4m or animation stream; a failure is kept in the
// writer (failed, error).
void write_stream(FrameWriter* writer, const void* bytes, std::size_t size);

// The capturing screen's sink: every frame shown, written or not (every
// --every'th is), and the progress line on a terminal. A failed write ends
// the run at the next poll.
void take_frame(const unsigned char* frame, std::size_t size, int bits_per_pixel, void* user);

// The progress line makes way for the summary.
void clear_progress(const FrameWriter& writer);

// What the run wrote and where, in one line.
void show_summary(const FrameWriter& writer, int passes);

// Writes what is held until the end (the animation, the sheet) and puts every
// file in place. True on failure, reason in error.
bool finish_outputs(FrameWriter* writer, std::string* error);

// Closes and removes what the run began, and the directory it made if that
// is empty.
void discard_outputs(FrameWriter* writer);
