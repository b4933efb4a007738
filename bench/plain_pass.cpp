/*
 * Simulates one or two particle systems and draws them into a picture in memory, one frame per
 * pass, with a simple loop per particle and per pixel. A PlainRun carries the run's state from
 * pass to pass, except the random sequence, which lives behind next_random. plain_start has to
 * succeed before the first pass, and plain_end closes the run. In a pass the particles are turned,
 * drawn through one shared depth buffer and only then moved on, after which the picture is
 * presented. Results computed in double are rounded to float at fixed points, so moving a rounding
 * can change the frames.
 */
#include "plain_pass.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "particles/particle_system.h"
#include "particles/random.h"
#include "settings/settings.h"

namespace {

float to_float(double value) {
    return static_cast<float>(value);
}

// Rounds by the current rounding mode, by default to the nearest whole number with ties going to
// the even one: 2.5 gives 2 and 3.5 gives 4. A plain cast would truncate toward zero instead.
int nearest(float value) {
    return static_cast<int>(std::nearbyint(value));
}

void plain_rotate(ParticleSystem* system, RotationAngles angles) {
    const double sx = to_float(std::sin(static_cast<double>(angles.x_angle)));
    const double cx = to_float(std::cos(static_cast<double>(angles.x_angle)));
    const double sy = to_float(std::sin(static_cast<double>(angles.y_angle)));
    const double cy = to_float(std::cos(static_cast<double>(angles.y_angle)));
    const double sz = to_float(std::sin(static_cast<double>(angles.z_angle)));
    const double cz = to_float(std::cos(static_cast<double>(angles.z_angle)));
    for (Particle* p = system->next; p != nullptr; p = p->next) {
        const double x = p->local.x;
        const double y = p->local.y;
        const double z = p->local.z;
        // The turns go about z, then x, then y, and each result is rounded to float before the
        // next turn reads it. Merging them into one expression would drop those roundings.
        const double x1 = to_float(x * cz + y * sz);
        const double y1 = to_float(y * cz - x * sz);
        const double z2 = to_float(z * cx + y1 * sx);
        p->rotated.y = to_float(y1 * cx - z * sx);
        p->rotated.x = to_float(x1 * cy - z2 * sy);
        p->rotated.z = to_float(x1 * sy + z2 * cy);
    }
}

void plain_plot(PlainRun* run, int x, int y, int z, Rgb colour) {
    // The outermost pixels are left out, so a point far off screen is dropped before an index is
    // formed from it.
    if (x < 1 || x > SCREEN_WIDTH - 2 || y < 1 || y > SCREEN_HEIGHT - 2) {
        return;
    }
    const int index = y * SCREEN_WIDTH + x;
    // Smaller z is nearer. At equal z the pixel already drawn stays, so the order of drawing
    // decides ties.
    if (z >= run->depth->depth[index]) {
        return;
    }
    run->depth->depth[index] = z;
    if (run->pixel_format == PIXEL_32) {
        run->back32->pixels[index] =
            static_cast<std::uint32_t>(colour.red) << 16 | static_cast<std::uint32_t>(colour.green) << 8 | colour.blue;
    } else {
        run->back24->bytes[3 * index] = colour.blue;
        run->back24->bytes[3 * index + 1] = colour.green;
        run->back24->bytes[3 * index + 2] = colour.red;
    }
}

void plain_render(PlainRun* run, const ParticleSystem* system) {
    for (const Particle* p = system->next; p != nullptr; p = p->next) {
        const int x = nearest(p->drift.x + p->rotated.x);
        const int y = nearest(p->drift.y + p->rotated.y);
        const int z = nearest(p->drift.z + p->rotated.z);
        // Drops particles at or behind the viewer's plane, which also keeps zero out of the
        // divisions below.
        if (z <= 0) {
            continue;
        }
        const double zf = static_cast<float>(z);
        // Perspective with focal length 250 around the centre (256, 192): x = 100, y = -50 at z =
        // 500 lands on column 306, row 167.
        const int screen_y = nearest(to_float(y * 250.0 / zf + 192.0));
        const int screen_x = nearest(to_float(x * 250.0 / zf + 256.0));
        plain_plot(run, screen_x, screen_y, z, p->colour);
    }
}

float sum(float a, float b) {
    return to_float(static_cast<double>(a) + static_cast<double>(b));
}

// Uses the radii that plain_update has just stepped. The spawn angles belong to the whole system
// and move on with each respawn, so particles respawning in the same pass start from successive
// angles, in list order.
void plain_respawn(Particle* p, SpawnAngles& angles) {
    p->local.x = to_float(static_cast<double>(p->radius.x) * to_float(std::sin(static_cast<double>(angles.x_angle))));
    p->local.y = to_float(static_cast<double>(p->radius.y) * to_float(std::cos(static_cast<double>(angles.y_angle))));
    p->local.z = 0.0f;
    p->drift.x = 0.0f;
    p->drift.y = 0.0f;
    p->drift.z =
        to_float(static_cast<double>(p->radius.z) * to_float(std::sin(static_cast<double>(angles.z_angle))) + 300.0);
    // Four random draws per respawn, in the order x, y, z, life; reordering them changes every
    // later value taken from the sequence. The whole numbers 0 to 359 go to sine and cosine as
    // radians.
    p->velocity.x = to_float(std::sin(static_cast<double>(static_cast<float>(next_random() % 360))));
    p->velocity.y = to_float(std::cos(static_cast<double>(static_cast<float>(next_random() % 360))));
    p->velocity.z = to_float(std::cos(static_cast<double>(static_cast<float>(next_random() % 360))));
    p->life = next_random() % p->life_range + p->life_base;
    p->colour = p->base_colour;
    angles.x_angle = sum(angles.x_angle, p->angle_step[0]);
    angles.y_angle = sum(angles.y_angle, p->angle_step[1]);
    angles.z_angle = sum(angles.z_angle, p->angle_step[2]);
    // A full turn restarts at exactly zero; the excess is not carried over.
    if (angles.x_angle >= 6.2831855f) {
        angles.x_angle = 0.0f;
    }
    if (angles.y_angle >= 6.2831855f) {
        angles.y_angle = 0.0f;
    }
    if (angles.z_angle >= 6.2831855f) {
        angles.z_angle = 0.0f;
    }
}

void plain_update(ParticleSystem* system, SpawnAngles& angles) {
    for (Particle* p = system->next; p != nullptr; p = p->next) {
        p->drift.x = sum(p->drift.x, p->velocity.x);
        p->drift.y = sum(p->drift.y, p->velocity.y);
        p->drift.z = sum(p->drift.z, p->velocity.z);
        p->radius.x = sum(p->radius.x, p->radius_step.x);
        p->radius.y = sum(p->radius.y, p->radius_step.y);
        p->radius.z = sum(p->radius.z, p->radius_step.z);
        // The radius itself is not clamped: it may stand at or past its limit for this pass, and
        // the reversed step moves it from the next pass on.
        if (p->radius.x <= p->x_min || p->radius.x >= p->x_max) {
            p->radius_step.x = -p->radius_step.x;
        }
        if (p->radius.y <= p->y_min || p->radius.y >= p->y_max) {
            p->radius_step.y = -p->radius_step.y;
        }
        if (p->radius.z <= p->z_min || p->radius.z >= p->z_max) {
            p->radius_step.z = -p->radius_step.z;
        }
        // The test stops a channel at zero, where a further decrement would wrap round to 255.
        if (p->colour.red > 0) {
            p->colour.red--;
        }
        if (p->colour.green > 0) {
            p->colour.green--;
        }
        if (p->colour.blue > 0) {
            p->colour.blue--;
        }
        p->life--;
        // A particle entering with life 1 respawns in this same pass, and its base colour replaces
        // the faded one.
        if (p->life <= 0) {
            plain_respawn(p, angles);
        }
    }
}

// Runs once per system drawn, so with two systems the second is turned 0.01 radians further than
// the first and the angles grow by 0.02 a pass.
void plain_advance(PlainRun* run) {
    run->turn.x_angle = sum(run->turn.x_angle, 0.01f);
    run->turn.y_angle = sum(run->turn.y_angle, 0.01f);
    run->turn.z_angle = sum(run->turn.z_angle, 0.01f);
}

// In place, in flat order: each channel of rows 1 to 382 becomes the sum of
// its four flat neighbours divided by four.
void plain_blur(unsigned char* bytes, int pixel_bytes) {
    const int row = SCREEN_WIDTH * pixel_bytes;
    // The walk must run forward: the upper and left neighbours are already blurred, the right and
    // lower ones are not. Flat order means that the left neighbour of column 0 is the last pixel
    // of the row above. Rows 0 and 383 are only read, which keeps every neighbour inside the
    // buffer.
    for (int w = SCREEN_WIDTH; w < SCREEN_WIDTH * (SCREEN_HEIGHT - 1); ++w) {
        unsigned char* pixel = bytes + w * pixel_bytes;
        for (int channel = 0; channel < 3; ++channel) {
            const int total = pixel[channel - row] + pixel[channel + row] + pixel[channel - pixel_bytes] +
                              pixel[channel + pixel_bytes];
            // The division truncates, so faint trails die out: neighbours 1, 1, 1 and 0 give 3 / 4
            // = 0.
            pixel[channel] = static_cast<unsigned char>(total / 4);
        }
        if (pixel_bytes == 4) {
            pixel[3] = 0;
        }
    }
}

// Must run before each frame is drawn, or depths left from the last one would hide new particles.
void plain_reset_depth(DepthBuffer* depth) {
    for (int i = 0; i < SCREEN_PIXELS; ++i) {
        depth->depth[i] = DEPTH_FAR;
    }
}

unsigned char* back_bytes(PlainRun* run) {
    return run->pixel_format == PIXEL_32 ? reinterpret_cast<unsigned char*>(run->back32->pixels) : run->back24->bytes;
}

std::size_t back_size(const PlainRun* run) {
    return run->pixel_format == PIXEL_32 ? sizeof(BackBuffer32) : sizeof(BackBuffer24);
}

// The sink is handed the screen copy, which the next present overwrites.
void plain_present(PlainRun* run) {
    std::memcpy(run->screen, back_bytes(run), back_size(run));
    if (run->sink != nullptr) {
        run->sink(run->screen, back_size(run), run->sink_user);
    }
}

}  // namespace

