// The pointer-centring state machine, driven by a clock of the test's own.
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/pointer_centring.h"

namespace {

constexpr FramePoint CENTRE = {256, 192};

// A report, and what the saver hears of it (nothing: {-1000, -1000}).
FramePoint heard(PointerCentring* centring, FramePoint point, std::uint64_t now_ms = 100000) {
    return centring_report(centring, &point, now_ms) ? point : FramePoint{-1000, -1000};
}

void expect_point(FramePoint got, FramePoint expected) {
    EXPECT_EQ(got.x, expected.x);
    EXPECT_EQ(got.y, expected.y);
}

}  // namespace

TEST(PointerCentring, TheWarpWaitsForTheFocusAndItsOwnReport) {
    PointerCentring centring;
    EXPECT_EQ(centring_start(&centring, CENTRE, true, false, 1000), CENTRING_NOTHING);
    // The window's mapping reports the pointer's old place: not the user.
    expect_point(heard(&centring, {0, 0}), {-1000, -1000});
    EXPECT_EQ(centring_tick(&centring, 1100), CENTRING_NOTHING);
    EXPECT_EQ(centring_focus_gained(&centring, 1150), CENTRING_WARP);
    // Until the warp's report comes, the old place is still reported.
    expect_point(heard(&centring, {3, 4}), {-1000, -1000});
    expect_point(heard(&centring, {255, 193}), {255, 193});
    EXPECT_EQ(centring.state, CENTRING_SETTLED);
    // Settled, every report is heard as it is, and a second focus changes nothing.
    expect_point(heard(&centring, {3, 4}), {3, 4});
    EXPECT_EQ(centring_focus_gained(&centring, 1200), CENTRING_NOTHING);
}

TEST(PointerCentring, StartsAtOnceWithTheFocusAndWithoutItAfterAWhile) {
    PointerCentring centring;
    EXPECT_EQ(centring_start(&centring, CENTRE, true, true, 0), CENTRING_WARP);
    EXPECT_EQ(centring.state, CENTRING_WAITING_FOR_WARP);
    EXPECT_EQ(centring_start(&centring, CENTRE, true, false, 0), CENTRING_NOTHING);
    EXPECT_EQ(centring_tick(&centring, FOCUS_PATIENCE_MS - 1), CENTRING_NOTHING);
    EXPECT_EQ(centring_tick(&centring, FOCUS_PATIENCE_MS), CENTRING_FOCUS_AND_WARP);
    EXPECT_EQ(centring.state, CENTRING_WAITING_FOR_WARP);
}

// A warp whose report does not come is looked after, and done again while
// the pointer is not there; a pointer that is there settles it.
TEST(PointerCentring, AWarpThatDoesNotArriveIsDoneAgain) {
    PointerCentring centring;
    std::uint64_t now = 0;
    centring_start(&centring, CENTRE, true, true, now);
    EXPECT_EQ(centring_tick(&centring, now + WARP_PATIENCE_MS - 1), CENTRING_NOTHING);
    now += WARP_PATIENCE_MS;
    EXPECT_EQ(centring_tick(&centring, now), CENTRING_LOOK);
    EXPECT_EQ(centring_looked(&centring, false, {10, 10}, now), CENTRING_WARP);
    EXPECT_EQ(centring_tick(&centring, now + 1), CENTRING_NOTHING);
    now += WARP_PATIENCE_MS;
    EXPECT_EQ(centring_tick(&centring, now), CENTRING_LOOK);
    EXPECT_EQ(centring_looked(&centring, true, CENTRE, now), CENTRING_NOTHING);
    EXPECT_EQ(centring.state, CENTRING_SETTLED);
    expect_point(heard(&centring, {10, 10}), {10, 10});
}

// When no warp moves the pointer, the centre is where the pointer rests: a
// saver that cannot warp must not end by the pointer's own resting place.
TEST(PointerCentring, WarpsThatNeverArriveLeaveTheCentreWhereThePointerRests) {
    PointerCentring centring;
    std::uint64_t now = 0;
    centring_start(&centring, CENTRE, true, true, now);
    int warps = 0;
    for (int look = 0; look < 20 && centring.state != CENTRING_SETTLED; ++look) {
        now += WARP_PATIENCE_MS;
        ASSERT_EQ(centring_tick(&centring, now), CENTRING_LOOK);
        if (centring_looked(&centring, false, {-427, 192}, now) == CENTRING_WARP) {
            ++warps;
        }
    }
    EXPECT_EQ(warps, WARPS_AGAIN);
    EXPECT_EQ(centring.state, CENTRING_SETTLED);
    expect_point(heard(&centring, {-427, 192}), CENTRE);
    expect_point(heard(&centring, {-420, 190}), {263, 190});
}

