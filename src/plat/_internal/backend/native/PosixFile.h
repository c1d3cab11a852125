#pragma once
// The one whole-file reader of the process: every decoder and every reader of a path goes through it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace plat::_internal::backend::native {

// The largest file a reader takes by default: a buffer's length is a 32-bit count.
inline constexpr std::size_t kFileReadLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// The whole content of the regular file at `path` (empty for an empty file). Nothing, with the reason in
// plat_get_error(), when the path is empty or holds a NUL, names no regular file (a directory, FIFO or
// device answers at once, without waiting for a writer: the open does not block), cannot be read, or
// holds more than `limit` bytes. A file that grows while it is read is read to its end, within the limit.
std::optional<std::vector<std::uint8_t>> plat_file_read_all(const std::string& path,
                                                            std::size_t limit = kFileReadLimit);
// The same read into storage the caller owns, for a reader that keeps the bytes in a form of its own
// (no zero fill, no copy): `storage(n)` gives room for n bytes, keeping the bytes it held before; it is
// asked once for the file's stated size, and again for more only when the file turns out longer. The
// number of bytes read, or nothing as plat_file_read_all gives it.
std::optional<std::size_t> plat_file_read_all_into(const std::string& path, std::size_t limit,
                                                   const std::function<std::uint8_t*(std::size_t)>& storage);

// An open file descriptor, closed with its owner; -1 when there is none.
class FileDescriptor {
public:
    FileDescriptor() noexcept = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();
    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    int release() noexcept;

private:
    int fd_ = -1;
};

// What opening a path beneath a folder came to.
enum class FileBeneath : std::uint8_t {
    Opened,
    // The path leads out of the folder: it is absolute, climbs above the folder, or passes a symbolic link
    // that is absolute or leads out; or the folder is the root of the file system. Nothing was opened.
    Outside,
    // The folder or the path could not be opened (a path that names nothing); the reason is in plat_get_error().
    Failed,
};

// How a path is opened beneath a folder: by the kernel (openat2 with RESOLVE_BENEATH), or by a walk that
// opens one component at a time without following links (O_NOFOLLOW), follows each link itself and keeps
// its own stack of the folders it passed, so ".." never leaves the folder. The kernel's way is taken where
// the kernel has it; the walk where it answers ENOSYS or EPERM, and wherever a test asks for it.
enum class BeneathOpen : std::uint8_t { Kernel, Walk };
void plat_file_set_beneath_open(BeneathOpen how);

// Opens `path` for reading beneath `folder` (relative to the working directory; "" is the working
// directory), as the one reader opens a path: non-blocking, so a FIFO never waits for a writer. `path` is
// taken from the folder; ".." and symbolic links may be used in it as long as every step stays in the
// folder. The folder itself is opened as given, its own links followed.
FileBeneath plat_file_open_beneath(const std::string& folder, const std::string& path, FileDescriptor& out);

// The read of plat_file_read_all_into, of a file already open; `name` names it in the reasons.
std::optional<std::size_t> plat_file_read_open_into(const FileDescriptor& file, const std::string& name, std::size_t limit,
                                                    const std::function<std::uint8_t*(std::size_t)>& storage);
// The read of plat_file_read_all_into, of `path` opened beneath `folder`; `outside` tells whether the path
// led out of the folder (nothing was read).
std::optional<std::size_t> plat_file_read_beneath_into(const std::string& folder, const std::string& path,
                                                       std::size_t limit,
                                                       const std::function<std::uint8_t*(std::size_t)>& storage,
                                                       bool& outside);
std::optional<std::vector<std::uint8_t>> plat_file_read_beneath(const std::string& folder, const std::string& path,
                                                                bool& outside, std::size_t limit = kFileReadLimit);

}  // namespace plat::_internal::backend::native
