// Frames far into a run pinned to their SHA-256, so that a change which is
// deterministic but wrong (a rounding moved, a step reordered) cannot hide
// behind two runs agreeing with each other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/saver_run.h"
#include "saver_test_support.h"

namespace {

TEST(Sha256, KnownDigests) {
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", sha256_hex(abc, 3));
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", sha256_hex(abc, 0));
    // 56 bytes: the length does not fit in the first padding block.
    const char* two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
              sha256_hex(reinterpret_cast<const unsigned char*>(two_blocks), std::strlen(two_blocks)));
}

class PinnedFrames : public SaverModeTest {};

// Each case shows one frame per pass, so present 999 is pass 1000's.
TEST_F(PinnedFrames, PassOneThousandShowsThePinnedFrame) {
    struct Case {
        const char* name;
        std::vector<unsigned char> settings_file;  // empty: none, the defaults
        bool refuse_32_bits;
        int bits_per_pixel;
        const char* digest;
    };
    const Case cases[] = {
        {"defaults", {}, false, 32, "aa48213ba921ac14524d972014e9bdf4b8fa9ad02497644394ca0cff7b4b8393"},
        {"box, two systems",
         {2, 2, 255, 255, 255, 255, 255, 0},
         false,
         32,
         "c7afa1d5fd7d2d5e0049ecaa43e5c9b873e292751fd18772d1a9583266a561ae"},
        {"box, two systems, 24 bits",
         {2, 2, 255, 255, 255, 255, 255, 0},
         true,
         24,
         "5fef7eb0de9aaf38b33113940e8a2bfda08d7f82515d8386562e75d0a78d0f4c"},
    };
    constexpr int PASSES = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(settings_path().c_str());
        if (!c.settings_file.empty()) {
            write_settings_file(c.settings_file);
        }
        if (c.refuse_32_bits) {
            setenv("ASHFLY_REFUSE_32BPP", "1", 1);
        } else {
            unsetenv("ASHFLY_REFUSE_32BPP");
        }
        present_to_digest = PASSES - 1;
        const SaverRunResult& run = run_in_child([] {
            capture_end_after_polls(PASSES);
            return run_saver(nullptr);
        });
        EXPECT_EQ(0, run.exit_code);
        ASSERT_EQ(PASSES, run.frames);
        EXPECT_EQ(c.bits_per_pixel, run.bits_per_pixel[0]);
        EXPECT_STREQ(c.digest, run.digest);
    }
}

}  // namespace
