#include "plat/_internal/backend/native/PosixFile.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

#include "plat/_internal/backend/native/Error.h"

namespace plat::_internal::backend::native {
namespace {

// How the one reader opens a file: non-blocking, so that opening a FIFO never waits for a writer (the
// type check of the read refuses it).
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
// As many symbolic links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

std::atomic<BeneathOpen> gBeneathOpen{BeneathOpen::Kernel};

std::nullopt_t fail(const std::string& path, const char* what) {
    plat_set_error(path + ": " + what);
    return std::nullopt;
}

FileBeneath failed(const std::string& path, int error) {
    plat_set_error(path + ": " + std::strerror(error));
    return FileBeneath::Failed;
}

// The kernel's way: every step of the resolution must stay beneath the folder's descriptor, or the open
// fails with EXDEV; -1 with errno when it fails.
int openBeneathByKernel(int folder, const std::string& path) {
    open_how how{};
    how.flags = kReadFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0;; ++attempt) {
        long fd = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // EAGAIN: a rename elsewhere raced with a ".." step, and the kernel asks for another try.
        if (errno != EAGAIN || attempt == 8) return -1;
    }
}

std::deque<std::string> componentsOf(std::string_view path) {
    std::deque<std::string> parts;
    for (std::size_t start = 0;;) {
        std::size_t slash = path.find('/', start);
        parts.emplace_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return parts;
        start = slash + 1;
    }
}

// The walk: one component at a time beneath the folder's descriptor. No open follows a link: each link
// is read and its target walked in its place, and ".." steps back along the folders the walk itself
// opened, so no rename can move it out of the folder.
FileBeneath openBeneathByWalk(int folder, const std::string& path, FileDescriptor& out) {
    std::vector<FileDescriptor> passed;  // the folders below `folder` the walk stands in, innermost last
    auto here = [&] { return passed.empty() ? folder : passed.back().get(); };
    std::deque<std::string> rest = componentsOf(path);
    int links = 0;
    while (!rest.empty()) {
        std::string name = std::move(rest.front());
        rest.pop_front();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (passed.empty()) return FileBeneath::Outside;
            passed.pop_back();
            continue;
        }
        struct stat st {};
        if (::fstatat(here(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return failed(path, errno);
        if (S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks) return failed(path, ELOOP);
            std::string target(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096, '\0');
            ssize_t n = ::readlinkat(here(), name.c_str(), target.data(), target.size());
            if (n < 0) return failed(path, errno);
            if (n == 0 || static_cast<std::size_t>(n) >= target.size()) return failed(path, ENOENT);
            target.resize(static_cast<std::size_t>(n));
            if (target.front() == '/') return FileBeneath::Outside;
            std::deque<std::string> parts = componentsOf(target);
            rest.insert(rest.begin(), parts.begin(), parts.end());
            continue;
        }
        if (rest.empty()) {
            FileDescriptor file(::openat(here(), name.c_str(), kReadFlags | O_NOFOLLOW));
            if (!file) return failed(path, errno);
            out = std::move(file);
            return FileBeneath::Opened;
        }
        FileDescriptor next(::openat(here(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) return failed(path, errno);
        passed.push_back(std::move(next));
    }
    // The path ends in a folder: that is opened, for the reader to refuse as not a regular file.
    FileDescriptor last(::openat(here(), ".", kReadFlags));
    if (!last) return failed(path, errno);
    out = std::move(last);
    return FileBeneath::Opened;
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::release() noexcept { return std::exchange(fd_, -1); }

void plat_file_set_beneath_open(BeneathOpen how) { gBeneathOpen.store(how); }

FileBeneath plat_file_open_beneath(const std::string& folder, const std::string& path, FileDescriptor& out) {
    out = FileDescriptor();
    if (path.find('\0') != std::string::npos || folder.find('\0') != std::string::npos) {
        plat_set_error(path + ": invalid path");
        return FileBeneath::Failed;
    }
    if (path.empty()) return failed(path, ENOENT);
    if (path.front() == '/') return FileBeneath::Outside;
    const std::string where = folder.empty() ? std::string(".") : folder;
    FileDescriptor dir(::open(where.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return failed(where, errno);
    // A folder that is the root of the file system, by whatever name, holds nothing: everything lies in it.
    struct stat self {}, top {};
    if (::fstat(dir.get(), &self) != 0 || ::stat("/", &top) != 0) return failed(where, errno);
    if (self.st_dev == top.st_dev && self.st_ino == top.st_ino) return FileBeneath::Outside;
    if (gBeneathOpen.load() == BeneathOpen::Kernel) {
        FileDescriptor file(openBeneathByKernel(dir.get(), path));
        if (file) {
            out = std::move(file);
            return FileBeneath::Opened;
        }
        if (errno == EXDEV) return FileBeneath::Outside;
        // Without openat2 (a kernel before 5.6) the walk serves from now on; a filter that forbids the
        // call (EPERM) is asked again each time, as a lone EPERM may have had another cause.
        if (errno == ENOSYS) gBeneathOpen.store(BeneathOpen::Walk);
        else if (errno != EPERM) return failed(path, errno);
    }
    return openBeneathByWalk(dir.get(), path, out);
}

std::optional<std::size_t> plat_file_read_beneath_into(const std::string& folder, const std::string& path,
                                                       std::size_t limit,
                                                       const std::function<std::uint8_t*(std::size_t)>& storage,
                                                       bool& outside) {
    FileDescriptor fd;
    FileBeneath opened = plat_file_open_beneath(folder, path, fd);
    outside = opened == FileBeneath::Outside;
    if (outside) return fail(path, "leads out of its folder");
    if (opened == FileBeneath::Failed) return std::nullopt;
    return plat_file_read_open_into(fd, path, limit, storage);
}

std::optional<std::vector<std::uint8_t>> plat_file_read_beneath(const std::string& folder, const std::string& path,
                                                                bool& outside, std::size_t limit) {
    std::vector<std::uint8_t> out;
    std::optional<std::size_t> n = plat_file_read_beneath_into(folder, path, limit, [&](std::size_t size) {
        out.resize(size);
        return out.data();
    }, outside);
    if (!n) return std::nullopt;
    out.resize(*n);
    return out;
}

std::optional<std::size_t> plat_file_read_all_into(const std::string& path, std::size_t limit,
                                                   const std::function<std::uint8_t*(std::size_t)>& storage) {
    if (path.empty() || path.find('\0') != std::string::npos) return fail(path, "invalid path");
    FileDescriptor fd(::open(path.c_str(), kReadFlags));
    if (!fd) return fail(path, std::strerror(errno));
    return plat_file_read_open_into(fd, path, limit, storage);
}

std::optional<std::size_t> plat_file_read_open_into(const FileDescriptor& fd, const std::string& path, std::size_t limit,
                                                    const std::function<std::uint8_t*(std::size_t)>& storage) {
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

}  // namespace plat::_internal::backend::native
