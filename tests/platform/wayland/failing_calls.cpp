// Preloaded into the saver by the fake compositor's cases: the one call
// ASHFLY_TEST_FAILING_CALL names (memfd_create, ftruncate or mmap) fails for
// the Wayland screen's buffers (the memory file it names "ashfly-frame"),
// as it does when the process is out of files or memory; every other call
// goes through.
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

int frame_file = -1;

bool failing(const char* call) {
    const char* named = std::getenv("ASHFLY_TEST_FAILING_CALL");
    return named != nullptr && std::strcmp(named, call) == 0;
}

template <typename Call>
Call next(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int memfd_create(const char* name, unsigned flags) {
    static auto real = next<int (*)(const char*, unsigned)>("memfd_create");
    bool frame = std::strcmp(name, "ashfly-frame") == 0;
    if (frame && failing("memfd_create")) {
        errno = EMFILE;
        return -1;
    }
    int file = real(name, flags);
    if (frame) {
        frame_file = file;
    }
    return file;
}

extern "C" int ftruncate(int file, off_t length) {
    static auto real = next<int (*)(int, off_t)>("ftruncate");
    if (file == frame_file && failing("ftruncate")) {
        errno = EFBIG;
        return -1;
    }
    return real(file, length);
}

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int file, off_t offset) {
    static auto real = next<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
    if (file >= 0 && file == frame_file && failing("mmap")) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return real(address, length, protection, flags, file, offset);
}
