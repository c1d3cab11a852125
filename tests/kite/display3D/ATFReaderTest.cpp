/*
 * Builds small ATF containers in memory and checks what ATFReader makes of them. container()
 * writes the bytes, and read() runs the reader in its required order: construction checks
 * signature and length, readHeader checks size and kind, and readTextures calls back for each
 * block that has data. Every payload byte holds its block's position in the list, so a test can
 * tell which block a callback was given. errorOf() turns a throw into its message for the failure
 * cases.
 */
#include "kite/display3D/_internal/ATFReader.h"

#include <gtest/gtest.h>

#include <vector>

#include "kite/KiteTest.h"
#include "kite/errors/Error.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Log.h"
#include "runtime/Thrown.h"

namespace kite::display3D::_internal {
namespace {

struct ATFReaderTest : KiteTest {
    // A container: `pad` bytes of junk first, then the header and the given blocks (each a length field and
    // that many bytes of the block's own index).
    static utils::ByteArray::Ref container(int version, int kind, int format, int wExp, int hExp, int mips,
                                           const std::vector<uint32_t>& blocks, int pad = 0) {
        // The junk is not zero, so a reader that ignored the offset would not find a signature in
        // it.
        std::vector<uint8_t> b(static_cast<size_t>(pad), 0xEE);
        b.insert(b.end(), {'A', 'T', 'F'});
        size_t lengthAt;
        // Version 0 has a three-byte length straight after the signature. Other versions put three
        // zeros, 0xFF and the version byte first and use four bytes. The length is filled in
        // later, so only its place is kept here.
        if (version == 0) {
            lengthAt = b.size();
            b.insert(b.end(), {0, 0, 0});
        } else {
            b.insert(b.end(), {0, 0, 0, 0xFF, static_cast<uint8_t>(version)});
            lengthAt = b.size();
            b.insert(b.end(), {0, 0, 0, 0});
        }
        // The length counts from here, without the signature and the length field itself.
        size_t start = b.size();
        b.insert(b.end(), {static_cast<uint8_t>(kind << 7 | format), static_cast<uint8_t>(wExp),
                           static_cast<uint8_t>(hExp), static_cast<uint8_t>(mips)});
        for (size_t i = 0; i < blocks.size(); ++i) {
            uint32_t n = blocks[i];
            // Block lengths grow with the version as well: three bytes for version 0, four
            // otherwise.
            if (version != 0) b.push_back(static_cast<uint8_t>(n >> 24));
            b.insert(b.end(), {static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
            // A huge length is written without its payload, so a test can claim 0xFFFFFFFE bytes
            // without allocating them.
            if (n < 1000) b.insert(b.end(), n, static_cast<uint8_t>(i));
        }
        uint32_t length = static_cast<uint32_t>(b.size() - start);
        size_t width = version == 0 ? 3 : 4;
        // High byte first. Three one-byte blocks in version 2 make 4 + 3 * (4 + 1) = 19, written
        // as 0, 0, 0, 19.
        for (size_t k = 0; k < width; ++k) b[lengthAt + k] = static_cast<uint8_t>(length >> (8 * (width - 1 - k)));
        auto a = utils::ByteArray::_new(0);
        for (uint8_t c : b) a->writeByte(c);
        return a;
    }

    // One callback of readTextures; first is the payload's first byte, that is, the block's
    // position in the container.
    struct Block {
        int32_t side, level, index, width, height, length, first;
        bool operator==(const Block&) const = default;
    };
    static std::vector<Block> read(const utils::ByteArray::Ref& data, uint32_t offset, int32_t w, int32_t h,
                                   bool cube = false) {
        auto reader = rt::make<ATFReader>(data, offset);
        reader->readHeader(w, h, cube);
        std::vector<Block> out;
        reader->readTextures([&](int32_t s, int32_t l, int32_t i, int32_t bw, int32_t bh, int32_t n,
                                 const rt::Ref<plat::utils::Bytes>& bytes) {
            // Taking byte 0 needs a block that is not empty; the reader makes no callback for a
            // length of zero.
            out.push_back({s, l, i, bw, bh, n, bytes->getData()[0]});
        });
        return out;
    }
    static std::string errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const rt::Thrown& t) {
            // A thrown value that is not an Error has no message field, so its what() text is used
            // instead.
            if (auto* e = dynamic_cast<errors::Error*>(t.value().asObject())) return std::string(e->message.view());
            return t.what();
        }
        return "";
    }
};

// Versions up to 2 hold three blocks per level, versions from 3 on hold four. For version 3 that
// is eight blocks over two levels; the last has level 1, index 3, half the 4 by 2 size and the
// byte 7.
TEST_F(ATFReaderTest, BlocksPerLevelFollowTheVersion) {
    struct Case {
        int version;
        int perLevel;
    } cases[] = {{0, 3}, {2, 3}, {3, 4}, {4, 4}};
    for (auto& c : cases) {
        std::vector<uint32_t> blocks(static_cast<size_t>(c.perLevel * 2), 5);
        auto blocksRead = read(container(c.version, 0, 3, 2, 1, 2, blocks), 0, 4, 2);
        ASSERT_EQ(blocksRead.size(), blocks.size()) << c.version;
        EXPECT_EQ(blocksRead.back(), (Block{0, 1, c.perLevel - 1, 2, 1, 5, c.perLevel * 2 - 1})) << c.version;
    }
}

TEST_F(ATFReaderTest, StartOffsetAndEmptyBlocksChangeNothing) {
    std::vector<uint32_t> blocks = {3, 0, 4};
    auto plain = read(container(2, 0, 5, 3, 3, 1, blocks), 0, 8, 8);
    auto shifted = read(container(2, 0, 5, 3, 3, 1, blocks, 7), 7, 8, 8);
    EXPECT_EQ(plain, shifted);
    // The empty middle block is skipped but still counts: the next one keeps index 2.
    EXPECT_EQ(plain, (std::vector<Block>{{0, 0, 0, 8, 8, 3, 0}, {0, 0, 2, 8, 8, 4, 2}}));
}

TEST_F(ATFReaderTest, CubeMapsReadSixFaces) {
    // Six faces of one level with three blocks each make 18.
    auto blocks = read(container(0, 1, 3, 2, 2, 1, std::vector<uint32_t>(18, 1)), 0, 4, 4, true);
    ASSERT_EQ(blocks.size(), 18u);
    EXPECT_EQ(blocks.back().side, 5);
}

TEST_F(ATFReaderTest, EveryFailureHasItsMessage) {
    // Builds a new container per call, so the byte changed below does not reach the other cases.
    auto good = [] { return container(2, 0, 3, 2, 2, 1, {1, 1, 1}); };
    auto tooLong = container(2, 0, 3, 2, 2, 1, {1, 1, 1});
    // Byte 8 is the top byte of the length, after the signature, three zeros, 0xFF and the
    // version.
    tooLong->b->bytes[8] = 1;  // the length field now counts 16 MiB more
    auto wrongSignature = good();
    wrongSignature->b->bytes[0] = 'B';
    // Two cases guard against overflow. 1 << 31 becomes INT32_MIN in 32 bits, so a width exponent
    // of 31 would seem to match the width INT32_MIN. A block length of 0xFFFFFFFE is -2 as a
    // signed number and would pass a signed comparison with the file's end.
    struct Case {
        std::function<void()> run;
        std::string message;
    } cases[] = {
        {[&] { rt::make<ATFReader>(wrongSignature, 0); }, "ATF signature not found"},
        {[&] { rt::make<ATFReader>(tooLong, 0); }, "ATF length exceeds byte array length"},
        {[&] { read(good(), 0, 4, 4, true); }, "ATF Cube map expected"},
        {[&] { read(container(2, 1, 3, 2, 2, 1, {}), 0, 4, 4, false); }, "ATF Cube map not expected"},
        {[&] { read(good(), 0, 4, 8); }, "ATF width and height dont match"},
        {[&] { read(container(2, 0, 3, 31, 2, 1, {}), 0, INT32_MIN, 4); }, "ATF width and height dont match"},
        {[&] { read(container(2, 0, 3, 2, 2, 1, {0xFFFFFFFE}), 0, 4, 4); }, "Block length exceeds ATF file length"},
        {[&] { rt::make<ATFReader>(good(), 500); }, "End of file was encountered"},
    };
    for (auto& c : cases) EXPECT_EQ(errorOf(c.run), c.message) << c.message;
}

TEST_F(ATFReaderTest, OtherFormatsWarnAndReadOn) {
    // The level is shared by the whole process, so it is put back for the tests that follow.
    int32_t level = plat::utils::Log::level;
    plat::utils::Log::level = 0;  // quiet: the warning is no failure
    EXPECT_EQ(read(container(2, 0, 1, 1, 1, 1, {2, 0, 0}), 0, 2, 2).size(), 1u);
    plat::utils::Log::level = level;
}

}  // namespace
}  // namespace kite::display3D::_internal
