// ashfly-frames run as a user runs it: its exit codes, its outputs and the
// frames it renders through the saver's own loop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../support/scratch_directory.h"
#include "png_file.h"
#include "y4m_stream.h"
#ifdef ASHFLY_TEST_WEBP_DEMUX
#include <webp/demux.h>
#endif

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
    // A shell prefix ("ulimit -f 100;") sets limits for the run; output
    // redirects its standard output and may open more descriptors.
    int run(const std::string& arguments, const std::string& environment = "", const std::string& prefix = "",
            const std::string& output = ">/dev/null") {
        std::string errors = root + "/stderr.txt";
        std::string command = prefix + "env -u ASHFLY_REFUSE_32BPP " + environment + " XDG_CONFIG_HOME='" + config +
                              "' TMPDIR='" + temporary + "' timeout 60 '" ASHFLY_FRAMES_TOOL "' " + arguments + " " +
                              output + " 2>'" + errors + "' </dev/null";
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

    // Runs the tool for two passes on a terminal (script gives it one), its
    // raw frames going into a fifo that is read only once the run is older
    // than the second after which the progress line shows. A frame is many
    // times what a pipe holds, so the tool waits in its first write for as
    // long as the test holds the fifo, however fast the machine renders, and
    // checks the progress once the write is through. Gives what the
    // terminal showed.
    std::string on_a_terminal_held_for_a_while(const std::string& arguments) {
        std::string fifo = root + "/frames.fifo";
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int frames = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(frames, 0);
        std::string tool =
            "XDG_CONFIG_HOME='" + config + "' '" ASHFLY_FRAMES_TOOL "' --passes 2 --raw '" + fifo + "' " + arguments;
        FILE* terminal = popen(("script -qfec \"" + tool + "\" /dev/null").c_str(), "r");
        EXPECT_NE(terminal, nullptr);
        // The first bytes come after the run began its clock.
        pollfd first = {frames, POLLIN, 0};
        EXPECT_EQ(poll(&first, 1, 60000), 1) << "the tool wrote no frame";
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        fcntl(frames, F_SETFL, 0);
        std::size_t read_bytes = 0;
        char chunk[65536];
        ssize_t got;
        while ((got = read(frames, chunk, sizeof chunk)) > 0) {
            read_bytes += static_cast<std::size_t>(got);
        }
        close(frames);
        std::string shown;
        while (terminal && (got = static_cast<ssize_t>(std::fread(chunk, 1, sizeof chunk, terminal))) > 0) {
            shown.append(chunk, static_cast<std::size_t>(got));
        }
        EXPECT_EQ(terminal ? pclose(terminal) : -1, 0) << shown;
        EXPECT_EQ(read_bytes, 2 * FRAME_32);
        unlink(fifo.c_str());
        return shown;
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
    std::string shown = on_a_terminal_held_for_a_while("");
    EXPECT_NE(shown.find("\rashfly-frames: "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" of 2 passes done, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" frames written, "), std::string::npos) << shown;
    EXPECT_NE(shown.find("ashfly-frames: wrote 2 frames of 2 passes"), std::string::npos) << shown;
    std::string quiet = on_a_terminal_held_for_a_while("--quiet");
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

// A disk that fills while a PNG is encoded (a frame's or the sheet's name
// leading to /dev/full, which the run's checks take for a device): one line
// with the system's words for the failed write, none of libpng's own.
TEST_F(FramesTool, AFullDiskInsideAPngIsSaidInTheSystemsWords) {
    std::string pngs = root + "/pngs";
    ASSERT_EQ(mkdir(pngs.c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/full", (pngs + "/frame-000003.png").c_str()), 0);
    const std::pair<std::string, std::string> cases[] = {
        {"--png '" + pngs + "'", pngs + "/frame-000003.png"},
        {"--raw /dev/null --sheet /dev/full", "/dev/full"},
    };
    for (const auto& [output, failed] : cases) {
        SCOPED_TRACE(output);
        EXPECT_EQ(run("--passes 30 " + output), 1) << said;
        EXPECT_EQ(said, "ashfly-frames: cannot write " + failed + ": No space left on device\n");
    }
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

bool is_link(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Names of descriptors go straight through the descriptor the tool was given:
// no temporary file, no rename, no room check. The bytes reach the file the
// descriptor was redirected to, after what it held when opened for appending.
TEST_F(FramesTool, DescriptorNamesWriteThroughTheDescriptor) {
    struct Case {
        std::string output;  // the switch and its name
        std::string redirect;
        std::size_t bytes;  // of the two passes' frames
    };
    std::string file = root + "/redirected";
    const Case cases[] = {
        {"--raw -", ">'" + file + "'", 2 * FRAME_32},
        {"--raw /dev/fd/1", ">'" + file + "'", 2 * FRAME_32},
        {"--raw /proc/self/fd/1", ">'" + file + "'", 2 * FRAME_32},
        {"--raw /dev/fd/3", ">/dev/null 3>'" + file + "'", 2 * FRAME_32},
        {"--y4m -", ">'" + file + "'", y4m_header(512, 384, 1).size() + 2 * (6 + 3 * 512 * 384)},
        // A regular file is not truncated by its name being opened again.
        {"--raw /dev/fd/1", ">>'" + file + "'", 5 + 2 * FRAME_32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output + " " + c.redirect);
        std::ofstream(file) << (c.redirect.compare(0, 2, ">>") == 0 ? "kept\n" : "");
        ASSERT_EQ(run("--passes 2 " + c.output, "", "", c.redirect), 0) << said;
        EXPECT_EQ(read_file(file).size(), c.bytes);
        EXPECT_EQ(listing(root).size(), 4u) << "config, tmp, stderr.txt and the file only";
    }
    // A descriptor that is not open, or open for reading only, is an error.
    EXPECT_EQ(run("--passes 2 --raw /dev/fd/7"), 1) << said;
    EXPECT_NE(said.find("/dev/fd/7"), std::string::npos) << said;
    EXPECT_EQ(run("--passes 2 --raw /dev/fd/3", "", "", ">/dev/null 3<'" + file + "'"), 1) << said;
    EXPECT_NE(said.find("reading only"), std::string::npos) << said;
    // A pseudo file system is no disk that could be full.
    EXPECT_EQ(run("--passes 2 --raw /proc/frames.raw"), 1) << said;
    EXPECT_EQ(said.find("free"), std::string::npos) << said;
}

// A link is followed to the file at its end, which is replaced; the link
// stays a link, also one that dangled.
TEST_F(FramesTool, LinksAreWrittenAtTheirTarget) {
    ASSERT_EQ(mkdir((root + "/tgt").c_str(), 0755), 0);
    std::ofstream(root + "/tgt/real.raw") << "old";
    ASSERT_EQ(symlink("tgt/real.raw", (root + "/link.raw").c_str()), 0);
    ASSERT_EQ(symlink("tgt/new.raw", (root + "/dangling.raw").c_str()), 0);
    ASSERT_EQ(symlink((root + "/link.raw").c_str(), (root + "/chain.png").c_str()), 0);
    struct Case {
        std::string arguments;
        std::string link;
        std::string target;
        std::size_t bytes;  // 0: a PNG
    };
    const Case cases[] = {
        {"--raw '" + root + "/link.raw'", "link.raw", "tgt/real.raw", 2 * FRAME_32},
        {"--raw '" + root + "/dangling.raw'", "dangling.raw", "tgt/new.raw", 2 * FRAME_32},
        {"--raw /dev/null --sheet '" + root + "/chain.png'", "chain.png", "tgt/real.raw", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ASSERT_EQ(run("--passes 2 " + c.arguments), 0) << said;
        EXPECT_TRUE(is_link(root + "/" + c.link));
        if (c.bytes != 0) {
            EXPECT_EQ(read_file(root + "/" + c.target).size(), c.bytes);
        } else {
            RgbImage sheet = {};
            EXPECT_FALSE(read_png_file(root + "/" + c.target, &sheet));
        }
        for (const std::string& name : listing(root + "/tgt")) {
            EXPECT_NE(name[0], '.') << "left behind: " << name;
        }
    }
    EXPECT_EQ(listing(root + "/tgt"), (std::vector<std::string>{"new.raw", "real.raw"}));
}

// Two outputs that reach one file, however they are spelled, are refused
// before anything is written.
TEST_F(FramesTool, OneFileNamedForTwoOutputsIsRefused) {
    ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
    std::ofstream(root + "/kept.raw") << "kept";
    ASSERT_EQ(link((root + "/kept.raw").c_str(), (root + "/hard.raw").c_str()), 0);
    ASSERT_EQ(symlink("same.png", (root + "/soft.png").c_str()), 0);
    struct Case {
        std::string arguments;
        std::string output;
    };
    std::string stdout_file = ">'" + temporary + "/stdout'";
    const Case cases[] = {
        {"--raw '" + root + "/same.png' --sheet '" + root + "/same.png'", ""},
        {"--raw '" + root + "/sub/../same.png' --sheet '" + root + "/same.png'", ""},
        {"--raw '" + root + "/soft.png' --sheet '" + root + "/same.png'", ""},
        {"--raw '" + root + "/kept.raw' --sheet '" + root + "/hard.raw'", ""},
        {"--y4m - --sheet /dev/fd/1", stdout_file},
        {"--raw - --sheet /dev/fd/3", stdout_file + " 3>&1"},
        {"--png '" + root + "/pngs' --sheet '" + root + "/pngs/frame-000008.png'", ""},
        {"--png '" + root + "/pngs/' --sheet '" + root + "/sub/../pngs/frame-000002.png'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(run("--passes 10 " + c.arguments, "", "", c.output.empty() ? ">/dev/null" : c.output), 2) << said;
        EXPECT_NE(said.find("one file"), said.find("a frame this run writes")) << said;
        EXPECT_EQ(lines_in(said), 2u) << said;
        EXPECT_EQ(listing(root).size(), 7u) << "nothing written but the test's own files";
        EXPECT_EQ(read_file(root + "/kept.raw"), "kept");
    }
    // Discarding sinks may be shared, and a frame the run does not write is
    // no clash.
    EXPECT_EQ(run("--passes 2 --raw /dev/null --sheet /dev/null"), 0) << said;
    EXPECT_EQ(run("--passes 4 --every 2 --png '" + root + "/pngs' --sheet '" + root + "/pngs/frame-000003.png'"), 0)
        << said;
}

// Pipes get their bytes whole: each output is opened once, so a reader
// waiting at a fifo gets a whole file, not an early end.
TEST_F(FramesTool, AReaderWaitingAtAPipeGetsTheOutput) {
    std::string fifo = root + "/fifo";
    std::string got = root + "/got";
    const std::string cases[] = {"--raw /dev/null --sheet '" + fifo + "'", "--raw '" + fifo + "'",
                                 "--y4m '" + fifo + "'"};
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        // The reader gives up on its own if the tool never opens the pipe.
        std::string reader = "timeout 30 cat '" + fifo + "' >'" + got + "' & ";
        ASSERT_EQ(run("--passes 2 " + arguments, "", reader, ">/dev/null; wait"), 0) << said;
        std::string bytes = read_file(got);
        if (arguments.find("--sheet") != std::string::npos) {
            RgbImage sheet = {};
            EXPECT_FALSE(read_png_file(got, &sheet));
            EXPECT_EQ(sheet.width, 8 + 2 * (256 + 8));
        } else {
            EXPECT_GE(bytes.size(), 2 * FRAME_24);
        }
        unlink(fifo.c_str());
    }
}

// Every signal that would end the tool takes its hidden partial output, and
// the directory it made while still empty, with it: the async ones exit with
// 128 + the signal, the ones that leave a core take their own course after.
// Finished PNG files are whole and stay.
TEST_F(FramesTool, EveryEndingSignalCleansUp) {
    struct Case {
        int signal_number;
        const char* output;  // "raw", "new-dir" or "pngs"
    };
    const Case cases[] = {
        {SIGTERM, "raw"}, {SIGINT, "raw"},     {SIGHUP, "raw"},   {SIGPIPE, "raw"},
        {SIGALRM, "raw"}, {SIGUSR1, "raw"},    {SIGUSR2, "raw"},  {SIGRTMIN + 2, "raw"},
        {SIGQUIT, "raw"}, {SIGHUP, "new-dir"}, {SIGTERM, "pngs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.signal_number) + " " + c.output);
        std::string output = c.output;
        std::string raw = root + "/frames.raw";
        std::string pngs = root + "/pngs";
        // A run of finished PNG files ends in its contact sheet, written
        // into a fifo that the test opens and never reads: the run cannot
        // end before the signal, however fast the machine writes them.
        std::string sheet = root + "/sheet.fifo";
        int held_sheet = -1;
        if (output == "pngs") {
            ASSERT_EQ(mkfifo(sheet.c_str(), 0600), 0);
            held_sheet = open(sheet.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(held_sheet, 0);
            fcntl(held_sheet, F_SETPIPE_SZ, 4096);  // far less than a sheet
        }
        pid_t child = fork();
        if (child == 0) {
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            freopen("/dev/null", "w", stderr);
            signal(c.signal_number, SIG_DFL);
            struct rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            if (output == "raw") {
                execl(ASHFLY_FRAMES_TOOL, "ashfly-frames", "--passes", "1000000", "--every", "100000", "--raw",
                      raw.c_str(), static_cast<char*>(nullptr));
            } else if (output == "pngs") {
                execl(ASHFLY_FRAMES_TOOL, "ashfly-frames", "--passes", "100", "--every", "1", "--png", pngs.c_str(),
                      "--sheet", sheet.c_str(), static_cast<char*>(nullptr));
            } else {
                execl(ASHFLY_FRAMES_TOOL, "ashfly-frames", "--passes", "1000000", "--every", "100000", "--png",
                      pngs.c_str(), static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        ASSERT_GT(child, 0);
        // Well into the run: its output begun, and for "pngs" a few frames
        // finished.
        bool begun = false;
        for (int tries = 0; tries < 1000 && !begun; ++tries) {
            if (output == "raw") {
                for (const std::string& name : listing(root)) {
                    begun = begun || name.rfind(".frames.raw.", 0) == 0;
                }
            } else {
                begun = access(pngs.c_str(), F_OK) == 0 &&
                        (output == "new-dir" || access((pngs + "/frame-000003.png").c_str(), F_OK) == 0);
            }
            if (!begun) {
                usleep(10000);
            }
        }
        EXPECT_TRUE(begun) << "the run never began its output";
        usleep(100000);
        kill(child, c.signal_number);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.signal_number == SIGQUIT) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "a core signal keeps its own course";
            EXPECT_EQ(WTERMSIG(status), SIGQUIT);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
            EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal_number);
        }
        if (output == "pngs") {
            std::vector<std::string> names = listing(pngs);
            ASSERT_GE(names.size(), 3u);
            for (const std::string& name : names) {
                EXPECT_NE(name[0], '.') << "left behind: " << name;
                RgbImage frame = {};
                EXPECT_FALSE(read_png_file(pngs + "/" + name, &frame)) << name;
            }
            remove_tree(pngs);
            close(held_sheet);
            unlink(sheet.c_str());
        }
        EXPECT_EQ(listing(root).size(), 2u) << "config and tmp only";
    }
}

// Frames of an earlier run that a new one would not replace would make a
// mix: the run is refused and says so; one that replaces them all runs.
TEST_F(FramesTool, APngDirectoryIsNeverLeftWithAMixOfRuns) {
    std::string pngs = root + "/pngs";
    ASSERT_EQ(run("--passes 8 --png '" + pngs + "'"), 0) << said;
    std::string first = read_file(pngs + "/frame-000001.png");
    struct Case {
        const char* arguments;
        int exit_code;
        const char* said;
    };
    const Case cases[] = {
        {"--passes 5 --colour1 9,9,9", 1,
         "holds 3 frames that this run would not replace (frame-000006.png to "
         "frame-000008.png)"},
        {"--passes 8 --every 2 --colour1 9,9,9", 1, "holds 4 frames"},
        {"--passes 9 --colour1 9,9,9", 0, "wrote 9 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(run(std::string(c.arguments) + " --png '" + pngs + "'"), c.exit_code) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(lines_in(said), 1u) << said;
        if (c.exit_code != 0) {
            EXPECT_EQ(read_file(pngs + "/frame-000001.png"), first) << "nothing replaced";
        }
    }
    EXPECT_NE(read_file(pngs + "/frame-000001.png"), first);
    EXPECT_EQ(listing(pngs).size(), 9u);
}

// The usage and the version are output like any other: a full or closed
// standard output is an error with one line.
TEST_F(FramesTool, HelpAndVersionThatCannotBeWrittenFail) {
    for (const char* arguments : {"--help", "--version"}) {
        for (const char* output : {">/dev/full", ">&-"}) {
            SCOPED_TRACE(std::string(arguments) + " " + output);
            EXPECT_EQ(run(arguments, "", "", output), 1) << said;
            EXPECT_EQ(said.rfind("ashfly-frames: cannot write to standard output: ", 0), 0u) << said;
            EXPECT_EQ(lines_in(said), 1u) << said;
        }
    }
}

// Started with standard output closed, the tool opens nothing on its number:
// the stream asked for there is an error, not bytes in the sheet's file, and
// outputs named elsewhere are written as usual.
TEST_F(FramesTool, AClosedStandardOutputTakesNoOutput) {
    std::string sheet = root + "/s.png";
    EXPECT_EQ(run("--passes 10 --y4m - --sheet '" + sheet + "'", "", "", ">&-"), 1) << said;
    EXPECT_EQ(said, "ashfly-frames: cannot write -: standard output is closed\n");
    EXPECT_EQ(access(sheet.c_str(), F_OK), -1) << "a sheet was left";
    std::string raw = root + "/frames.raw";
    ASSERT_EQ(run("--passes 3 --raw '" + raw + "' --sheet '" + sheet + "'", "", "", ">&-"), 0) << said;
    EXPECT_EQ(read_file(raw).size(), 3 * FRAME_32);
    EXPECT_EQ(read_file(sheet).compare(0, 4, "\x89PNG"), 0) << "the sheet is no PNG";
}

// A directory given with its slash names its frames with one; a sheet alone
// is pointed to the output that writes nothing.
TEST_F(FramesTool, SmallWordingsAreRight) {
    ASSERT_EQ(run("--passes 2 --png '" + root + "/pngs/'"), 0) << said;
    EXPECT_NE(said.find(root + "/pngs/frame-000001.png to frame-000002.png"), std::string::npos) << said;
    EXPECT_EQ(run("--passes 2 --sheet '" + root + "/sheet.png'"), 2) << said;
    EXPECT_NE(said.find("--raw /dev/null"), std::string::npos) << said;
}

// The stream's header and frames, read as a player reads them: the first
// frame decodes to the raw frame's colours within the conversion's error.
TEST_F(FramesTool, TheY4mStreamHoldsTheFramesShown) {
    struct Case {
        const char* arguments;
        std::size_t frames;
        const char* rate;  // of the frames written: 60 a second, or 60 / K with --every K
    };
    const Case cases[] = {{"--passes 4 --colour1 255,0,0 --colour2 0,0,255", 4, "F60:1"},
                          {"--passes 5 --trail 3 --every 3 --depth 24", 3, "F20:1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string raw = root + "/frames.raw";
        std::string y4m = root + "/frames.y4m";
        std::string arguments = std::string(c.arguments);
        std::size_t pixel_bytes = arguments.find("--depth 24") != std::string::npos ? 3 : 4;
        ASSERT_EQ(run(arguments + " --raw '" + raw + "'"), 0) << said;
        ASSERT_EQ(run(arguments + " --y4m '" + y4m + "'"), 0) << said;
        EXPECT_NE(said.find(y4m + " ("), std::string::npos) << said;
        std::string stream = read_file(y4m);
        std::string header = std::string("YUV4MPEG2 W512 H384 ") + c.rate + " Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
        ASSERT_EQ(stream.compare(0, header.size(), header), 0) << stream.substr(0, 80);
        const std::size_t plane = 512 * 384;
        std::size_t frames = 0;
        for (std::size_t at = header.size(); at < stream.size(); at += 6 + 3 * plane) {
            ASSERT_EQ(stream.compare(at, 6, "FRAME\n"), 0) << "frame " << frames;
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(stream.size(), header.size() + c.frames * (6 + 3 * plane));

        std::string bytes = read_file(raw);
        const unsigned char* planes = reinterpret_cast<const unsigned char*>(stream.data()) + header.size() + 6;
        std::size_t lit = 0;
        int worst = 0;
        for (std::size_t pixel = 0; pixel < plane; ++pixel) {
            const unsigned char* bgr = reinterpret_cast<const unsigned char*>(bytes.data()) + pixel * pixel_bytes;
            double y = (planes[pixel] - 16) * 255.0 / 219.0;
            double cb = (planes[plane + pixel] - 128) * 255.0 / 224.0;
            double cr = (planes[2 * plane + pixel] - 128) * 255.0 / 224.0;
            double decoded[3] = {y + 1.402 * cr, y - 0.344136 * cb - 0.714136 * cr, y + 1.772 * cb};
            int shown[3] = {bgr[2], bgr[1], bgr[0]};
            for (int channel = 0; channel < 3; ++channel) {
                long back = std::lround(std::min(255.0, std::max(0.0, decoded[channel])));
                worst = std::max(worst, static_cast<int>(std::labs(back - shown[channel])));
            }
            lit += shown[0] + shown[1] + shown[2] > 0;
        }
        EXPECT_LE(worst, Y4M_MOST_CHANNEL_ERROR);
        EXPECT_GT(lit, 1000u) << "the first frame shows particles";
    }
}

// The animation read back through libwebp: its frames, their times (60 a
// second, or 60 / K with --every K), its endless loop, and pixels exactly
// the raw frames'.
TEST_F(FramesTool, TheAnimationHoldsTheFramesShownExactly) {
#ifndef ASHFLY_FRAMES_WEBP
    GTEST_SKIP() << "ashfly-frames is built without libwebp (Debian: libwebp-dev), so it has no --anim";
#elif !defined(ASHFLY_TEST_WEBP_DEMUX)
    GTEST_SKIP() << "libwebpdemux is missing (Debian: libwebp-dev), so the animation cannot be read back";
#else
    struct Case {
        const char* arguments;
        std::vector<int> ends_ms;  // each frame's end, as the decoder gives it
    };
    const Case cases[] = {{"--passes 3 --trail 2", {17, 33, 50}}, {"--passes 6 --every 2", {33, 67, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string raw = root + "/frames.raw";
        std::string anim = root + "/frames.webp";
        ASSERT_EQ(run(std::string(c.arguments) + " --raw '" + raw + "'"), 0) << said;
        ASSERT_EQ(run(std::string(c.arguments) + " --anim '" + anim + "'"), 0) << said;
        EXPECT_NE(said.find(anim + " ("), std::string::npos) << said;
        std::string file = read_file(anim);
        std::string bytes = read_file(raw);
        WebPData data = {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
        WebPAnimDecoderOptions options;
        ASSERT_TRUE(WebPAnimDecoderOptionsInit(&options));
        options.color_mode = MODE_RGBA;
        WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
        ASSERT_NE(decoder, nullptr) << "not a WebP animation";
        WebPAnimInfo info;
        ASSERT_TRUE(WebPAnimDecoderGetInfo(decoder, &info));
        EXPECT_EQ(info.canvas_width, 512u);
        EXPECT_EQ(info.canvas_height, 384u);
        EXPECT_EQ(info.loop_count, 0u) << "loops for ever";
        EXPECT_EQ(info.frame_count, c.ends_ms.size());
        std::vector<int> ends;
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            uint8_t* rgba = nullptr;
            int timestamp = 0;
            ASSERT_TRUE(WebPAnimDecoderGetNext(decoder, &rgba, &timestamp));
            std::size_t frame = ends.size();
            ends.push_back(timestamp);
            ASSERT_LT(frame, c.ends_ms.size());
            for (std::size_t pixel = 0; pixel < 512 * 384; ++pixel) {
                const unsigned char* bgr =
                    reinterpret_cast<const unsigned char*>(bytes.data()) + frame * FRAME_32 + pixel * 4;
                const uint8_t* p = rgba + pixel * 4;
                ASSERT_TRUE(p[0] == bgr[2] && p[1] == bgr[1] && p[2] == bgr[0] && p[3] == 255)
                    << "frame " << frame << " pixel " << pixel;
            }
        }
        WebPAnimDecoderDelete(decoder);
        EXPECT_EQ(ends, c.ends_ms);
    }
    // The encoder holds its frames until the end, so a run is bounded.
    EXPECT_EQ(run("--passes 3601 --anim '" + root + "/long.webp'"), 2) << said;
    EXPECT_NE(said.find("at most 3600 frames"), std::string::npos) << said;
#endif
}

}  // namespace
