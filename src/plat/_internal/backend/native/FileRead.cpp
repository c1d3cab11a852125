#include "plat/_internal/backend/native/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>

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

constexpr std::size_t kMaxFile = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

}  // namespace

bool plat_bytes_read_file(const char* path, std::vector<std::uint8_t>& out) {
    out.clear();
    if (!path || !*path) return false;
    // Non-blocking, so that opening a FIFO never waits for a writer; the type check below rejects it.
    int raw = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (raw < 0) return false;
    Fd fd(raw);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size <= 0 || static_cast<std::size_t>(st.st_size) > kMaxFile) return false;
    // Read to the end, not just st_size bytes: the file may grow or shrink meanwhile. Once the expected
    // size is read, a small probe tells whether more follows before anything is grown.
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t pos = 0;
    for (;;) {
        if (pos == out.size()) {
            std::uint8_t probe[4096];
            ssize_t extra = ::read(fd.get(), probe, sizeof probe);
            if (extra < 0 && errno == EINTR) continue;
            if (extra == 0) break;
            if (extra < 0 || pos + static_cast<std::size_t>(extra) > kMaxFile) {
                out.clear();
                return false;
            }
            out.resize(std::min(std::max(out.size() * 2, pos + static_cast<std::size_t>(extra)), kMaxFile));
            std::memcpy(out.data() + pos, probe, static_cast<std::size_t>(extra));
            pos += static_cast<std::size_t>(extra);
            continue;
        }
        ssize_t n = ::read(fd.get(), out.data() + pos, out.size() - pos);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.clear();
            return false;
        }
        if (n == 0) break;
        pos += static_cast<std::size_t>(n);
    }
    out.resize(pos);
    if (pos == 0) {
        out.shrink_to_fit();
        return false;
    }
    return true;
}

}  // namespace plat::_internal::backend::native
