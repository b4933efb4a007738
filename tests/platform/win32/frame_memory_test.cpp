// The frame memory every screen's primary surface holds: which locks it takes and
// which unlocks are frames. At 24 bits, so a pitch worked out for 32 shows.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/frame_memory.h"

namespace {

struct Frame {
    FrameMemory memory = {};
    Frame() { EXPECT_FALSE(frame_memory_make(&memory, 24)); }
    ~Frame() { frame_memory_free(&memory); }
};

DDSURFACEDESC description(DWORD size) {
    DDSURFACEDESC desc = {};
    desc.dwSize = size;
    return desc;
}

TEST(FrameMemory, LocksOnlyTheWholeUnlockedFrameForEitherDescriptionSize) {
    struct Case {
        const char* name;
        bool rect;
        bool desc;
        DWORD size;
        bool already_locked;
        HRESULT result;
    };
    const Case cases[] = {
        {"the saver's dwSize", false, true, 108, false, DD_OK},
        {"this platform's dwSize", false, true, sizeof(DDSURFACEDESC), false, DD_OK},
        {"a rectangle", true, true, 108, false, DDERR_INVALIDPARAMS},
        {"no description", false, false, 108, false, DDERR_INVALIDPARAMS},
        {"another dwSize", false, true, 100, false, DDERR_INVALIDPARAMS},
        {"locked already", false, true, 108, true, DDERR_INVALIDPARAMS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        frame.memory.locked = c.already_locked;
        RECT part = {0, 0, 16, 16};
        DDSURFACEDESC desc = description(c.size);
        EXPECT_EQ(frame_memory_lock(&frame.memory, c.rect ? &part : nullptr, c.desc ? &desc : nullptr), c.result);
        EXPECT_EQ(frame.memory.locked, c.result == DD_OK || c.already_locked);
        if (c.result != DD_OK) {
            EXPECT_EQ(desc.lpSurface, nullptr) << "a refused lock leaves the description";
            continue;
        }
        EXPECT_EQ(desc.lpSurface, frame.memory.memory);
        EXPECT_EQ(desc.lPitch, 1536);
        EXPECT_EQ(desc.dwWidth, 512u);
        EXPECT_EQ(desc.dwHeight, 384u);
        EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 24u);
        EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, 0xFF0000u);
        EXPECT_EQ(desc.ddpfPixelFormat.dwBBitMask, 0x0000FFu);
    }
}

// A lock offered the caller's own frame at the frame's pitch hands it back as
// the frame memory, and the unlock shows it from there; offered at another
// pitch (a 32-bit buffer in a 24-bit mode), or without both flags, the lock
// hands out the frame's own memory, which the caller then fills. A desc used
// again as the lock left it offers nothing.
TEST(FrameMemory, ALockTakesTheCallersOwnFrameOnlyAtTheFramesPitch) {
    struct Case {
        const char* name;
        DWORD flags;
        LONG pitch;
        bool taken;
    };
    const Case cases[] = {
        {"offered at the frame's pitch", DDSD_LPSURFACE | DDSD_PITCH, 1536, true},
        {"another pitch", DDSD_LPSURFACE | DDSD_PITCH, 2048, false},
        {"no pitch given", DDSD_LPSURFACE, 1536, false},
        {"no memory flag", DDSD_PITCH, 1536, false},
        {"as a lock leaves it", DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT, 1536, false},
    };
    std::vector<unsigned char> own(1536 * 384, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        DDSURFACEDESC probe = description(108);
        ASSERT_EQ(frame_memory_lock(&frame.memory, nullptr, &probe), DD_OK);
        ASSERT_EQ(frame_memory_unlock(&frame.memory, nullptr), FRAME_UNLOCK_PROBE);
        DDSURFACEDESC desc = description(108);
        desc.dwFlags = c.flags;
        desc.lPitch = c.pitch;
        desc.lpSurface = own.data();
        ASSERT_EQ(frame_memory_lock(&frame.memory, nullptr, &desc), DD_OK);
        const unsigned char* handed = static_cast<const unsigned char*>(desc.lpSurface);
        EXPECT_EQ(handed, c.taken ? own.data() : frame.memory.memory);
        EXPECT_EQ(desc.lPitch, 1536);
        EXPECT_EQ(frame.memory.pixels, handed) << "what the unlock shows";
        EXPECT_EQ(frame_memory_unlock(&frame.memory, c.taken ? frame.memory.memory : own.data()), FRAME_UNLOCK_REFUSED)
            << "only what the lock handed out unlocks";
        EXPECT_EQ(frame_memory_unlock(&frame.memory, handed), FRAME_UNLOCK_FRAME);
        EXPECT_EQ(frame.memory.memory[0], 0) << "the frame's own memory is not written";
    }
}

TEST(FrameMemory, TheFirstUnlockEndsTheProbeAndOnlyLaterOnesAreFrames) {
    enum Pointer { NONE, FRAMES, OTHER };
    struct Step {
        bool lock_first;
        Pointer pointer;
        FrameUnlock unlocked;
    };
    const Step steps[] = {
        {false, NONE, FRAME_UNLOCK_REFUSED},                                     // nothing locked yet
        {true, OTHER, FRAME_UNLOCK_REFUSED}, {false, NONE, FRAME_UNLOCK_PROBE},  // the lock above is still held
        {true, FRAMES, FRAME_UNLOCK_FRAME},  {true, NONE, FRAME_UNLOCK_FRAME},  {false, FRAMES, FRAME_UNLOCK_REFUSED},
    };
    Frame frame;
    unsigned char other = 0;
    int step_number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++step_number);
        DDSURFACEDESC desc = description(108);
        if (step.lock_first) {
            ASSERT_EQ(frame_memory_lock(&frame.memory, nullptr, &desc), DD_OK);
        }
        const void* pointer = step.pointer == FRAMES ? frame.memory.memory : step.pointer == OTHER ? &other : nullptr;
        EXPECT_EQ(frame_memory_unlock(&frame.memory, pointer), step.unlocked);
    }
}

}  // namespace
