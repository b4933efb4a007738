/*
 * Turns the command line into a FrameOptions, and later lays the settings given there over a
 * SettingsRecord. parse_frame_options reads the words one by one, stops at the first fault with a
 * message in *error, and then checks that the switches fit together. Functions that can fail
 * return true for failure. Settings not given keep a mark, -1 or a false flag, which
 * gives_every_setting and apply_setting_overrides read afterwards, so the parser has to run before
 * them. Whether ASHFLY_FRAMES_WEBP is defined decides if --anim is described and accepted.
 */
#include "frame_options.h"

#include <cstring>
#include <string>
#include <utility>

#include "tool_answers.h"

// The ranges are typed out in this text, so a change to MAX_PASSES or to a limit in
// parse_frame_options needs the same change here.
const char FRAME_USAGE[] =
    "usage: ashfly-frames --passes N [--every K] [--trail T] [--count C]\n"
    "                     [--colour1 R,G,B] [--colour2 R,G,B] [--depth 32|24]\n"
    "                     (--png DIR | --raw FILE | --y4m FILE"
#ifdef ASHFLY_FRAMES_WEBP
    " | --anim FILE.webp"
#endif
    ")\n"
    "                     [--sheet FILE] [--quiet]\n"
    "       ashfly-frames --help | --version\n"
    "Renders the frames the saver would show in its first N passes.\n"
    "  --passes N       passes of the frame loop, 1 to 1000000\n"
    "  --every K        write every K-th frame shown, 1 to 1000000 (default 1)\n"
    "  --trail T        trail_mode byte, 0-255 (bit 0 None, bit 1 Box)\n"
    "  --count C        system_count byte, 0-255 (bit 0 one system, bit 1 two)\n"
    "  --colour1 R,G,B  colour of system 1, each 0-255\n"
    "  --colour2 R,G,B  colour of system 2\n"
    "  --depth 32|24    24: the display refuses 32 bits per pixel, as some do\n"
    "  --png DIR        DIR/frame-NNNNNN.png, RGB, NNNNNN the frame's number\n"
    "                   among the frames shown (as the sheet labels it)\n"
    "  --raw FILE       the written frames' bytes back to back, as presented\n"
    "  --y4m FILE       a YUV4MPEG2 video stream, 4:4:4, 60 frames a second (or\n"
    "                   60 / K with --every K; - for standard output:\n"
    "                   --y4m - | ffplay -)\n"
#ifdef ASHFLY_FRAMES_WEBP
    "  --anim FILE      a lossless animated WebP picture, looping, 60 frames a\n"
    "                   second (or 60 / K with --every K), at most 3600 frames\n"
#endif
    "  --sheet FILE     a PNG contact sheet of the written frames (at most 100),\n"
    "                   each labelled with its number among the frames shown\n"
    "  --quiet          no progress line and no summary on stderr\n"
    "Each switch also takes its value as --switch=value. Settings not given\n"
    "come from the settings file, as in the saver. An output name of -, or a\n"
    "device or a pipe, is written straight through.\n";

// Makes the build's choice available as a plain value, so the parser can test it in an ordinary
// condition. Where it is false, --anim ends up as an unknown argument.
bool offers_animation() {
#ifdef ASHFLY_FRAMES_WEBP
    return true;
#else
    return false;
#endif
}

namespace {

const int MAX_PASSES = 1000000;

// The frame outputs given, as "--png and --anim" or "--png, --raw and --y4m".
std::string given_outputs(const FrameOptions& options) {
    std::string given;
    // Each bool adds 0 or 1, so left starts as the number of outputs given.
    int left =
        !options.png_dir.empty() + !options.raw_file.empty() + !options.y4m_file.empty() + !options.anim_file.empty();
    const std::pair<const char*, bool> outputs[] = {{"--png", !options.png_dir.empty()},
                                                    {"--raw", !options.raw_file.empty()},
                                                    {"--y4m", !options.y4m_file.empty()},
                                                    {"--anim", !options.anim_file.empty()}};
    for (const auto& output : outputs) {
        if (output.second) {
            // Lowered before the separator is chosen, so it tells how many names are still to
            // come. With three outputs it runs 2, 1, 0, which gives ", ", then " and ", then
            // nothing.
            --left;
            given += std::string(output.first) + (left > 1 ? ", " : left == 1 ? " and " : "");
        }
    }
    return given;
}

// Splits text at its commas and returns true if it isn't three numbers from 0 to 255. *colour is
// written only once all three have passed, so a bad value leaves it as it was. text must not be
// null.
bool parse_colour(const char* text, Rgb* colour) {
    std::string parts[3];
    int part = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == ',') {
            // A third comma has to stop the loop here, since parts has no fourth entry to write
            // to.
            if (++part > 2) {
                return true;
            }
        } else {
            parts[part] += *c;
        }
    }
    int channels[3];
    // part counts the commas: "1,2" stops at 1 and is refused.
    if (part != 2) {
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        if (parse_whole_number(parts[i].c_str(), 0, 255, &channels[i])) {
            return true;
        }
    }
    *colour = Rgb{static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
                  static_cast<std::uint8_t>(channels[2])};
    return false;
}

}  // namespace

