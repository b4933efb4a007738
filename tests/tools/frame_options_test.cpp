// The frame tool's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_options.h"

namespace {

// Checks how the frame tool's command line becomes options, how those options are laid over a
// settings record, and what is said when a command line is refused. The parse helper adds the
// program name and passes on the parser's result, which is true for a refusal with the reason in
// the error string. Options that were not given keep values outside their valid range, or a
// separate flag for the colours, so apply_setting_overrides can tell them from a real 0. Several
// tests parse again into the same options, which relies on each parse starting from the defaults.
bool parse(std::vector<const char*> arguments, FrameOptions* options, std::string* error) {
    arguments.insert(arguments.begin(), "ashfly-frames");
    return parse_frame_options(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

TEST(FrameOptions, ReadsEveryFlag) {
    FrameOptions options;
    std::string error;
    ASSERT_FALSE(parse({"--passes", "40", "--every", "5", "--trail", "255", "--count", "0", "--colour1", "255,0,7",
                        "--colour2", "0,128,255", "--depth", "24", "--raw", "out.raw", "--sheet", "s.png"},
                       &options, &error))
        << error;
    EXPECT_EQ(options.passes, 40);
    EXPECT_EQ(options.every, 5);
    EXPECT_EQ(options.trail, 255);
    EXPECT_EQ(options.count, 0);
    // A colour needs its own flag for "given", since 0,0,0 is a valid colour and leaves no value
    // spare to mean "not given".
    ASSERT_TRUE(options.has_colour1);
    EXPECT_EQ(options.colour1.red, 255);
    EXPECT_EQ(options.colour1.green, 0);
    EXPECT_EQ(options.colour1.blue, 7);
    ASSERT_TRUE(options.has_colour2);
    EXPECT_EQ(options.colour2.red, 0);
    EXPECT_EQ(options.colour2.green, 128);
    EXPECT_EQ(options.colour2.blue, 255);
    EXPECT_EQ(options.depth, 24);
    EXPECT_EQ(options.raw_file, "out.raw");
    EXPECT_EQ(options.sheet_file, "s.png");
    EXPECT_TRUE(options.png_dir.empty());
    EXPECT_TRUE(gives_every_setting(options));

    // The record starts with values unlike those on the command line, so each override shows. Its
    // fields are the pixel format, the trail mode, the system count and the two colours.
    SettingsRecord settings = {PIXEL_24, 1, 2, {1, 2, 3}, {4, 5, 6}};
    apply_setting_overrides(options, &settings);
    EXPECT_EQ(settings.pixel_format, PIXEL_24) << "never an override";
    EXPECT_EQ(settings.trail_mode, 255);
    EXPECT_EQ(settings.system_count, 0);
    EXPECT_EQ(settings.colour1.blue, 7);
    EXPECT_EQ(settings.colour2.green, 128);
}

// Each setting not given stays as the settings file left it.
TEST(FrameOptions, OverridesOnlyWhatIsGiven) {
    FrameOptions options;
    std::string error;
    ASSERT_FALSE(parse({"--png", "dir", "--passes", "1", "--count", "1", "--colour2", "9,8,7"}, &options, &error))
        << error;
    // Trail, first colour and depth are missing here, so the settings file is still needed.
    EXPECT_FALSE(gives_every_setting(options));
    // Trail and count both start at 2, so the count turning into 1 while the trail stays shows
    // that the two are handled separately.
    SettingsRecord settings = {PIXEL_32, 2, 2, {1, 2, 3}, {4, 5, 6}};
    apply_setting_overrides(options, &settings);
    EXPECT_EQ(settings.trail_mode, 2);
    EXPECT_EQ(settings.system_count, 1);
    EXPECT_EQ(settings.colour1.red, 1);
    EXPECT_EQ(settings.colour2.red, 9);
    EXPECT_EQ(settings.colour2.blue, 7);
}

TEST(FrameOptions, LeavesTheSettingsFileInChargeWithoutOverrides) {
    FrameOptions options;
    std::string error;
    ASSERT_FALSE(parse({"--png", "dir", "--passes", "1"}, &options, &error)) << error;
    EXPECT_EQ(options.every, 1);
    // Trail and count accept 0 to 255, so -1 cannot be mistaken for a choice. Depth can use 0 for
    // the same purpose because it takes only 24 or 32.
    EXPECT_EQ(options.trail, -1);
    EXPECT_EQ(options.count, -1);
    EXPECT_EQ(options.depth, 0);
    EXPECT_FALSE(gives_every_setting(options));
    SettingsRecord settings = {PIXEL_32, 2, 3, {1, 2, 3}, {4, 5, 6}};
    apply_setting_overrides(options, &settings);
    EXPECT_EQ(settings.trail_mode, 2);
    EXPECT_EQ(settings.system_count, 3);
    EXPECT_EQ(settings.colour1.red, 1);
    EXPECT_EQ(settings.colour2.blue, 6);

    // Trail 0 and count 0 are real choices, not "not given".
    ASSERT_FALSE(parse({"--png", "dir", "--passes", "1", "--trail", "0", "--count", "0"}, &options, &error));
    // The record still holds trail 2 and count 3 from the check above, so both zeros must really
    // be written over it.
    apply_setting_overrides(options, &settings);
    EXPECT_EQ(settings.trail_mode, 0);
    EXPECT_EQ(settings.system_count, 0);
}

TEST(FrameOptions, TakesValuesJoinedByAnEqualsSign) {
    FrameOptions options;
    std::string error;
    // One switch keeps its value as a separate word among the joined ones, so both forms have to
    // work on the same command line.
    ASSERT_FALSE(parse({"--passes=40", "--every=5", "--trail=0", "--count", "1", "--colour1=255,0,7", "--depth=24",
                        "--png=frames", "--sheet=s.png", "--quiet"},
                       &options, &error))
        << error;
    EXPECT_EQ(options.passes, 40);
    EXPECT_EQ(options.every, 5);
    EXPECT_EQ(options.trail, 0);
    EXPECT_EQ(options.count, 1);
    EXPECT_EQ(options.colour1.blue, 7);
    EXPECT_EQ(options.depth, 24);
    EXPECT_EQ(options.png_dir, "frames");
    EXPECT_EQ(options.sheet_file, "s.png");
    EXPECT_TRUE(options.quiet);
    // Only the first '=' splits; the rest belongs to the value.
    ASSERT_FALSE(parse({"--passes=1", "--raw=a=b"}, &options, &error)) << error;
    EXPECT_EQ(options.raw_file, "a=b");
    // The parse before this one set quiet. It is false again because parsing resets the options
    // and does not add to what they held.
    EXPECT_FALSE(options.quiet);

    // Asking for the version is accepted without passes or an output, both of which are otherwise
    // required.
    ASSERT_FALSE(parse({"--version"}, &options, &error));
    EXPECT_TRUE(options.version);
}

// Each error names the switch, what it takes and what it was given.
TEST(FrameOptions, ErrorsSayWhatASwitchTakes) {
    struct Case {
        std::vector<const char*> arguments;
        const char* error;
    };
    // A value that is missing ends the message after what the switch takes, while an empty one is
    // quoted as ''. The row with --passes as the last word needs that order: followed by another
    // switch, it would have a word to read as its value.
    const Case cases[] = {
        {{"--passes", "0", "--raw", "f"}, "--passes takes a whole number from 1 to 1000000, not '0'"},
        {{"--passes=1000001", "--raw", "f"}, "--passes takes a whole number from 1 to 1000000, not '1000001'"},
        {{"--raw", "f", "--passes"}, "--passes takes a whole number from 1 to 1000000"},
        {{"--passes", "3", "--raw", "f", "--every", "x"}, "--every takes a whole number from 1 to 1000000, not 'x'"},
        {{"--passes", "3", "--raw", "f", "--trail", "256"}, "--trail takes a whole number from 0 to 255, not '256'"},
        {{"--passes", "3", "--raw", "f", "--count=-1"}, "--count takes a whole number from 0 to 255, not '-1'"},
        {{"--passes", "3", "--raw", "f", "--colour1", "red"},
         "--colour1 takes R,G,B with each from 0 to 255, not 'red'"},
        {{"--passes", "3", "--raw", "f", "--colour2=1,2,300"},
         "--colour2 takes R,G,B with each from 0 to 255, not '1,2,300'"},
        {{"--passes", "3", "--raw", "f", "--depth", "16"}, "--depth takes 32 or 24, not '16'"},
        {{"--passes", "3", "--raw="}, "--raw takes a file name, not ''"},
        {{"--passes", "3", "--png"}, "--png takes a directory"},
        {{"--passes", "3", "--y4m="}, "--y4m takes a file name, not ''"},
    };
    for (const Case& c : cases) {
        FrameOptions options;
        std::string error;
        EXPECT_TRUE(parse(c.arguments, &options, &error)) << c.error;
        // The whole message is compared, so a change of wording in the parser has to be made in
        // the table too.
        EXPECT_EQ(error, c.error);
    }
}

// Exactly one output for the frames: more are named as what cannot go
// together; a sheet alone is pointed to the one that writes nothing.
TEST(FrameOptions, TakesOneFrameOutput) {
    // The list of outputs depends on whether the build offers animation, so the expected texts are
    // put together at run time and the test holds for both kinds of build.
    std::string outputs = offers_animation() ? "--png DIR, --raw FILE, --y4m FILE and --anim FILE"
                                             : "--png DIR, --raw FILE and --y4m FILE";
    struct Case {
        std::vector<const char*> arguments;
        std::string error;  // empty: accepted
    };
    // Conflicting switches are named in a fixed order, not as typed: --y4m before --raw still
    // gives "--raw and --y4m". A sheet does not count as a frame output, so it may join one but
    // cannot replace it. Where animation is not offered, --anim is refused as unknown before any
    // conflict is looked at.
    const std::vector<Case> cases = {
        {{"--passes", "3", "--y4m", "-"}, ""},
        {{"--passes", "3", "--y4m", "-", "--sheet", "s.png"}, ""},
        {{"--passes", "3", "--y4m", "a", "--raw", "b"}, "--raw and --y4m cannot go together: give one of " + outputs},
        {{"--passes", "3", "--y4m", "a", "--raw", "b", "--png", "c"},
         "--png, --raw and --y4m cannot go together: give one of " + outputs},
        {{"--passes", "3", "--y4m", "a", "--y4m", "b"}, "--y4m is given twice"},
        {{"--passes", "3", "--sheet", "s.png"},
         "give one of " + outputs + "; for the contact sheet alone, --raw /dev/null"},
        {{"--passes", "3", "--anim", "a.webp"}, offers_animation() ? "" : "unknown argument '--anim'"},
        {{"--passes", "3", "--anim", "a.webp", "--png", "d"},
         offers_animation() ? "--png and --anim cannot go together: give one of " + outputs
                            : "unknown argument '--anim'"},
    };
    for (const Case& c : cases) {
        FrameOptions options;
        std::string error;
        // The expected text decides the expected result as well: an empty one means the parse must
        // succeed and leave the error empty.
        EXPECT_EQ(parse(c.arguments, &options, &error), !c.error.empty()) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(FrameOptions, RefusesWrongArguments) {
    // The number rows cover a value below the range, trailing text, one past the limit, an empty
    // value, and twenty nines, which is more than 64 bits can hold and must be refused rather than
    // wrapped into the range. The colour rows have too few parts, too many, an empty part and a
    // part over 255.
    const std::vector<std::vector<const char*>> wrong = {
        {},
        {"--raw", "f"},                                 // no passes
        {"--passes", "3"},                              // no output
        {"--passes", "3", "--png", "d", "--raw", "f"},  // two outputs
        {"--passes", "0", "--raw", "f"},
        {"--passes", "-1", "--raw", "f"},
        {"--passes", "3x", "--raw", "f"},
        {"--passes", "1000001", "--raw", "f"},
        {"--passes", "99999999999999999999", "--raw", "f"},
        {"--passes", "3", "--passes", "4", "--raw", "f"},
        {"--passes", "3", "--raw", "f", "--every", "0"},
        {"--passes", "3", "--raw", "f", "--trail", "256"},
        {"--passes", "3", "--raw", "f", "--count", ""},
        {"--passes", "3", "--raw", "f", "--colour1", "1,2"},
        {"--passes", "3", "--raw", "f", "--colour1", "1,2,3,4"},
        {"--passes", "3", "--raw", "f", "--colour2", "1,,3"},
        {"--passes", "3", "--raw", "f", "--colour2", "1,2,300"},
        {"--passes", "3", "--raw", "f", "--depth", "16"},
        {"--passes", "3", "--raw", "f", "--sheet"},
        {"--passes", "3", "--raw", ""},
        {"--passes", "3", "--raw", "f", "--frames", "2"},
        {"--passes", "3", "--raw", "f", "extra"},
    };
    for (const std::vector<const char*>& arguments : wrong) {
        // The words are joined for the failure message, since the rows have no names to tell them
        // apart.
        std::string shown;
        for (const char* argument : arguments) {
            shown += std::string(argument) + " ";
        }
        FrameOptions options;
        std::string error;
        EXPECT_TRUE(parse(arguments, &options, &error)) << shown;
        EXPECT_FALSE(error.empty()) << shown;
        // The exact wording is left to the tests above. What must hold for each row is that there
        // is a reason and that it fits on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << shown;
    }
}

}  // namespace