// Returns true when an allocation failed and false when the run is ready. Clearing the record
// first leaves the sink null, so a caller sets its sink after this call.
bool plain_start(PlainRun* run, std::uint8_t pixel_format, std::uint8_t trail_mode, std::uint8_t system_count,
                 Rgb colour1, Rgb colour2) {
    std::memset(run, 0, sizeof *run);
    run->pixel_format = pixel_format;
    run->trail_mode = trail_mode;
    run->system_count = system_count;
    // The second system's y spawn angle starts half a turn on, where the cosine is -1 rather than
    // 1.
    run->angles2 = {0.0f, 3.1415927f, 0.0f};
    restart_random();
    run->system1 = create_system(PARTICLES_PER_SYSTEM);
    run->system2 = create_system(PARTICLES_PER_SYSTEM);
    run->depth = static_cast<DepthBuffer*>(std::malloc(sizeof(DepthBuffer)));
    run->back32 = static_cast<BackBuffer32*>(std::calloc(1, sizeof(BackBuffer32)));
    run->back24 = static_cast<BackBuffer24*>(std::calloc(1, sizeof(BackBuffer24)));
    // Sized for the 32-bit picture, the larger of the two, so it holds either format.
    run->screen = static_cast<unsigned char*>(std::calloc(1, sizeof(BackBuffer32)));
    if (!run->system1 || !run->system2 || !run->depth || !run->back32 || !run->back24 || !run->screen) {
        return true;
    }
    EmitterSetup setup = SYSTEM1_SETUP;
    setup.colour = colour1;
    seed_system(run->system1, setup, run->angles1);
    setup = SYSTEM2_SETUP;
    setup.colour = colour2;
    seed_system(run->system2, setup, run->angles2);
    plain_reset_depth(run->depth);
    return false;
}