// Returns true with a message in *error when the line can't be used. False means either a complete
// set of options or a request for help or version, so the caller has to look at those two flags
// before relying on the rest.
bool parse_frame_options(int argc, const char* const* argv, FrameOptions* options, std::string* error) {
    *options = FrameOptions{};
    // 0 passes and -1 for trail and count lie outside what the switches accept, so they can mean
    // "not given". The checks for a repeated or missing switch rest on that.
    options->passes = 0;
    options->every = 1;
    options->trail = -1;
    options->count = -1;
    // every starts at 1, which is also a value the user may give, so a repeat can't be told from
    // the number and needs its own flag.
    bool seen_every = false;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        // Returns at once, so --help works without --passes or an output. A fault in an earlier
        // word has already been reported by then.
        if (flag == "--help" || flag == "-h") {
            options->help = true;
            return false;
        }
        if (flag == "--version") {
            options->version = true;
            return false;
        }
        if (flag == "--quiet") {
            options->quiet = true;
            continue;
        }
        // --name=value, or --name value.
        SwitchWord word = read_switch_word(argv[i]);
        flag = word.name;
        // i is passed by address so that a value standing in the next word can be stepped over.
        // value is null when there is none.
        const char* value = switch_value(word, argc, argv, &i);
        bool bad = false;
        bool twice = false;
        std::string takes;  // what the switch takes, for the error
        if (flag == "--passes") {
            // Has to be read before the value is parsed, because parsing stores into the same
            // field.
            twice = options->passes != 0;
            takes = "a whole number from 1 to " + std::to_string(MAX_PASSES);
            bad = parse_whole_number(value, 1, MAX_PASSES, &options->passes);
        } else if (flag == "--every") {
            twice = seen_every;
            seen_every = true;
            takes = "a whole number from 1 to " + std::to_string(MAX_PASSES);
            bad = parse_whole_number(value, 1, MAX_PASSES, &options->every);
        } else if (flag == "--trail") {
            twice = options->trail >= 0;
            takes = "a whole number from 0 to 255";
            bad = parse_whole_number(value, 0, 255, &options->trail);
        } else if (flag == "--count") {
            twice = options->count >= 0;
            takes = "a whole number from 0 to 255";
            bad = parse_whole_number(value, 0, 255, &options->count);
        } else if (flag == "--colour1") {
            twice = options->has_colour1;
            options->has_colour1 = true;
            takes = "R,G,B with each from 0 to 255";
            // The null test must come first, as parse_colour reads through the pointer straight
            // away.
            bad = value == nullptr || parse_colour(value, &options->colour1);
        } else if (flag == "--colour2") {
            twice = options->has_colour2;
            options->has_colour2 = true;
            takes = "R,G,B with each from 0 to 255";
            bad = value == nullptr || parse_colour(value, &options->colour2);
        } else if (flag == "--depth") {
            twice = options->depth != 0;
            takes = "32 or 24";
            bad = value == nullptr || (std::strcmp(value, "32") != 0 && std::strcmp(value, "24") != 0);
            if (!bad) {
                // Only "32" and "24" get this far, so the first character is enough to tell them
                // apart.
                options->depth = value[0] == '3' ? 32 : 24;
            }
        } else if (flag == "--png" || flag == "--raw" || flag == "--sheet" || flag == "--y4m" ||
                   (flag == "--anim" && offers_animation())) {
            // sheet_file is what remains when no other name matches. A new output switch added to
            // the condition above needs its own arm here, or its value would land in sheet_file.
            std::string& target = flag == "--png"    ? options->png_dir
                                  : flag == "--raw"  ? options->raw_file
                                  : flag == "--y4m"  ? options->y4m_file
                                  : flag == "--anim" ? options->anim_file
                                                     : options->sheet_file;
            twice = !target.empty();
            takes = flag == "--png" ? "a directory" : "a file name";
            // An empty name is refused because an empty string in these fields means "not given".
            bad = value == nullptr || *value == '\0';
            if (!bad) {
                target = value;
            }
        } else {
            *error = "unknown argument '" + flag + "'";
            return true;
        }
        // Tested before bad, so "--passes 5 --passes x" is reported as given twice.
        if (twice) {
            *error = flag + " is given twice";
            return true;
        }
        if (bad) {
            *error = flag + " takes " + takes + (value ? ", not '" + std::string(value) + "'" : "");
            return true;
        }
    }
    if (options->passes == 0) {
        *error = "--passes is required";
        return true;
    }
    int frame_outputs = !options->png_dir.empty() + !options->raw_file.empty() + !options->y4m_file.empty() +
                        !options->anim_file.empty();
    if (frame_outputs != 1) {
        std::string outputs = offers_animation() ? "--png DIR, --raw FILE, --y4m FILE and --anim FILE"
                                                 : "--png DIR, --raw FILE and --y4m FILE";
        *error = "give one of " + outputs;
        if (frame_outputs == 0 && !options->sheet_file.empty()) {
            *error += "; for the contact sheet alone, --raw /dev/null";
        }
        // The right-hand side is built from the old message before it is replaced: "--png and
        // --raw cannot go together: give one of ...".
        if (frame_outputs > 1) {
            *error = given_outputs(*options) + " cannot go together: " + *error;
        }
        return true;
    }
    return false;
}

// True when apply_setting_overrides would replace all four of the fields it can write, leaving
// none of them to come from elsewhere.
bool gives_every_setting(const FrameOptions& options) {
    return options.trail >= 0 && options.count >= 0 && options.has_colour1 && options.has_colour2;
}

// Fields whose switch was not given keep the value already in settings. The test is >= 0 because 0
// is a valid byte to ask for, and the casts lose nothing since the parser admits only 0 to 255.
void apply_setting_overrides(const FrameOptions& options, SettingsRecord* settings) {
    if (options.trail >= 0) {
        settings->trail_mode = static_cast<std::uint8_t>(options.trail);
    }
    if (options.count >= 0) {
        settings->system_count = static_cast<std::uint8_t>(options.count);
    }
    if (options.has_colour1) {
        settings->colour1 = options.colour1;
    }
    if (options.has_colour2) {
        settings->colour2 = options.colour2;
    }
}
