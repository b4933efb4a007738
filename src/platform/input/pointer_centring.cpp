// The pointer-centring state machine.
#include "platform/input/pointer_centring.h"

namespace {

// Each request for a warp passes through here, so that WARP_PATIENCE_MS counts from the latest
// one. The step is handed back for the caller to return; warps_left is left to centring_looked.
CentringStep warp(PointerCentring* centring, CentringStep step, std::uint64_t now_ms) {
    centring->state = CENTRING_WAITING_FOR_WARP;
    centring->since_ms = now_ms;
    return step;
}

// The warp's own report: the middle of the centre pixel, give or take the
// rounding of a scaled window.
bool near_centre(const PointerCentring& centring, FramePoint point) {
    return centring_keeps_still(centring, point);
}

// The pointer rests at the point: it stands for the centre.
void anchor_at(PointerCentring* centring, FramePoint point) {
    // With the centre at (256, 192) and the pointer resting at (300, 150), the offset is (-44,
    // 42); a later report of (310, 150) is then heard as (266, 192).
    centring->offset = FramePoint{centring->centre.x - point.x, centring->centre.y - point.y};
    centring->anchored = true;
}

// Whether a step between two reports is one the window made between two of
// its places, either way, give or take the rounding into frame coordinates.
bool is_window_step(const PointerCentring& centring, FramePoint step) {
    // Ordered pairs cover both directions: places (0, 0) and (40, 10) match a step of (41, 10) or
    // (-40, -9), but not (43, 10). With fewer than two places known, nothing matches.
    for (int from = 0; from < centring.window_places_known; ++from) {
        for (int to = 0; to < centring.window_places_known; ++to) {
            int dx = centring.window_places[to].x - centring.window_places[from].x;
            int dy = centring.window_places[to].y - centring.window_places[from].y;
            if (from != to && step.x - dx >= -1 && step.x - dx <= 1 && step.y - dy >= -1 && step.y - dy <= 1) {
                return true;
            }
        }
    }
    return false;
}

bool placement_over(const PointerCentring& centring, std::uint64_t now_ms) {
    // The subtraction is unsigned, so now_ms must not lie before since_ms: the difference would
    // wrap and the patience would seem over.
    return now_ms - centring.since_ms >= PLACEMENT_PATIENCE_MS;
}

}  // namespace

// The whole record is cleared, the window's places included, so a place told before this call is
// forgotten.
CentringStep centring_start(PointerCentring* centring, FramePoint centre, bool can_warp, bool focused,
                            std::uint64_t now_ms) {
    *centring = PointerCentring{};
    centring->centre = centre;
    centring->since_ms = now_ms;
    centring->warps_left = WARPS_AGAIN;
    centring->can_warp = can_warp;
    if (!can_warp) {
        centring->state = CENTRING_ANCHORING;
        return CENTRING_NOTHING;
    }
    centring->state = CENTRING_WAITING_FOR_FOCUS;
    return focused ? warp(centring, CENTRING_WARP, now_ms) : CENTRING_NOTHING;
}

CentringStep centring_frame_moved(PointerCentring* centring, bool can_warp, std::uint64_t now_ms) {
    centring->since_ms = now_ms;
    centring->warps_left = WARPS_AGAIN;
    // Reports are compared with the centre unshifted while a warp is awaited, so an old offset
    // must not survive. The window's places and the last report are kept.
    centring->offset = FramePoint{0, 0};
    centring->anchored = false;
    centring->can_warp = can_warp;
    centring->state = can_warp ? CENTRING_WAITING_FOR_FOCUS : CENTRING_ANCHORING;
    return CENTRING_NOTHING;
}

bool centring_keeps_still(const PointerCentring& centring, FramePoint heard) {
    // For a centre of (256, 192) this is x 254 to 257 and y 191 to 193.
    return heard.x >= centring.centre.x - 2 && heard.x <= centring.centre.x + 1 && heard.y >= centring.centre.y - 1 &&
           heard.y <= centring.centre.y + 1;
}

CentringStep centring_focus_gained(PointerCentring* centring, std::uint64_t now_ms) {
    // Focus that comes back later does not pull the pointer to the centre again.
    if (centring->state != CENTRING_WAITING_FOR_FOCUS) {
        return CENTRING_NOTHING;
    }
    return warp(centring, CENTRING_WARP, now_ms);
}