void plain_pass(PlainRun* run) {
    if (run->system_count & 1) {
        plain_rotate(run->system1, run->turn);
        plain_advance(run);
        plain_render(run, run->system1);
        plain_update(run->system1, run->angles1);
    }
    // Both systems are drawn before either is updated, and the shared depth buffer lets the nearer
    // particle win whichever system it belongs to.
    if (run->system_count & 2) {
        plain_rotate(run->system1, run->turn);
        plain_advance(run);
        plain_rotate(run->system2, run->turn);
        plain_advance(run);
        plain_render(run, run->system1);
        plain_render(run, run->system2);
        plain_update(run->system1, run->angles1);
        plain_update(run->system2, run->angles2);
    }
    // Presenting comes before the clear, or the frame shown would be black.
    if (run->trail_mode & TRAIL_NONE) {
        plain_present(run);
        std::memset(back_bytes(run), 0, back_size(run));
        plain_reset_depth(run->depth);
    }
    // No clear here: the blurred picture stays in the back buffer, and the next pass draws over
    // it, which makes the trails.
    if (run->trail_mode & TRAIL_BOX) {
        plain_blur(back_bytes(run), run->pixel_format == PIXEL_32 ? 4 : 3);
        plain_present(run);
        plain_reset_depth(run->depth);
    }
}

void plain_end(PlainRun* run) {
    free_system(run->system1);
    free_system(run->system2);
    std::free(run->depth);
    std::free(run->back32);
    std::free(run->back24);
    std::free(run->screen);
    // Leaves null pointers behind, so the record needs a new plain_start before another pass.
    std::memset(run, 0, sizeof *run);
}
