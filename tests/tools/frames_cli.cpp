// ashfly-frames run as a user runs it: its exit codes, its outputs and the
// frames it renders through the saver's own loop.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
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
    // A shell prefix ("ulimit -f 100;") sets limits for the run.
    int run(const std::string& arguments, const std::string& environment = "", const std::string& prefix = "") {
        std::string errors = root + "/stderr.txt";
        std::string command = prefix + "env -u ASHFLY_REFUSE_32BPP " + environment + " XDG_CONFIG_HOME='" + config +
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

// What a command printed on its standard output (and, with 2>&1, its error).
std::string output_of(const std::string& command) {
    std::string printed;
    FILE* pipe = popen(command.c_str(), "r");
    char chunk[512];
    std::size_t got;
    while (pipe && (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        printed.append(chunk, got);
    }
    if (pipe) {
        pclose(pipe);
    }
    return printed;
}

std::size_t lines_in(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(FramesTool, WrongArgumentsGiveOneLineAPointerToHelpAndExitCode2) {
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
        EXPECT_EQ(said.rfind("ashfly-frames: ", 0), 0u) << arguments << "\n" << said;
        EXPECT_EQ(lines_in(said), 2u) << arguments << "\n" << said;
        EXPECT_NE(said.find("Try 'ashfly-frames --help'"), std::string::npos) << arguments << "\n" << said;
        EXPECT_EQ(said.find("usage:"), std::string::npos) << arguments << "\n" << said;
    }
    EXPECT_EQ(listing(root).size(), 3u) << "nothing written but the test's own files";
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(output_of("'" ASHFLY_FRAMES_TOOL "' --help").find("usage: ashfly-frames"), std::string::npos);
    EXPECT_EQ(output_of("'" ASHFLY_FRAMES_TOOL "' --version"), "ashfly-frames " ASHFLY_PROJECT_VERSION "\n");
    EXPECT_EQ(run("--version"), 0);
    EXPECT_EQ(said, "");
}

// One line on stderr at the end says what was written and where; --quiet
// says nothing. Off a terminal there is no progress line.
TEST_F(FramesTool, TheSummarySaysWhatWasWrittenAndWhere) {
    std::string raw = root + "/frames.raw";
    ASSERT_EQ(run("--passes 3 --raw '" + raw + "'"), 0) << said;
    EXPECT_EQ(said.rfind("ashfly-frames: wrote 3 frames of 3 passes in ", 0), 0u) << said;
    EXPECT_NE(said.find(raw + " (2359296 bytes)"), std::string::npos) << said;
    EXPECT_EQ(lines_in(said), 1u) << said;
    EXPECT_EQ(said.find('\r'), std::string::npos) << said;

    std::string pngs = root + "/pngs";
    std::string sheet = root + "/sheet.png";
    ASSERT_EQ(run("--passes 5 --every 2 --png '" + pngs + "' --sheet '" + sheet + "'"), 0) << said;
    EXPECT_NE(said.find("wrote 2 frames of 5 passes"), std::string::npos) << said;
    EXPECT_NE(said.find(pngs + "/frame-000002.png to frame-000004.png"), std::string::npos) << said;
    EXPECT_NE(said.find(sheet), std::string::npos) << said;

    ASSERT_EQ(run("--passes 3 --quiet --raw '" + raw + "'"), 0) << said;
    EXPECT_EQ(said, "");
    EXPECT_EQ(read_file(raw).size(), 3 * FRAME_32);
}

// On a terminal (script gives the tool one) a run longer than a second
// redraws one progress line; --quiet shows neither it nor the summary.
TEST_F(FramesTool, ATerminalSeesTheProgress) {
    // The run must outlast the progress line's first second however fast the
    // passes are, so most of its time goes into writing pictures.
    std::string tool =
        "XDG_CONFIG_HOME='" + config + "' '" ASHFLY_FRAMES_TOOL "' --passes 3000 --every 20 --png '" + root + "/pngs'";
    std::string shown = output_of("script -qfec \"" + tool + "\" /dev/null");
    EXPECT_NE(shown.find("\rashfly-frames: "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" of 3000 passes done, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" frames written, "), std::string::npos) << shown;
    EXPECT_NE(shown.find("ashfly-frames: wrote 150 frames of 3000 passes"), std::string::npos) << shown;
    std::string quiet = output_of("script -qfec \"" + tool + " --quiet\" /dev/null");
    EXPECT_EQ(quiet.find("ashfly-frames"), std::string::npos) << quiet;
}

// A trail byte with neither bit shows nothing: said so, nothing written.
TEST_F(FramesTool, SettingsThatShowNoFramesWriteNone) {
    for (const char* trail : {"0", "4", "252"}) {
        std::string raw = root + "/frames.raw";
        ASSERT_EQ(run(std::string("--passes 3 --trail ") + trail + " --raw '" + raw + "'"), 0) << said;
        EXPECT_NE(said.find("show no frames"), std::string::npos) << said;
        EXPECT_NE(access(raw.c_str(), F_OK), 0) << "a file was written";
        EXPECT_EQ(listing(root).size(), 3u);
    }
}

// Past a file-size limit the write fails with a clear message and exit 1,
// and nothing is left, instead of SIGXFSZ ending the tool.
TEST_F(FramesTool, AFileSizeLimitIsAnOutputError) {
    const std::string cases[] = {"--raw '" + root + "/frames.raw'", "--png '" + root + "/pngs'"};
    for (const std::string& output : cases) {
        SCOPED_TRACE(output);
        EXPECT_EQ(run("--passes 2 --colour1 1,2,3 " + output, "", "ulimit -f 1; "), 1) << said;
        EXPECT_NE(said.find("File too large"), std::string::npos) << said;
        EXPECT_EQ(lines_in(said), 1u) << said;
        for (const std::string& name : listing(root)) {
            EXPECT_NE(name[0], '.') << "left behind: " << name;
        }
        if (access((root + "/pngs").c_str(), F_OK) == 0) {
            EXPECT_TRUE(listing(root + "/pngs").empty());
        }
    }
    EXPECT_EQ(access((root + "/frames.raw").c_str(), F_OK), -1);
}

// Ended by SIGTERM or SIGINT, the tool removes its hidden partial output and
// exits with 128 + the signal.
TEST_F(FramesTool, ASignalTakesThePartialOutputWithIt) {
    for (int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        std::string raw = root + "/frames.raw";
        pid_t child = fork();
        if (child == 0) {
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            freopen("/dev/null", "w", stderr);
            signal(SIGINT, SIG_DFL);
            execl(ASHFLY_FRAMES_TOOL, "ashfly-frames", "--passes", "1000000", "--every", "100000", "--raw", raw.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        bool pending = false;
        for (int tries = 0; tries < 1000 && !pending; ++tries) {
            for (const std::string& name : listing(root)) {
                pending = pending || name.rfind(".frames.raw.", 0) == 0;
            }
            if (!pending) {
                usleep(10000);
            }
        }
        EXPECT_TRUE(pending) << "the partial output never appeared";
        usleep(200000);  // well into the run
        kill(child, signal_number);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
        EXPECT_EQ(listing(root).size(), 2u) << "config and tmp only";
    }
}

// A run the disk cannot hold fails before it writes anything.
TEST_F(FramesTool, ARunThatWouldFillTheDiskFailsAtOnce) {
    struct statvfs space;
    ASSERT_EQ(statvfs(root.c_str(), &space), 0);
    unsigned long long free_bytes = static_cast<unsigned long long>(space.f_bavail) * space.f_frsize;
    if (free_bytes > 1000000ull * FRAME_32) {
        GTEST_SKIP() << "this disk holds even the longest run";
    }
    const std::string cases[] = {"--raw '" + root + "/frames.raw'", "--png '" + root + "/pngs'"};
    for (const std::string& output : cases) {
        EXPECT_EQ(run("--passes 1000000 " + output), 1) << said;
        EXPECT_NE(said.find("are free"), std::string::npos) << said;
        EXPECT_EQ(access((root + "/frames.raw").c_str(), F_OK), -1);
        if (access((root + "/pngs").c_str(), F_OK) == 0) {
            EXPECT_TRUE(listing(root + "/pngs").empty());
        }
        for (const std::string& name : listing(root)) {
            EXPECT_NE(name[0], '.') << "left behind: " << name;
        }
    }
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
        unlink(raw.c_str());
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
    // Named by their numbers among the frames shown, as the sheet labels them.
    ASSERT_EQ(names, (std::vector<std::string>{"frame-000002.png", "frame-000004.png"}));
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

// A pipe at the settings path is no settings file: the defaults stand, and
// the tool does not wait for a writer that never comes.
TEST_F(FramesTool, APipeAtTheSettingsPathReadsAsNoFile) {
    ASSERT_EQ(mkfifo((config + "/ashfly.ini").c_str(), 0644), 0);
    std::string raw = root + "/frames.raw";
    ASSERT_EQ(run("--passes 2 --raw '" + raw + "'"), 0) << said;
    EXPECT_EQ(read_file(raw).size(), 2 * FRAME_32) << "trail None, one frame a pass, as by default";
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
