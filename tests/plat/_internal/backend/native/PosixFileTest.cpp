#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "../../../utils/Registered.h"
#include "../../../utils/TempDir.h"
#include "plat/_internal/backend/native/Error.h"
#include "plat/_internal/backend/native/PosixFile.h"
#include "plat/graphics/Image.h"
#include "plat/media/AudioBuffer.h"
#include "plat/media/vorbis/VorbisFile.h"
#include "plat/text/Font.h"
#include "plat/utils/Bytes.h"

namespace plat::_internal::backend::native {
namespace {

TEST(PosixFileTest, ReadsWholeFilesWithinTheLimit) {
    testing_::TempDir dir;
    std::string data = dir.file("data.bin", std::string("\x00\x01zz", 4));
    auto all = plat_file_read_all(data);
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (std::vector<std::uint8_t>{0, 1, 'z', 'z'}));
    EXPECT_TRUE(plat_file_read_all(data, 4));

    // One byte over the cap is refused, with the reason kept for the log.
    plat_clear_error();
    EXPECT_FALSE(plat_file_read_all(data, 3));
    EXPECT_NE(plat_get_error().find("too large"), std::string::npos) << plat_get_error();

    auto empty = plat_file_read_all(dir.file("empty", ""));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    // A kernel file states no size; it is still read to its end.
    auto proc = plat_file_read_all("/proc/self/stat");
    ASSERT_TRUE(proc);
    EXPECT_FALSE(proc->empty());
}

TEST(PosixFileTest, RefusesWhatIsNotARegularFileAtOnce) {
    testing_::TempDir dir;
    std::string fifo = (dir.path / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The FIFO has no writer: a blocking open would hang here.
    for (std::string p : {fifo, dir.path.string(), std::string("/dev/null"), (dir.path / "missing").string(),
                          std::string(""), std::string("a\0b", 3)}) {
        plat_clear_error();
        EXPECT_FALSE(plat_file_read_all(p)) << p;
        EXPECT_FALSE(plat_get_error().empty()) << p;
    }
}

struct DecoderPaths : testing_::Registered {};

TEST_F(DecoderPaths, EveryDecoderRefusesAFifoAtOnce) {
    testing_::TempDir dir;
    std::string fifo = (dir.path / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const rt::String path(fifo);
    // Each reads its file through the one reader; none waits for a writer.
    EXPECT_FALSE(graphics::Image::fromFile(path));
    EXPECT_FALSE(media::AudioBuffer::fromFile(path));
    EXPECT_FALSE(media::vorbis::VorbisFile::fromFile(path));
    EXPECT_FALSE(text::Font::fromFile(path));
    EXPECT_FALSE(utils::Bytes::fromFile(path));
}

}  // namespace
}  // namespace plat::_internal::backend::native
