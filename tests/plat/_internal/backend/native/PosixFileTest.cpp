#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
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

// Opening beneath a folder: the kernel's way and the walk answer every path alike, and what either opens
// is the file inside. A path leads out by its text, through a link, or because the folder is the root of
// the file system by whatever name; one that names nothing is left to the reader.
TEST(PosixFileTest, OpensBeneathAFolderByTheKernelAndByTheWalkAlike) {
    namespace fs = std::filesystem;
    testing_::TempDir dir;
    fs::create_directories(dir.path / "root/data/sub");
    dir.file("root/data/real.txt", "real");
    const std::string outside = dir.file("outside.txt", "outside");
    fs::create_symlink("real.txt", dir.path / "root/data/in");
    fs::create_symlink("data", dir.path / "root/alias");
    fs::create_symlink("data/sub", dir.path / "root/deep");
    fs::create_symlink(outside, dir.path / "root/data/out");
    fs::create_symlink("../../outside.txt", dir.path / "root/data/up");
    fs::create_symlink("..", dir.path / "root/parent");
    fs::create_symlink("/", dir.path / "root/top");
    fs::create_symlink("loop", dir.path / "root/loop");
    fs::create_symlink("/", dir.path / "rootlink");
    ASSERT_EQ(mkfifo((dir.path / "root/data/fifo").c_str(), 0600), 0);
    const std::string root = (dir.path / "root").string();
    enum Want { Inside, Outside, Nothing };
    const struct Case {
        std::string folder, path;
        Want want;
    } cases[] = {
        {root, "data/real.txt", Inside},
        {root, "data/in", Inside},
        {root, "alias/real.txt", Inside},
        {root, "alias/../data/real.txt", Inside},  // ".." steps back from where the link led: the root
        {root, "deep/../real.txt", Inside},        // from data/sub back to data
        {root, ".//data/./real.txt", Inside},
        {root, "data/missing.txt", Nothing},
        {root, "missing/../../outside.txt", Nothing},
        {root, "loop", Nothing},
        {root, "data", Nothing},       // a folder, which the reader refuses
        {root, "data/fifo", Nothing},  // opened without waiting for a writer, then refused
        {root, "../outside.txt", Outside},
        {root, "data/../../outside.txt", Outside},
        {root, outside, Outside},
        {root, "data/out", Outside},
        {root, "data/up", Outside},
        {root, "parent/outside.txt", Outside},
        {root, "top/etc/passwd", Outside},
        {"/", "etc/passwd", Outside},
        {(dir.path / "rootlink").string(), "etc/passwd", Outside},
    };
    struct Restore {
        ~Restore() { plat_file_set_beneath_open(BeneathOpen::Kernel); }
    } restore;
    for (BeneathOpen how : {BeneathOpen::Kernel, BeneathOpen::Walk}) {
        plat_file_set_beneath_open(how);
        const char* way = how == BeneathOpen::Kernel ? "kernel" : "walk";
        for (const Case& c : cases) {
            bool led = false;
            std::optional<std::vector<std::uint8_t>> read = plat_file_read_beneath(c.folder, c.path, led);
            EXPECT_EQ(led, c.want == Outside) << way << ": " << c.path << " in " << c.folder;
            EXPECT_EQ(read.has_value(), c.want == Inside) << way << ": " << c.path;
            if (read) {
                EXPECT_EQ(std::string(read->begin(), read->end()), "real") << way << ": " << c.path;
            }
        }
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