TEST(PointerCentring, WithoutWarpsTheFirstReportStandsForTheCentre) {
    PointerCentring centring;
    EXPECT_EQ(centring_start(&centring, CENTRE, false, true, 0), CENTRING_NOTHING);
    EXPECT_EQ(centring_tick(&centring, 10 * FOCUS_PATIENCE_MS), CENTRING_NOTHING);
    // A button before any move is heard where the pointer is.
    expect_point(centring_position(centring, {900, 40}), {900, 40});
    expect_point(heard(&centring, {900, 40}, PLACEMENT_PATIENCE_MS), CENTRE);
    EXPECT_EQ(centring.state, CENTRING_SETTLED);
    expect_point(heard(&centring, {901, 40}), {257, 192});
    expect_point(centring_position(centring, {880, 60}), {236, 212});
}

// A monitor that changes moves the frame under the pointer, and the X server
// moves the pointer itself to keep it on a monitor: those moves are not the
// user's. What the saver hears of each report after the change, by turn.
TEST(PointerCentring, AMonitorChangeMovesThePointerWithoutTheUser) {
    struct Report {
        std::uint64_t at_ms;
        FramePoint point;
        FramePoint heard;
    };
    constexpr FramePoint NONE = {-1000, -1000};
    struct Case {
        const char* what;
        bool can_warp;
        std::vector<Report> reports;
    } cases[] = {
        // The warp waits as for a focus, then its report settles it.
        {"with warps: dropped until the new warp's report",
         true,
         {{1, {1919, 100}, NONE},
          {FOCUS_PATIENCE_MS - 1, {600, 50}, NONE},
          {FOCUS_PATIENCE_MS + 5, {600, 50}, NONE},
          {FOCUS_PATIENCE_MS + 10, {256, 192}, {256, 192}},
          {FOCUS_PATIENCE_MS + 20, {300, 300}, {300, 300}}}},
        // Each report is the centre again while the window takes its place.
        {"without warps: the centre follows the reports for a while again",
         false,
         {{1, {-80, 500}, CENTRE},
          {PLACEMENT_PATIENCE_MS - 1, {-70, 500}, CENTRE},
          {PLACEMENT_PATIENCE_MS + 1, {-60, 500}, {266, 192}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointerCentring centring;
        centring_start(&centring, CENTRE, c.can_warp, true, 0);
        heard(&centring, c.can_warp ? CENTRE : FramePoint{900, 40});
        ASSERT_EQ(centring.state, CENTRING_SETTLED);
        const std::uint64_t moved = 1000;
        EXPECT_EQ(centring_frame_moved(&centring, c.can_warp, moved), CENTRING_NOTHING);
        for (const Report& report : c.reports) {
            centring_tick(&centring, moved + report.at_ms);
            expect_point(heard(&centring, report.point, moved + report.at_ms), report.heard);
        }
    }
}

TEST(PointerCentring, TheStillZoneIsFourByThreeAroundTheCentre) {
    PointerCentring centring;
    centring_start(&centring, CENTRE, true, true, 0);
    for (FramePoint still : {FramePoint{256, 192}, FramePoint{254, 191}, FramePoint{257, 193}}) {
        EXPECT_TRUE(centring_keeps_still(centring, still)) << still.x << "," << still.y;
    }
    for (FramePoint moved : {FramePoint{253, 192}, FramePoint{258, 192}, FramePoint{256, 190}, FramePoint{256, 194}}) {
        EXPECT_FALSE(centring_keeps_still(centring, moved)) << moved.x << "," << moved.y;
    }
}

// While the compositor places the window, a resting pointer's reported place
// jumps with it (Xwayland): each report is the centre until the window has
// kept its place for a while; then the last one holds.
TEST(PointerCentring, WithoutWarpsTheCentreFollowsTheWindowWhileItIsPlaced) {
    PointerCentring centring;
    centring_start(&centring, CENTRE, false, true, 0);
    expect_point(heard(&centring, {483, 192}, 10), CENTRE);
    centring_window_moved(&centring, 200);
    expect_point(heard(&centring, {-427, 192}, 250), CENTRE);
    EXPECT_EQ(centring_tick(&centring, 200 + PLACEMENT_PATIENCE_MS - 1), CENTRING_NOTHING);
    EXPECT_EQ(centring.state, CENTRING_ANCHORING);
    centring_tick(&centring, 200 + PLACEMENT_PATIENCE_MS);
    EXPECT_EQ(centring.state, CENTRING_SETTLED);
    expect_point(heard(&centring, {-427, 192}), CENTRE);
    expect_point(heard(&centring, {-300, 192}), {383, 192});
    // A window placed again later (a full-screen state asked again) does the same.
    centring_window_moved(&centring, 5000);
    expect_point(heard(&centring, {100, 100}, 5100), CENTRE);
    centring_tick(&centring, 5000 + PLACEMENT_PATIENCE_MS);
    expect_point(heard(&centring, {100, 101}), {256, 193});
}

// Where warps move the pointer, the window's moves change nothing.
TEST(PointerCentring, WithWarpsWindowMovesChangeNothing) {
    PointerCentring centring;
    centring_start(&centring, CENTRE, true, true, 0);
    expect_point(heard(&centring, CENTRE), CENTRE);
    centring_window_moved(&centring, 100);
    EXPECT_EQ(centring.state, CENTRING_SETTLED);
    expect_point(heard(&centring, {10, 10}, 110), {10, 10});
}

// Xwayland can report a resting pointer at the window's old place, or at its
// new one, long after the window moved: a report that jumps by a step the
// window made stands for the centre, any other move is heard. What the saver
// hears of each report, by turn, after the window's places.
TEST(PointerCentring, AReportThatJumpsWithTheWindowStandsForTheCentre) {
    struct Event {
        std::uint64_t at_ms;
        bool is_place;  // else a report
        FramePoint point;
        FramePoint heard;
    };
    constexpr FramePoint PLACE = {0, 0};  // no report: nothing heard
    const std::uint64_t late = 100 + PLACEMENT_PATIENCE_MS + 4000;
    struct Case {
        const char* what;
        bool can_warp;
        std::vector<Event> events;
    } cases[] = {
        {"the old place reported late, then the true one",
         false,
         {{0, true, {12, 12}, PLACE},
          {10, false, {900, 40}, CENTRE},
          {100, true, {0, 0}, PLACE},
          {late, false, {888, 28}, CENTRE},
          {late + 10, false, {900, 40}, CENTRE},
          {late + 20, false, {905, 40}, {261, 192}}}},
        {"anchored at the old place, the true one late",
         false,
         {{0, true, {12, 12}, PLACE},
          {100, true, {0, 0}, PLACE},
          {150, false, {888, 28}, CENTRE},
          {late, false, {900, 40}, CENTRE},
          {late + 10, false, {900, 43}, {256, 195}}}},
        {"a step of the window's from its first place, rounded off by one",
         false,
         {{0, true, {12, 12}, PLACE},
          {50, true, {0, 12}, PLACE},
          {100, true, {0, 0}, PLACE},
          {150, false, {900, 40}, CENTRE},
          {late, false, {913, 51}, CENTRE},
          {late + 10, false, {913, 60}, {256, 201}}}},
        {"a move of another step is the user's",
         false,
         {{0, true, {12, 12}, PLACE},
          {100, true, {0, 0}, PLACE},
          {150, false, {900, 40}, CENTRE},
          {late, false, {920, 40}, {276, 192}}}},
        {"where warps move the pointer, every jump is heard",
         true,
         {{0, true, {12, 12}, PLACE},
          {10, false, CENTRE, CENTRE},
          {100, true, {0, 0}, PLACE},
          {late, false, {244, 180}, {244, 180}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointerCentring centring;
        centring_start(&centring, CENTRE, c.can_warp, true, 0);
        for (const Event& event : c.events) {
            centring_tick(&centring, event.at_ms);
            if (event.is_place) {
                centring_window_placed(&centring, event.point, event.at_ms);
            } else {
                expect_point(heard(&centring, event.point, event.at_ms), event.heard);
            }
        }
    }
}
