#pragma once
// Whole-buffer compression and decompression over zlib (raw DEFLATE, zlib and gzip streams) and
// liblzma (the ".lzma" container that `xz --format=lzma` reads and writes), and the zip reader's inflate.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plat::_internal::backend::native {

// Decompression stops and fails as soon as its output passes this many bytes, so a small input cannot
// expand without bound, and memory holds no more than the output and a little (output past 16 MiB is
// decoded twice rather than grown in place). 1 GiB by default; shared with the zip reader; tests lower it.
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

// Raw DEFLATE (RFC 1951) for the zip reader: one stream from the start of `in` to its end marker, into
// `out` (replacing its contents); `consumed` receives the input bytes it took, so entries whose sizes
// follow their data can be read. Invalid when the data are not one complete deflate stream within
// `in`; OverLimit as soon as the output passes `limit`. `sizeHint` (the size a header states,
// untrusted) sizes the output, so a truthful header costs one allocation.
enum class ZipInflateResult { Ok, Invalid, OverLimit };
ZipInflateResult plat_zip_inflate(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out,
                                  std::size_t limit, std::size_t& consumed, std::size_t sizeHint = 0);

}  // namespace plat::_internal::backend::native
