#pragma once
// Whole-buffer compression and decompression over zlib (raw DEFLATE, zlib and gzip streams) and
// liblzma (the ".lzma" container that `xz --format=lzma` reads and writes).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plat::_internal::backend::native {

// Decompression stops and fails once its output would pass this many bytes, so a small input cannot
// expand without bound. 1 GiB by default; shared with the zip reader; tests lower it.
constexpr std::size_t kDefaultDecompressLimit = std::size_t{1} << 30;
std::size_t plat_compression_get_output_limit();
void plat_compression_set_output_limit(std::size_t limit);

// Each writes the whole result into `out` (replacing its contents) and answers true, or answers false
// (and leaves `out` empty) when the library fails, the input is not complete valid data of the format,
// or the output would pass the limit. The input is never changed. gzip input may hold several members,
// decoded one after another into one result, as `gzip -d` does.
bool plat_deflate_compress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);
bool plat_deflate_decompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);
bool plat_zlib_compress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);
bool plat_zlib_decompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);
bool plat_gzip_compress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);
bool plat_gzip_decompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);
bool plat_lzma_compress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);
bool plat_lzma_decompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);

}  // namespace plat::_internal::backend::native
