// The choice of renderer: the cheapest path that is really there. On a GPU
// that is SDL's accelerated renderer; where OpenGL would itself be drawn by
// the processor (llvmpipe, as under Xvfb) it costs far more than SDL's
// software renderer drawing straight into the X framebuffer, so that one is
// taken.
// An X server without DRI2 or DRI3 can only offer processor-drawn OpenGL;
// asking it costs nothing, while starting OpenGL to ask its renderer's name
// costs start-up time and memory (docs/benchmarks.md), so that second
// question is asked only where a GPU may be there.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "platform/desktop/settings.h"
#include "platform/x11/x11_screen.h"
#include "platform/x11/x_window.h"

namespace {

// False only when the window is on an X server that surely has no direct
// rendering; other systems and unknowns are left to the OpenGL question.
bool server_may_have_gpu(SDL_Window* window) {
    XWindowOf x;
    if (!x_window_of(window, &x)) {
        return true;
    }
    // libX11 is loaded with SDL; it is looked up rather than linked.
    typedef int (*QueryExtension)(Display*, const char*, int*, int*, int*);
    QueryExtension query = reinterpret_cast<QueryExtension>(dlsym(RTLD_DEFAULT, "XQueryExtension"));
    if (query == nullptr) {
        return true;
    }
    int opcode = 0;
    int event = 0;
    int error = 0;
    return query(x.display, "DRI3", &opcode, &event, &error) || query(x.display, "DRI2", &opcode, &event, &error);
}

bool opengl_is_software(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    typedef const unsigned char* (*GetString)(unsigned int);
    GetString get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) {
        return false;
    }
    const unsigned GL_RENDERER_NAME = 0x1F01;
    const char* name = reinterpret_cast<const char*>(get_string(GL_RENDERER_NAME));
    return name != nullptr && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                               std::strstr(name, "Software Rasterizer") || std::strstr(name, "SWR"));
}

// The software renderer hands each frame to the X server in memory both
// share, where the server offers MIT-SHM; a server that does not (a remote
// display) is sent every frame over the connection, which costs both sides
// several times the CPU. That is worth one line, once a run.
void say_if_no_shared_memory(SDL_Window* window) {
    static bool said = false;
    XWindowOf x;
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (said || !x_window_of(window, &x) || XQueryExtension(x.display, "MIT-SHM", &opcode, &event, &error)) {
        return;
    }
    said = true;
    std::fprintf(stderr,
                 "ashfly: the X server offers no shared memory (MIT-SHM), as on a remote display: every frame is "
                 "sent over the connection, at several times the CPU\n");
}

}  // namespace

// ASHFLY_X11_RENDERER=software or accelerated skips the choice, for measuring.
SDL_Renderer* make_renderer(SDL_Window* window) {
    X11Renderer wanted = x11_renderer_setting();
    bool want_software = wanted == X11_RENDERER_SOFTWARE;
    bool want_accelerated = wanted == X11_RENDERER_ACCELERATED;
    if (want_accelerated || (!want_software && server_may_have_gpu(window))) {
        SDL_Renderer* accelerated =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (accelerated != nullptr && (want_accelerated || !opengl_is_software(accelerated))) {
            return accelerated;
        }
        if (accelerated != nullptr) {
            SDL_DestroyRenderer(accelerated);
        }
    }
    // Read once, at the window's first framebuffer: set before it is made.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* software = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (software != nullptr) {
        say_if_no_shared_memory(window);
    }
    return software;
}
