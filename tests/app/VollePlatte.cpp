// A full disk for one folder, loaded with LD_PRELOAD into a program under test: every write to a
// file below the folder named by WEVO_VOLL_UNTER fails with ENOSPC, as on a disk without free
// room; files elsewhere are written as usual.
#include <dlfcn.h>
#include <sys/sendfile.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IstVoll(int fd) {
    const char* unter = std::getenv("WEVO_VOLL_UNTER");
    // An empty value has to be ruled out here, because an empty prefix would match every path
    // below.
    if (!unter || !*unter) return false;
    char pfad[4096];
    const auto link = "/proc/self/fd/" + std::to_string(fd);
    // readlink writes no terminating zero, so the string is built from the returned length. Pipes
    // and sockets give names such as "pipe:[123]", which do not begin with a folder's path.
    const auto n = ::readlink(link.c_str(), pfad, sizeof pfad - 1);
    if (n <= 0) return false;
    return std::string(pfad, static_cast<std::size_t>(n)).rfind(unter, 0) == 0;
}

// RTLD_NEXT looks the name up in the libraries after this one. A plain lookup could return the
// replacement itself, which would then call itself without end.
template <typename F>
F Echt(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// Returns from the function that uses it, so it must stand before the real call.
#define WEVO_VOLL(fd)   \
    if (IstVoll(fd)) {  \
        errno = ENOSPC; \
        return -1;      \
    }

extern "C" {

ssize_t write(int fd, const void* daten, size_t n) {
    WEVO_VOLL(fd);
    // Looked up at the first call that gets this far and kept for later ones.
    static const auto echt = Echt<ssize_t (*)(int, const void*, size_t)>("write");
    return echt(fd, daten, n);
}

ssize_t pwrite(int fd, const void* daten, size_t n, off_t stelle) {
    WEVO_VOLL(fd);
    static const auto echt = Echt<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return echt(fd, daten, n, stelle);
}

// The 64-bit names are symbols of their own, so a program calling them would bypass the
// replacements above.
ssize_t pwrite64(int fd, const void* daten, size_t n, off64_t stelle) {
    WEVO_VOLL(fd);
    static const auto echt = Echt<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return echt(fd, daten, n, stelle);
}

ssize_t writev(int fd, const struct iovec* teile, int anzahl) {
    WEVO_VOLL(fd);
    static const auto echt = Echt<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return echt(fd, teile, anzahl);
}

// Only the target counts: copying out of the full folder still works.
ssize_t sendfile(int aus, int ein, off_t* stelle, size_t n) {
    WEVO_VOLL(aus);
    static const auto echt = Echt<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    return echt(aus, ein, stelle, n);
}

ssize_t sendfile64(int aus, int ein, off64_t* stelle, size_t n) {
    WEVO_VOLL(aus);
    static const auto echt = Echt<ssize_t (*)(int, int, off64_t*, size_t)>("sendfile64");
    return echt(aus, ein, stelle, n);
}

// Here the target is the third argument, unlike in sendfile, where it is the first.
ssize_t copy_file_range(int ein, off64_t* von, int aus, off64_t* nach, size_t n, unsigned int f) {
    WEVO_VOLL(aus);
    static const auto echt =
        Echt<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range");
    return echt(ein, von, aus, nach, n, f);
}
}
