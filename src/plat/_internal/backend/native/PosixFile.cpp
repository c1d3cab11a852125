#include "plat/_internal/backend/native/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "plat/_internal/backend/native/Error.h"

namespace plat::_internal::backend::native {
namespace {

// Closes the descriptor when the read is over, whichever way it ends.
struct Fd {
    explicit Fd(int v) : fd(v) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { ::close(fd); }
    int get() const { return fd; }
    int fd;
};

std::nullopt_t fail(const std::string& path, const char* what) {
    plat_set_error(path + ": " + what);
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> plat_file_read_all_into(const std::string& path, std::size_t limit,
                                                   const std::function<std::uint8_t*(std::size_t)>& storage) {
    if (path.empty() || path.find('\0') != std::string::npos) return fail(path, "invalid path");
    // Non-blocking, so that opening a FIFO never waits for a writer; the type check below rejects it.
    int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (raw < 0) return fail(path, std::strerror(errno));
    Fd fd(raw);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(path, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail(path, "not a regular file");
    if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > limit) return fail(path, "file too large");
    // Read to the end, not just st_size bytes: the file may grow or shrink meanwhile, and files of the
    // kernel's pseudo file systems state no size at all. Once the expected size is read, a small probe
    // tells whether more follows before anything is grown.
    std::size_t size = static_cast<std::size_t>(st.st_size);
    std::uint8_t* out = storage(size);
    std::size_t pos = 0;
    for (;;) {
        if (pos == size) {
            std::uint8_t probe[4096];
            ssize_t extra = ::read(fd.get(), probe, sizeof probe);
            if (extra < 0 && errno == EINTR) continue;
            if (extra == 0) break;
            if (extra < 0) return fail(path, std::strerror(errno));
            if (pos + static_cast<std::size_t>(extra) > limit) return fail(path, "file too large");
            size = std::min(std::max(size * 2, pos + static_cast<std::size_t>(extra)), limit);
            out = storage(size);
            std::memcpy(out + pos, probe, static_cast<std::size_t>(extra));
            pos += static_cast<std::size_t>(extra);
            continue;
        }
        ssize_t n = ::read(fd.get(), out + pos, size - pos);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(path, std::strerror(errno));
        }
        if (n == 0) break;
        pos += static_cast<std::size_t>(n);
    }
    return pos;
}

std::optional<std::vector<std::uint8_t>> plat_file_read_all(const std::string& path, std::size_t limit) {
    std::vector<std::uint8_t> out;
    std::optional<std::size_t> n = plat_file_read_all_into(path, limit, [&](std::size_t size) {
        out.resize(size);
        return out.data();
    });
    if (!n) return std::nullopt;
    out.resize(*n);
    return out;
}

std::optional<std::string> plat_file_real_path(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string out(real);
    std::free(real);
    return out;
}

}  // namespace plat::_internal::backend::native
