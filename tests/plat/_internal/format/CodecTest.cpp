/*
 * Drives the four compression formats through Bytes::compress and Bytes::decompress, and calls the
 * native gzip and LZMA functions directly where a case needs a hand-built stream. A refusal shows
 * as a null buffer at the Bytes level, and as false with an emptied output vector at the native
 * level. The output limit outlives the test that sets it, so tests change it freely and the
 * fixture puts the default back. Other tests check the formats against the command-line tools and
 * through calls by registered name.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "plat/_internal/backend/native/Compression.h"
#include "plat/utils/_internal/Deflate.h"
#include "plat/utils/_internal/GZip.h"
#include "plat/utils/_internal/LZMA.h"
#include "plat/utils/_internal/Zlib.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Registered.h"
#include "plat/utils/TempDir.h"

namespace plat::utils::_internal {
namespace {

using utils::Bytes;
using utils::CompressionAlgorithm;
namespace native = plat::_internal::backend::native;

const CompressionAlgorithm kAll[] = {CompressionAlgorithm::DEFLATE, CompressionAlgorithm::GZIP,
                                     CompressionAlgorithm::LZMA, CompressionAlgorithm::ZLIB};

// The seed fixes the contents, so a failure repeats with the same bytes. Each 32-bit random number
// is cut to its low byte.
rt::Ref<Bytes> randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    auto b = Bytes::alloc(static_cast<std::int32_t>(n));
    for (std::size_t i = 0; i < n; ++i) b->getData()[i] = static_cast<std::uint8_t>(rng());
    return b;
}

std::string contents(const rt::Ref<Bytes>& b) { return std::string(reinterpret_cast<const char*>(b->getData()), b->span().size()); }

rt::Ref<Bytes> readFile(const std::string& path) { return Bytes::fromFile(rt::String(path)); }

struct CodecTest : testing_::Registered {
    // Without this reset a test that ends with a small limit, such as 1 byte, would make later
    // tests see valid data refused.
    void TearDown() override {
        native::plat_compression_set_output_limit(native::kDefaultDecompressLimit);
        Registered::TearDown();
    }
};

TEST_F(CodecTest, RoundTripsLeaveTheInputAlone) {
    // A real file: zlib's header, present wherever this builds.
    auto real = readFile("/usr/include/zlib.h");
    ASSERT_TRUE(real);
    std::vector<rt::Ref<Bytes>> inputs = {Bytes::alloc(0), Bytes::ofString(rt::String("x")), randomBytes(1 << 20, 7), real};
    for (CompressionAlgorithm a : kAll) {
        for (const auto& in : inputs) {
            // A copy, not a second reference: it is the only way to notice a codec that writes
            // into its input buffer.
            std::string before = contents(in);
            auto packed = Bytes::compress(in, a);
            ASSERT_TRUE(packed) << static_cast<int>(a) << " " << in->length;
            auto back = Bytes::decompress(packed, a);
            ASSERT_TRUE(back) << static_cast<int>(a) << " " << in->length;
            EXPECT_EQ(contents(back), before);
            EXPECT_EQ(contents(in), before);
        }
    }
    EXPECT_FALSE(Deflate::compress(nullptr));
    EXPECT_FALSE(LZMA::decompress(nullptr));
}

TEST_F(CodecTest, OnlyTheFirstLengthBytesCount) {
    // A buffer whose storage is longer than its length (as a byte array's may be).
    auto text = Bytes::ofString(rt::String("payload-and-trailing-garbage"));
    // Shares the storage of the longer text but states a length of 7, which covers just "payload".
    // A codec that went by the storage size would bring the trailing text back too.
    auto shortView = rt::make<Bytes>(7, text->b);
    for (CompressionAlgorithm a : kAll) EXPECT_EQ(contents(Bytes::decompress(Bytes::compress(shortView, a), a)), "payload");
}

TEST_F(CodecTest, BadInputGivesNull) {
    auto garbage = Bytes::ofString(rt::String("this is not compressed data at all, not in any format"));
    for (CompressionAlgorithm a : kAll) EXPECT_FALSE(Bytes::decompress(garbage, a)) << static_cast<int>(a);
    EXPECT_FALSE(LZMA::decompress(garbage));
    // Truncated streams.
    auto data = randomBytes(5000, 3);
    for (CompressionAlgorithm a : kAll) {
        auto packed = Bytes::compress(data, a);
        // The five missing bytes are still in the shared storage, so a decoder that ignored the
        // length would succeed. For gzip the cut falls inside the 8-byte trailer, after the
        // compressed data; for zlib it takes the 4-byte checksum and one byte more.
        auto cut = rt::make<Bytes>(packed->length - 5, packed->b);
        EXPECT_FALSE(Bytes::decompress(cut, a)) << static_cast<int>(a);
        // Zero bytes are not a stream. This differs from the compressed form of an empty buffer,
        // which has to decode to an empty buffer.
        EXPECT_FALSE(Bytes::decompress(Bytes::alloc(0), a)) << static_cast<int>(a);
    }
}

TEST_F(CodecTest, DecompressionStopsAtTheOutputLimit) {
    auto zeros = Bytes::alloc(1 << 20);  // compresses to about a kilobyte
    // One byte less than the data needs, so a limit that is off by one shows up here or in the
    // exact case below.
    native::plat_compression_set_output_limit((1 << 20) - 1);
    for (CompressionAlgorithm a : kAll) {
        auto bomb = Bytes::compress(zeros, a);
        ASSERT_TRUE(bomb);
        EXPECT_FALSE(Bytes::decompress(bomb, a)) << static_cast<int>(a);
    }
    native::plat_compression_set_output_limit(1 << 20);  // exactly enough
    for (CompressionAlgorithm a : kAll) EXPECT_TRUE(Bytes::decompress(Bytes::compress(zeros, a), a)) << static_cast<int>(a);
    auto one = Bytes::ofString(rt::String("x"));
    // A limit of 0 means that no output is allowed, not that there is no limit: the one-byte
    // result is refused at 0 and accepted at 1.
    for (std::size_t limit : {0, 1}) {
        native::plat_compression_set_output_limit(limit);
        for (CompressionAlgorithm a : kAll)
            EXPECT_EQ(static_cast<bool>(Bytes::decompress(Bytes::compress(one, a), a)), limit == 1) << static_cast<int>(a);
    }
}

// Output past 16 MiB is decoded twice, the second time into a buffer of its exact size: the whole of
// it arrives, and the limit holds to the byte. (The zlib formats share one inflate loop; gzip stands
// for them.)
TEST_F(CodecTest, LargeOutputArrivesWhole) {
    // Three bytes past 16 MiB, so the output is over the threshold and its size is not a round
    // one.
    const std::size_t n = (std::size_t{16} << 20) + 3;
    auto data = Bytes::alloc(static_cast<std::int32_t>(n));
    std::uint8_t* d = data->getData();
    // The marks change value and stand 4099 bytes apart, a distance that no power of two divides,
    // so a block that is lost, repeated or misplaced does not line up with its neighbours.
    for (std::size_t i = 0; i < n; i += 4099) d[i] = static_cast<std::uint8_t>(i / 4099 + 1);
    for (CompressionAlgorithm a : {CompressionAlgorithm::GZIP, CompressionAlgorithm::LZMA}) {
        auto packed = Bytes::compress(data, a);
        ASSERT_TRUE(packed) << static_cast<int>(a);
        for (std::size_t limit : {n - 1, n}) {
            native::plat_compression_set_output_limit(limit);
            auto back = Bytes::decompress(packed, a);
            ASSERT_EQ(static_cast<bool>(back), limit == n) << static_cast<int>(a);
            if (back) {
                ASSERT_EQ(static_cast<std::size_t>(back->length), n);
                EXPECT_EQ(std::memcmp(back->getData(), d, n), 0) << static_cast<int>(a);
            }
        }
    }
}

// A ".lzma" header may state the size of its data (all ones: not stated). The decoder holds the data to
// a stated size, and one past the output limit is refused.
TEST_F(CodecTest, LzmaStatedSize) {
    std::vector<std::uint8_t> plain(5000, 'q'), packed, out;
    ASSERT_TRUE(native::plat_lzma_compress(plain, packed));
    // Overwrites the size field, which follows one property byte and four dictionary-size bytes,
    // lowest byte first. For 5000, which is 0x1388, p[5] becomes 0x88 and p[6] becomes 0x13. Works
    // on a copy, so every case starts from the same stream.
    auto stating = [&](std::uint64_t size) {
        std::vector<std::uint8_t> p = packed;
        for (int i = 0; i < 8; ++i) p[5 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        return p;
    };
    // The data is 5000 bytes long. A stated 4999 fails because the data runs on, and 5001 because
    // it ends early although the limit of 6000 would allow it. With a limit of 4999 the true size
    // is refused, and so is a stated size of 2 to the power 40.
    struct Case {
        std::uint64_t stated;
        std::size_t limit;
        bool ok;
    } cases[] = {
        {5000, 5000, true}, {~std::uint64_t{0}, 5000, true}, {4999, 5000, false},
        {5001, 6000, false}, {5000, 4999, false}, {std::uint64_t{1} << 40, 5000, false},
    };
    for (const auto& c : cases) {
        native::plat_compression_set_output_limit(c.limit);
        EXPECT_EQ(native::plat_lzma_decompress(stating(c.stated), out), c.ok) << c.stated << " " << c.limit;
        // The vector is shared by all cases, so a refusal must empty it: the third case would
        // otherwise still show the 5000 bytes of the second.
        EXPECT_EQ(out.size(), c.ok ? plain.size() : 0) << c.stated << " " << c.limit;
    }
}

// Several gzip members in a row decode to their contents joined, as `gzip -d` gives them.
TEST_F(CodecTest, GzipMembersAreAllDecoded) {
    auto member = [](const std::string& text) {
        std::vector<std::uint8_t> out;
        native::plat_gzip_compress({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, out);
        return std::string(out.begin(), out.end());
    };
    std::string ab = member("a") + member("b");
    // What follows a complete member decides the result. A lone 0x1f, the first byte of the gzip
    // signature, counts as a member begun and fails the whole input, while zeros or 0x7e are left
    // unread and the first member stands. The limit counts all members together: "a" and "b" each
    // fit in 1 byte, but their sum does not.
    struct Case {
        const char* name;
        std::string input;
        const char* result;  // null: refused
        std::size_t limit = native::kDefaultDecompressLimit;
    } cases[] = {
        {"two members", ab, "ab"},
        {"three, one empty", member("a") + member("") + member("c"), "ac"},
        {"second cut short", ab.substr(0, ab.size() - 3), nullptr},
        {"second only begun", member("a") + "\x1f", nullptr},
        {"second header only", member("a") + member("b").substr(0, 10), nullptr},
        {"trailing zeros left unread", member("a") + std::string(4, '\0'), "a"},
        {"one byte left unread", member("hello") + "\x7e", "hello"},
        {"limit spans the members", ab, nullptr, 1},
        {"limit exactly met", ab, "ab", 2},
    };
    for (const auto& c : cases) {
        native::plat_compression_set_output_limit(c.limit);
        // The stale 'x' shows that the output is replaced on success and cleared on refusal, not
        // appended to.
        std::vector<std::uint8_t> out{'x'};
        // A buffer of exactly the input's size: a read past its end is a read past the allocation.
        std::vector<std::uint8_t> input(c.input.begin(), c.input.end());
        bool ok = native::plat_gzip_decompress(input, out);
        EXPECT_EQ(ok, c.result != nullptr) << c.name;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.result ? c.result : "") << c.name;
    }
}

// The standard tools read what we write, and we read what they write.
TEST_F(CodecTest, InteroperatesWithGzipAndXz) {
    testing_::TempDir dir;
    std::string plain = dir.file("plain", std::string(3000, 'q') + "tail");
    auto original = readFile(plain);
    struct Tool {
        CompressionAlgorithm algorithm;
        const char* compress;    // file -> file.z
        const char* decompress;  // ours.z -> ours
    };
    // xz writes its own container by default, so the older format has to be named in both
    // directions.
    for (Tool t : {Tool{CompressionAlgorithm::GZIP, "gzip -c '%s' > '%s'", "gzip -dc '%s' > '%s'"},
                   Tool{CompressionAlgorithm::LZMA, "xz --format=lzma -c '%s' > '%s'", "xz --format=lzma -dc '%s' > '%s'"}}) {
        char cmd[1024];
        std::string theirs = plain + ".theirs";
        std::snprintf(cmd, sizeof cmd, t.compress, plain.c_str(), theirs.c_str());
        // A tool that is not installed also gives a nonzero status, so the test fails instead of
        // being skipped.
        ASSERT_EQ(std::system(cmd), 0) << cmd;
        auto read = Bytes::decompress(readFile(theirs), t.algorithm);
        ASSERT_TRUE(read) << cmd;
        EXPECT_EQ(contents(read), contents(original));

        auto ours = Bytes::compress(original, t.algorithm);
        std::string oursPath = dir.file("ours", contents(ours));
        std::string outPath = plain + ".out";
        std::snprintf(cmd, sizeof cmd, t.decompress, oursPath.c_str(), outPath.c_str());
        ASSERT_EQ(std::system(cmd), 0) << cmd;
        EXPECT_EQ(contents(readFile(outPath)), contents(original));
    }
}

TEST_F(CodecTest, ByName) {
    auto in = Bytes::ofString(rt::String("by name"));
    rt::Dynamic z = call("plat._internal.format.Zlib", "compress", {rt::Dynamic(in)});
    EXPECT_EQ(contents(call("plat._internal.format.Zlib", "decompress", {z}).as<Bytes>()), "by name");
    // An argument that is not a buffer counts as null.
    EXPECT_TRUE(call("plat._internal.format.GZip", "decompress", {rt::Dynamic("text")}).isNull());
    const rt::EnumInfo* e = rt::Type::resolveEnum("plat.utils.CompressionAlgorithm");
    ASSERT_NE(e, nullptr);
    // A fifth algorithm would fail here, whereas the loops over kAll would pass it by unnoticed.
    EXPECT_EQ(e->constructors.size(), 4u);
    EXPECT_EQ(e->value("ZLIB").index, 3);
    EXPECT_EQ(utils::CompressionAlgorithms::toString(CompressionAlgorithm::ZLIB), "CompressionAlgorithm.ZLIB");
}

}  // namespace
}  // namespace plat::utils::_internal
