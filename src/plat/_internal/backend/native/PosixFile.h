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

// The absolute path of what `path` names, every symbolic link, "." and ".." resolved (relative paths
// from the working directory); nothing when it names nothing that exists.
std::optional<std::string> plat_file_real_path(const std::string& path);

}  // namespace plat::_internal::backend::native
