// The checks before a run; see output_checks.h.
#include "output_checks.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/frame_geometry.h"
#include "y4m_stream.h"

namespace {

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
                         y4m_header(SCREEN_WIDTH, SCREEN_HEIGHT, options.every).size() +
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

}  // namespace

OutputsReady prepare_outputs(FrameWriter* writer, long long frames, long long shown, std::string* error) {
    const FrameOptions& options = *writer->options;
    if (writer->output == OUTPUT_PNG && ensure_directory(options.png_dir, error)) {
        return OUTPUTS_UNWRITABLE;
    }
    if (outputs_collide(*writer, shown, error)) {
        discard_outputs(writer);
        return OUTPUTS_MISUSED;
    }
    bool failed = (writer->output == OUTPUT_PNG && holds_other_frames(options, shown, error)) ||
                  lacks_room(space_needs(*writer, frames), error);
    // A trial file in the PNG directory; a pipe standing there is left for
    // its reader.
    std::string probe_path = png_frame_path(options.png_dir, options.every);
    if (!failed && writer->output == OUTPUT_PNG && !writes_straight_through(probe_path)) {
        PendingFile probe;
        failed = begin_file(probe_path, &probe, error);
        discard_file(&probe);
    }
    failed = failed || (!options.sheet_file.empty() && begin_file(options.sheet_file, &writer->sheet_file, error));
    failed = failed || (writer->output != OUTPUT_PNG && begin_file(writer->stream_path, &writer->stream, error));
    if (!failed && writer->output == OUTPUT_Y4M) {
        std::string header = y4m_header(SCREEN_WIDTH, SCREEN_HEIGHT, options.every);
        write_stream(writer, header.data(), header.size());
        failed = writer->failed;
        *error = writer->error;
    }
#ifdef ASHFLY_FRAMES_WEBP
    if (!failed && writer->output == OUTPUT_ANIM) {
        failed = begin_animation(&writer->animation, SCREEN_WIDTH, SCREEN_HEIGHT, error);
    }
#endif
    if (failed) {
        discard_outputs(writer);
        return OUTPUTS_UNWRITABLE;
    }
    return OUTPUTS_READY;
}
