// The seat's keyboard and pointer as window messages for the saver window
// (platform/input/input_messages.h says which), and the cursor, hidden over
// every surface of ours.
//
// The compositor repeats no key: a held key is one press. It tells a client
// nothing of the pointer until the pointer enters one of its surfaces, and
// no client may move it: the first position reported stands for the centre
// of the still zone (platform/input/pointer_centring.h), and positions on
// every output's surface are frame coordinates through the layout
// (placement.h), so a move from the frame onto a black output counts too.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/frame_geometry.h"
#include "platform/input/input_messages.h"
#include "platform/input/pointer_centring.h"
#include "platform/input/virtual_keys.h"
#include "platform/wayland/wayland_screen.h"

namespace {

struct PointerInput {
    WaylandOutput* over;  // the output whose surface the pointer is in
    double x;             // there, in surface units
    double y;
    PointerCentring centring;
    WPARAM buttons;  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON as held
};
PointerInput pointer_input = {};

bool modifier_active(const char* name) {
    return wayland_screen.key_state != nullptr &&
           xkb_state_mod_name_is_active(wayland_screen.key_state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
}

HeldModifiers held_modifiers() {
    return HeldModifiers{modifier_active(XKB_MOD_NAME_SHIFT), modifier_active(XKB_MOD_NAME_CTRL)};
}

// --- keyboard ---

// Whether the keymap numbers its keys as the kernel does (the keymaps of
// real keyboards, evdev's): then a key code says where the key is. A
// virtual keyboard's keymap may number its keys as it pleases, and name
// them to match; three keys of every keyboard tell the two apart.
bool keymap_numbers_places(xkb_keymap* keymap) {
    struct NamedPlace {
        const char* name;
        unsigned key_code;
    };
    static const NamedPlace places[] = {{"ESC", KEY_ESC}, {"AC01", KEY_A}, {"SPCE", KEY_SPACE}};
    for (const NamedPlace& place : places) {
        if (xkb_keymap_key_by_name(keymap, place.name) != place.key_code + X_KEY_CODE_OFFSET) {
            return false;
        }
    }
    return true;
}

void on_keymap(void*, wl_keyboard*, std::uint32_t format, std::int32_t file, std::uint32_t size) {
    WaylandScreen& screen = wayland_screen;
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(file);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0);
    close(file);
    if (text == MAP_FAILED) {
        return;
    }
    xkb_keymap* keymap = xkb_keymap_new_from_string(screen.xkb, static_cast<const char*>(text),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (keymap == nullptr) {
        return;
    }
    xkb_state* state = xkb_state_new(keymap);
    if (state == nullptr) {
        xkb_keymap_unref(keymap);
        return;
    }
    xkb_state_unref(screen.key_state);
    xkb_keymap_unref(screen.keymap);
    screen.keymap = keymap;
    screen.key_state = state;
    screen.keymap_has_places = keymap_numbers_places(keymap);
}

// Keys held as the surface gets the focus were pressed before the saver:
// only what is pressed from now on counts.
void on_keyboard_enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void on_keyboard_leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}

// The symbol of the key's first level in the active layout.
unsigned first_level_keysym(xkb_keycode_t code) {
    const WaylandScreen& screen = wayland_screen;
    if (screen.keymap == nullptr || screen.key_state == nullptr) {
        return 0;
    }
    xkb_layout_index_t layout = xkb_state_key_get_layout(screen.key_state, code);
    const xkb_keysym_t* symbols = nullptr;
    if (layout == XKB_LAYOUT_INVALID ||
        xkb_keymap_key_get_syms_by_level(screen.keymap, code, layout, 0, &symbols) < 1) {
        return 0;
    }
    return symbols[0];
}

void on_key(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t key_state) {
    KeyInput input = {};
    input.key_code = wayland_screen.keymap_has_places ? key : KEY_PLACE_UNKNOWN;
    input.keysym = first_level_keysym(key + X_KEY_CODE_OFFSET);
    input.down = key_state == WL_KEYBOARD_KEY_STATE_PRESSED;
    input.repeat = false;
    // The modifiers event for this key comes after it: this is the state before.
    input.alt_held = modifier_active(XKB_MOD_NAME_ALT);
    post_saver_input(key_message(input));
}

void on_modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                  std::uint32_t locked, std::uint32_t group) {
    if (wayland_screen.key_state != nullptr) {
        xkb_state_update_mask(wayland_screen.key_state, depressed, latched, locked, 0, 0, group);
    }
}

