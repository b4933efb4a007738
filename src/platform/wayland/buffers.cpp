// Each output's wl_shm buffers of XRGB8888 (the byte order of the 32-bit
// frame: blue, green, red, unused), in one anonymous shared-memory file per
// output: two for the frame, one for a black output, whose picture never
// changes. They are made when a surface gets its size and again only when
// that size changes, never per frame; the compositor gives each back
// (release) once it has shown the next. Every way their making can fail
// says so on stderr, once.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/wayland/wayland_screen.h"

namespace {

void on_release(void* data, wl_buffer*) {
    static_cast<WaylandBuffer*>(data)->busy = false;
}

const wl_buffer_listener buffer_listener = {on_release};

// The memory of the buffers, one mapping whose first buffer starts it.
std::size_t mapping_size(const WaylandOutput* output) {
    const WaylandBuffer& first = output->buffers[0];
    std::size_t count = output->buffers[1].buffer != nullptr ? 2 : 1;
    return static_cast<std::size_t>(first.stride) * static_cast<std::size_t>(first.height) * count;
}

// The ways making an output's buffers can fail, each said once a run: the
// output stays black (or keeps its last picture), and each frame tries again.
enum BufferFailure { BUFFERS_TOO_LARGE, BUFFERS_NO_FILE, BUFFERS_NO_SIZE, BUFFERS_NO_MAPPING, BUFFER_FAILURES };
bool failure_said[BUFFER_FAILURES];

void report_buffer_failure(BufferFailure way, int width, int height, const char* step, int error) {
    if (failure_said[way]) {
        return;
    }
    failure_said[way] = true;
    std::fprintf(stderr, "ashfly: cannot make an output's buffers (%d x %d): %s%s%s\n", width, height, step,
                 error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
}

}  // namespace

bool make_output_buffers(WaylandOutput* output, int width, int height, int count) {
    destroy_output_buffers(output);
    std::size_t one =
        static_cast<std::size_t>(width > 0 ? width : 0) * 4 * static_cast<std::size_t>(height > 0 ? height : 0);
    std::size_t total = one * static_cast<std::size_t>(count);
    if (one == 0 || count < 1 || count > 2 || total > static_cast<std::size_t>(INT32_MAX)) {
        report_buffer_failure(BUFFERS_TOO_LARGE, width, height, "no pool of wl_shm holds them", 0);
        return true;
    }
    int stride = width * 4;
    int file = memfd_create("ashfly-frame", MFD_CLOEXEC);
    if (file < 0) {
        report_buffer_failure(BUFFERS_NO_FILE, width, height, "memfd_create", errno);
        return true;
    }
    if (ftruncate(file, static_cast<off_t>(total)) != 0) {
        report_buffer_failure(BUFFERS_NO_SIZE, width, height, "ftruncate", errno);
        close(file);
        return true;
    }
    void* memory = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (memory == MAP_FAILED) {
        report_buffer_failure(BUFFERS_NO_MAPPING, width, height, "mmap", errno);
        close(file);
        return true;
    }
    wl_shm_pool* pool = wl_shm_create_pool(wayland_screen.shm, file, static_cast<std::int32_t>(total));
    for (int i = 0; i < count; ++i) {
        WaylandBuffer& buffer = output->buffers[i];
        buffer.pixels =
            reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(memory) + one * static_cast<std::size_t>(i));
        buffer.width = width;
        buffer.height = height;
        buffer.stride = stride;
        buffer.busy = false;
        buffer.bars_drawn = false;
        buffer.buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(one * static_cast<std::size_t>(i)),
                                                  width, height, stride, WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(buffer.buffer, &buffer_listener, &buffer);
    }
    // The buffers keep the pool's memory; the pool and the file can go.
    wl_shm_pool_destroy(pool);
    close(file);
    return false;
}

void destroy_output_buffers(WaylandOutput* output) {
    if (output->buffers[0].buffer == nullptr) {
        return;
    }
    std::size_t size = mapping_size(output);
    void* memory = output->buffers[0].pixels;
    for (WaylandBuffer& buffer : output->buffers) {
        if (buffer.buffer != nullptr) {
            wl_buffer_destroy(buffer.buffer);
        }
        buffer = WaylandBuffer{};
    }
    munmap(memory, size);
}

WaylandBuffer* idle_output_buffer(WaylandOutput* output) {
    for (WaylandBuffer& buffer : output->buffers) {
        if (buffer.buffer != nullptr && !buffer.busy) {
            return &buffer;
        }
    }
    return nullptr;
}
