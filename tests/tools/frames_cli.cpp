// ashfly-frames run as a user runs it: its exit codes, its outputs and the
// frames it renders through the saver's own loop.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/scratch_directory.h"
#include "png_file.h"

namespace {

constexpr std::size_t FRAME_32 = 786432;
constexpr std::size_t FRAME_24 = 589824;

// A scratch directory per test, holding a private configuration directory
// (XDG_CONFIG_HOME) and a private TMPDIR, so the user's settings are never
// read and leftovers show.
class FramesTool : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path.empty());
        root = scratch.path;
        config = root + "/config";
        temporary = root + "/tmp";
        ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
    }

    // Runs the tool with the arguments (already quoted where needed) and the
    // extra environment settings; gives its exit code and keeps its standard
    // error.
    int run(const std::string& arguments, const std::string& environment = "") {
        std::string errors = root + "/stderr.txt";
        std::string command = "env -u ASHFLY_REFUSE_32BPP " + environment + " XDG_CONFIG_HOME='" + config +
                              "' TMPDIR='" + temporary + "' '" ASHFLY_FRAMES_TOOL "' " + arguments + " >/dev/null 2>'" +
                              errors + "' </dev/null";
        int status = std::system(command.c_str());
        said = read_file(errors);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string read_file(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void write_settings_file(const std::vector<unsigned char>& bytes) {
        std::ofstream out(config + "/ashfly.ini", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static std::vector<std::string> listing(const std::string& directory) {
        std::vector<std::string> names;
        FILE* pipe = popen(("ls -A '" + directory + "'").c_str(), "r");
        char line[512];
        while (pipe && std::fgets(line, sizeof line, pipe)) {
            std::string name = line;
            name.erase(name.find_last_not_of('\n') + 1);
            names.push_back(name);
        }
        if (pipe) {
            pclose(pipe);
        }
        return names;
    }

    ScratchDirectory scratch{"frames"};
    std::string root, config, temporary, said;
};

TEST_F(FramesTool, WrongArgumentsGiveTheUsageAndExitCode2) {
    const char* wrong[] = {
        "",
        "--passes 3",
        "--passes 0 --raw out.raw",
        "--passes 3 --raw out.raw --png dir",
        "--passes 3 --raw out.raw --depth 16",
        "--passes 3 --raw out.raw --colour1 red",
        "--passes 3 --raw out.raw --bogus",
        "--passes 101 --raw out.raw --sheet sheet.png",  // one frame per pass, 101 tiles
    };
    for (const char* arguments : wrong) {
        EXPECT_EQ(run(arguments), 2) << arguments;
        EXPECT_NE(said.find("usage: ashfly-frames"), std::string::npos) << arguments << "\n" << said;
    }
    EXPECT_EQ(listing(root).size(), 3u) << "nothing written but the test's own files";
    EXPECT_EQ(run("--help"), 0);
}

TEST_F(FramesTool, AnUnwritableOutputExitsWith1NamesItAndLeavesNothing) {
    std::string blocker = root + "/plain-file";
    std::ofstream(blocker) << "x";
    std::string raw_ok = root + "/ok.raw";
    const std::string cases[] = {
        "--raw '" + blocker + "/out.raw'",
        "--png '" + blocker + "'",
        "--png '" + blocker + "/frames'",
        "--raw '" + raw_ok + "' --sheet '" + blocker + "/sheet.png'",
    };
    for (const std::string& arguments : cases) {
        EXPECT_EQ(run("--passes 2 " + arguments), 1) << arguments;
        EXPECT_NE(said.find(blocker), std::string::npos) << said;
        EXPECT_EQ(said.find("usage:"), std::string::npos) << said;
    }
    // A device that fills up during the run: the bytes cannot all be stored.
    EXPECT_EQ(run("--passes 2 --raw /dev/full"), 1);
    EXPECT_NE(said.find("/dev/full"), std::string::npos) << said;

    std::vector<std::string> left = listing(root);
    EXPECT_EQ(left.size(), 4u) << "config, tmp, stderr.txt and the blocker only";
    EXPECT_TRUE(listing(temporary).empty());
}

TEST_F(FramesTool, EveryPresentIsAFrameOnePerTrailBitPerPass) {
    struct Case {
        const char* trail;
        const char* every;
        std::size_t frames;
    };
    const Case cases[] = {{"1", "1", 3},   {"2", "1", 3}, {"3", "1", 6}, {"0", "1", 0},
                          {"255", "1", 6}, {"3", "2", 3}, {"1", "4", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("trail ") + c.trail + " every " + c.every);
        std::string raw = root + "/frames.raw";
        ASSERT_EQ(run(std::string("--passes 3 --trail ") + c.trail + " --every " + c.every + " --raw '" + raw + "'"), 0)
            << said;
        EXPECT_EQ(read_file(raw).size(), c.frames * FRAME_32);
    }
    EXPECT_TRUE(listing(temporary).empty()) << "the private settings directory is removed";
}

TEST_F(FramesTool, ThirtyTwoAndTwentyFourBitsShowTheSamePixels) {
    std::string raw32 = root + "/32.raw";
    std::string raw24 = root + "/24.raw";
    ASSERT_EQ(run("--passes 4 --trail 2 --raw '" + raw32 + "'"), 0) << said;
    ASSERT_EQ(run("--passes 4 --trail 2 --depth 24 --raw '" + raw24 + "'"), 0) << said;
    std::string bytes32 = read_file(raw32);
    std::string bytes24 = read_file(raw24);
    ASSERT_EQ(bytes32.size(), 4 * FRAME_32);
    ASSERT_EQ(bytes24.size(), 4 * FRAME_24);
    std::size_t lit = 0;
    for (std::size_t pixel = 0; pixel < 4 * 512 * 384; ++pixel) {
        for (int channel = 0; channel < 3; ++channel) {
            ASSERT_EQ(bytes32[pixel * 4 + channel], bytes24[pixel * 3 + channel]) << pixel;
        }
        ASSERT_EQ(bytes32[pixel * 4 + 3], 0) << pixel;
        lit += bytes32[pixel * 4] != 0 || bytes32[pixel * 4 + 1] != 0 || bytes32[pixel * 4 + 2] != 0;
    }
    EXPECT_GT(lit, 1000u) << "the frames show particles";
}

// --depth asks the capturing screen itself; without it the layer setting
// decides, as it does for the saver.
TEST_F(FramesTool, TheDepthSwitchOutranksTheLayerSetting) {
    struct Case {
        const char* depth;
        const char* environment;
        std::size_t frame_size;
    };
    const Case cases[] = {
        {"", "ASHFLY_REFUSE_32BPP=1", FRAME_24},
        {"--depth 32", "ASHFLY_REFUSE_32BPP=1", FRAME_32},
        {"--depth 24", "", FRAME_24},
        {"", "", FRAME_32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.depth) + " " + c.environment);
        std::string raw = root + "/frames.raw";
        ASSERT_EQ(run(std::string("--passes 1 --trail 1 ") + c.depth + " --raw '" + raw + "'", c.environment), 0)
            << said;
        EXPECT_EQ(read_file(raw).size(), c.frame_size);
    }
}

TEST_F(FramesTool, TwoRunsGiveTheSameFramesAndTheFramesMove) {
    std::string first = root + "/first.raw";
    std::string second = root + "/second.raw";
    ASSERT_EQ(run("--passes 3 --raw '" + first + "'"), 0) << said;
    ASSERT_EQ(run("--passes 3 --raw '" + second + "'"), 0) << said;
    std::string a = read_file(first);
    ASSERT_EQ(a.size(), 3 * FRAME_32);
    EXPECT_TRUE(a == read_file(second));
    EXPECT_NE(a.substr(0, FRAME_32), a.substr(FRAME_32, FRAME_32));
}

TEST_F(FramesTool, PngFilesHoldTheRawFramesAsRedGreenBlue) {
    // A red system and a blue one, so a red/blue swap cannot pass unseen.
    std::string raw = root + "/frames.raw";
    std::string pngs = root + "/pngs";
    std::string colours = " --colour1 255,0,0 --colour2 0,0,255 --count 2 --trail 1 --every 2";
    ASSERT_EQ(run("--passes 4" + colours + " --raw '" + raw + "'"), 0) << said;
    ASSERT_EQ(run("--passes 4" + colours + " --png '" + pngs + "'"), 0) << said;
    std::string bytes = read_file(raw);
    ASSERT_EQ(bytes.size(), 2 * FRAME_32);
    std::vector<std::string> names = listing(pngs);
    ASSERT_EQ(names, (std::vector<std::string>{"frame-000001.png", "frame-000002.png"}));
    for (int frame = 0; frame < 2; ++frame) {
        RgbImage image = {};
        ASSERT_FALSE(read_png_file(pngs + "/" + names[frame], &image));
        ASSERT_EQ(image.width, 512);
        ASSERT_EQ(image.height, 384);
        std::size_t red = 0, blue = 0;
        for (std::size_t pixel = 0; pixel < 512 * 384; ++pixel) {
            const unsigned char* in =
                reinterpret_cast<const unsigned char*>(bytes.data()) + frame * FRAME_32 + pixel * 4;
            const unsigned char* out = &image.rgb[pixel * 3];
            ASSERT_EQ(out[0], in[2]) << "red of pixel " << pixel;
            ASSERT_EQ(out[1], in[1]) << "green of pixel " << pixel;
            ASSERT_EQ(out[2], in[0]) << "blue of pixel " << pixel;
            red += out[0] > 0 && out[2] == 0;
            blue += out[2] > 0 && out[0] == 0;
        }
        EXPECT_GT(red, 100u);
        EXPECT_GT(blue, 100u);
    }
}

TEST_F(FramesTool, WithoutOverridesTheSettingsFileDecides) {
    // Both trail bits (two frames a pass), system 1 alone, in pure green.
    write_settings_file({3, 1, 0, 255, 0, 255, 0, 0});
    std::string raw = root + "/frames.raw";
    ASSERT_EQ(run("--passes 2 --raw '" + raw + "'"), 0) << said;
    std::string bytes = read_file(raw);
    ASSERT_EQ(bytes.size(), 4 * FRAME_32);
    std::size_t green = 0;
    for (std::size_t pixel = 0; pixel < 512 * 384; ++pixel) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + pixel * 4;
        ASSERT_EQ(p[0], 0) << "no blue in pixel " << pixel;
        ASSERT_EQ(p[2], 0) << "no red in pixel " << pixel;
        green += p[1] != 0;
    }
    EXPECT_GT(green, 100u);
    // The None frame is cleared before the Box steps, so the second is black.
    EXPECT_EQ(bytes.substr(FRAME_32, FRAME_32), std::string(FRAME_32, '\0'));

    // An override leaves the user's file as it was.
    ASSERT_EQ(run("--passes 1 --trail 2 --raw '" + raw + "'"), 0) << said;
    EXPECT_EQ(read_file(raw).size(), FRAME_32);
    EXPECT_EQ(read_file(config + "/ashfly.ini"), std::string("\x03\x01\x00\xff\x00\xff\x00\x00", 8));
    EXPECT_EQ(listing(config).size(), 1u);
}

TEST_F(FramesTool, TheSheetShowsTheWrittenFrames) {
    std::string sheet = root + "/sheet.png";
    std::string raw = root + "/frames.raw";
    ASSERT_EQ(run("--passes 6 --every 2 --raw '" + raw + "' --sheet '" + sheet + "'"), 0) << said;
    RgbImage image = {};
    ASSERT_FALSE(read_png_file(sheet, &image));
    EXPECT_EQ(image.width, 8 + 3 * (256 + 8));
    EXPECT_EQ(image.height, 8 + 192 + 14 + 8);
    EXPECT_EQ(read_file(raw).size(), 3 * FRAME_32);
}

}  // namespace