void on_repeat_info(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener keyboard_listener = {on_keymap, on_keyboard_enter, on_keyboard_leave,
                                                on_key,    on_modifiers,      on_repeat_info};

// --- pointer ---

WaylandOutput* output_with_surface(wl_surface* surface) {
    for (WaylandOutput& output : wayland_screen.outputs) {
        if (output.in_use && output.surface != nullptr && output.surface == surface) {
            return &output;
        }
    }
    return nullptr;
}

FramePoint pointer_on_frame() {
    const WaylandOutput* frame = wayland_screen.frame_output;
    if (frame == nullptr || pointer_input.over == nullptr) {
        return FramePoint{SCREEN_CENTRE_X, SCREEN_CENTRE_Y};
    }
    OutputBuffer buffer = output_buffer(frame);
    BufferArea own = frame_buffer_area(frame, buffer);
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    scale_area_4_3(own.width, own.height, &left, &top, &width, &height);
    return frame_point_of(pointer_input.x, pointer_input.y, surface_place(pointer_input.over), surface_place(frame),
                          buffer, own.left + left, own.top + top, width, height);
}

// No compositor moves a surface of ours once it is placed, so the
// placement's patience is over from the start: the first report anchors.
constexpr std::uint64_t CENTRING_START_MS = 0;
constexpr std::uint64_t CENTRING_REPORT_MS = CENTRING_START_MS + PLACEMENT_PATIENCE_MS;

void post_pointer_move() {
    FramePoint point = pointer_on_frame();
    if (centring_report(&pointer_input.centring, &point, CENTRING_REPORT_MS)) {
        post_saver_input(motion_message(pointer_input.buttons, held_modifiers(), point));
    }
}

void on_pointer_enter(void*, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                      wl_fixed_t y) {
    // No cursor image: hidden over our surfaces.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    pointer_input.over = output_with_surface(surface);
    pointer_input.x = wl_fixed_to_double(x);
    pointer_input.y = wl_fixed_to_double(y);
    if (pointer_input.over != nullptr) {
        post_pointer_move();
    }
}

void on_pointer_leave(void*, wl_pointer*, std::uint32_t, wl_surface*) {
    pointer_input.over = nullptr;
}

void on_motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    if (pointer_input.over == nullptr) {
        return;
    }
    pointer_input.x = wl_fixed_to_double(x);
    pointer_input.y = wl_fixed_to_double(y);
    post_pointer_move();
}

void on_button(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t button_state) {
    FramePoint point = centring_position(pointer_input.centring, pointer_on_frame());
    post_saver_input(button_message(pointer_button_for(button), button_state == WL_POINTER_BUTTON_STATE_PRESSED,
                                    &pointer_input.buttons, held_modifiers(), point));
}
void on_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void on_pointer_frame(void*, wl_pointer*) {}
void on_axis_source(void*, wl_pointer*, std::uint32_t) {}
void on_axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void on_axis_discrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void on_axis_value120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

const wl_pointer_listener pointer_listener = {on_pointer_enter, on_pointer_leave, on_motion,      on_button,
                                              on_axis,          on_pointer_frame, on_axis_source, on_axis_stop,
                                              on_axis_discrete, on_axis_value120};

// --- seat ---

void start_pointer_input() {
    pointer_input = PointerInput{};
    centring_start(&pointer_input.centring, FramePoint{SCREEN_CENTRE_X, SCREEN_CENTRE_Y}, false, false,
                   CENTRING_START_MS);
}

void on_capabilities(void*, wl_seat* seat, std::uint32_t capabilities) {
    WaylandScreen& screen = wayland_screen;
    bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && screen.keyboard == nullptr) {
        screen.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(screen.keyboard, &keyboard_listener, nullptr);
    } else if (!keyboard && screen.keyboard != nullptr) {
        wl_keyboard_release(screen.keyboard);
        screen.keyboard = nullptr;
    }
    if (pointer && screen.pointer == nullptr) {
        screen.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(screen.pointer, &pointer_listener, nullptr);
    } else if (!pointer && screen.pointer != nullptr) {
        wl_pointer_release(screen.pointer);
        screen.pointer = nullptr;
        pointer_input.over = nullptr;
    }
}

void on_seat_name(void*, wl_seat*, const char*) {}

const wl_seat_listener seat_listener = {on_capabilities, on_seat_name};

}  // namespace

void bind_seat(std::uint32_t name, std::uint32_t version) {
    WaylandScreen& screen = wayland_screen;
    // 5 for wl_keyboard.release and wl_pointer.release.
    if (version < 5) {
        return;
    }
    screen.seat = static_cast<wl_seat*>(wl_registry_bind(screen.registry, name, &wl_seat_interface, 5));
    screen.seat_name = name;
    screen.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    start_pointer_input();
    wl_seat_add_listener(screen.seat, &seat_listener, nullptr);
}

void release_seat() {
    WaylandScreen& screen = wayland_screen;
    if (screen.keyboard != nullptr) {
        wl_keyboard_release(screen.keyboard);
    }
    if (screen.pointer != nullptr) {
        wl_pointer_release(screen.pointer);
    }
    if (screen.seat != nullptr) {
        wl_seat_release(screen.seat);
    }
    xkb_state_unref(screen.key_state);
    xkb_keymap_unref(screen.keymap);
    xkb_context_unref(screen.xkb);
    screen.keyboard = nullptr;
    screen.pointer = nullptr;
    screen.seat = nullptr;
    screen.key_state = nullptr;
    screen.keymap = nullptr;
    screen.xkb = nullptr;
    start_pointer_input();
}
