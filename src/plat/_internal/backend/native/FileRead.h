#pragma once
// Whole-file reads into memory.
#include <cstdint>
#include <vector>

namespace plat::_internal::backend::native {

// Reads the whole regular file at `path` into `out` (replacing its contents). False, with `out` empty,
// when the path is null or names no regular file (a directory, FIFO or device answers at once, without
// waiting for a writer), when the file cannot be read, is empty, or holds more than 2^31 - 1 bytes.
bool plat_bytes_read_file(const char* path, std::vector<std::uint8_t>& out);

}  // namespace plat::_internal::backend::native