void centring_window_moved(PointerCentring* centring, std::uint64_t now_ms) {
    // Each further move restarts the patience. The offset and anchored stay, so centring_tick can
    // settle again without a new report.
    if (!centring->can_warp && (centring->state == CENTRING_ANCHORING || centring->state == CENTRING_SETTLED)) {
        centring->state = CENTRING_ANCHORING;
        centring->since_ms = now_ms;
    }
}

void centring_window_placed(PointerCentring* centring, FramePoint place, std::uint64_t now_ms) {
    FramePoint* places = centring->window_places;
    // A repeated place is not stored, as it would push out an older one that is_window_step may
    // still need; the patience restarts all the same.
    if (centring->window_places_known == 0 || places[0].x != place.x || places[0].y != place.y) {
        for (int older = WINDOW_PLACES_KEPT - 1; older > 0; --older) {
            places[older] = places[older - 1];
        }
        places[0] = place;
        if (centring->window_places_known < WINDOW_PLACES_KEPT) {
            ++centring->window_places_known;
        }
    }
    centring_window_moved(centring, now_ms);
}

CentringStep centring_tick(PointerCentring* centring, std::uint64_t now_ms) {
    std::uint64_t waited = now_ms - centring->since_ms;
    // Without a report there is no offset yet, so anchoring goes on past the patience and the
    // first report, however late, becomes the centre.
    if (centring->state == CENTRING_ANCHORING && centring->anchored && placement_over(*centring, now_ms)) {
        centring->state = CENTRING_SETTLED;
        return CENTRING_NOTHING;
    }
    if (centring->state == CENTRING_WAITING_FOR_FOCUS && waited >= FOCUS_PATIENCE_MS) {
        return warp(centring, CENTRING_FOCUS_AND_WARP, now_ms);
    }
    if (centring->state == CENTRING_WAITING_FOR_WARP && waited >= WARP_PATIENCE_MS) {
        // State and time stay as they are, so each tick asks again until centring_looked answers
        // or a report settles it.
        return CENTRING_LOOK;
    }
    return CENTRING_NOTHING;
}

CentringStep centring_looked(PointerCentring* centring, bool at_centre, FramePoint pointer, std::uint64_t now_ms) {
    if (centring->state != CENTRING_WAITING_FOR_WARP) {
        return CENTRING_NOTHING;
    }
    if (at_centre) {
        centring->state = CENTRING_SETTLED;
        return CENTRING_NOTHING;
    }
    // The first warp and eight more, each given 150 ms, make at least 1350 ms before the pointer's
    // own place is accepted.
    if (centring->warps_left > 0) {
        --centring->warps_left;
        return warp(centring, CENTRING_WARP, now_ms);
    }
    // The warps do not arrive: the pointer stays where it is, and so does
    // the saver until it moves.
    anchor_at(centring, pointer);
    centring->state = CENTRING_SETTLED;
    return CENTRING_NOTHING;
}

bool centring_report(PointerCentring* centring, FramePoint* point, std::uint64_t now_ms) {
    switch (centring->state) {
    case CENTRING_WAITING_FOR_FOCUS:
        return false;
    case CENTRING_WAITING_FOR_WARP:
        if (!near_centre(*centring, *point)) {
            return false;
        }
        centring->state = CENTRING_SETTLED;
        break;
    case CENTRING_ANCHORING:
        // The new offset maps this very report onto the centre, so no movement is heard while
        // anchoring, not even from the report that ends it.
        anchor_at(centring, *point);
        if (placement_over(*centring, now_ms)) {
            centring->state = CENTRING_SETTLED;
        }
        break;
    case CENTRING_SETTLED:
        if (!centring->can_warp && centring->reported &&
            is_window_step(*centring,
                           FramePoint{point->x - centring->last_report.x, point->y - centring->last_report.y})) {
            anchor_at(centring, *point);
        }
        break;
    }
    // Kept before the offset is applied: is_window_step needs the difference of two raw reports,
    // which a changed offset would distort. Dropped reports do not get here.
    centring->last_report = *point;
    centring->reported = true;
    *point = centring_position(*centring, *point);
    return true;
}

FramePoint centring_position(const PointerCentring& centring, FramePoint point) {
    return FramePoint{point.x + centring.offset.x, point.y + centring.offset.y};
}
