/*
 * Builds small zip archives in memory, byte by byte, and checks what AssetBundle makes of them:
 * either the entries it holds or the exact error text. A case usually chains calls on Zip, turns
 * the string into Bytes, loads it, and compares describe() or thrownText() with the expected text.
 * Later tests read archives made by the zip command line tool and load files through futures that
 * settle while an application's update event is dispatched. The decompression limit is shared
 * global state, so the fixture puts the default back after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "Registered.h"
#include "TempDir.h"
#include "plat/_internal/backend/native/Compression.h"
#include "plat/app/Application.h"
#include "plat/app/Future.h"
#include "plat/ui/Window.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/Bytes.h"

namespace plat::utils {
namespace {

using plat::testing_::thrownText;
using rt::String;
namespace native = plat::_internal::backend::native;

// Hand-built archives: local headers only, then an end-of-central-directory record.
struct Zip {
    // Bytes written so far. Tests patch fields in place at offsets that hold for the first entry
    // only: method at 8, compressed size at 18, uncompressed size at 22, with the name starting at
    // 30.
    std::string out;
    // Little-endian, low byte first: 0x0102 becomes the bytes 2, 1. u32 builds on this, so
    // 0x04034B50 comes out as "PK\3\4".
    static std::string u16(unsigned v) { return {char(v & 255), char(v >> 8)}; }
    static std::string u32(unsigned v) { return u16(v & 0xFFFF) + u16(v >> 16); }
    static std::string deflate(const std::string& s) {
        auto c = Bytes::compress(Bytes::ofString(String(s)), CompressionAlgorithm::DEFLATE);  // ASCII input
        return std::string(reinterpret_cast<const char*>(c->getData()), static_cast<size_t>(c->length));
    }
    // Descriptor forms of a streamed entry (flag 8), whose header states no size.
    enum Descriptor { Bare, Signed, Wide, Wrong };
    // Appends one local header with its name, extra field and body, and returns the same object so
    // that calls can be chained. Content is deflated only for method 8; with another method number
    // the bytes go in as given, which lets a case claim a method its data does not follow. The
    // checksum is written as zero throughout, so the cases that load rely on it not being
    // compared.
    Zip& entry(const std::string& name, const std::string& content, unsigned method = 0, unsigned flags = 0,
               const std::string& extra = "", Descriptor descriptor = Bare) {
        std::string body = method == 8 ? deflate(content) : content;
        bool streamed = flags & 8;
        // Flag 8 zeroes only the compressed size. The uncompressed size still goes into the
        // header, so a reader has to find the end of the body from the deflate stream or the
        // descriptor.
        unsigned size = streamed ? 0 : unsigned(body.size());
        out += u32(0x04034B50) + u16(20) + u16(flags) + u16(method) + u32(0) + u32(0) + u32(size) +
               u32(unsigned(content.size())) + u16(unsigned(name.size())) + u16(unsigned(extra.size())) + name +
               extra + body;
        // Wrong overstates the compressed size by one byte and leaves the rest of the descriptor
        // well formed.
        unsigned packed = unsigned(body.size()) + (descriptor == Wrong);
        if (!streamed) return *this;
        // The signature is optional in a descriptor: Bare starts straight at the checksum, the
        // other three forms put the signature first.
        out += (descriptor == Bare ? "" : u32(0x08074B50)) + u32(0);
        // Wide stores each size in eight bytes, the low half and then a zero high half, as zip64
        // does.
        if (descriptor == Wide) out += u32(packed) + u32(0) + u32(unsigned(content.size())) + u32(0);
        else out += u32(packed) + u32(unsigned(content.size()));
        return *this;
    }
    // The end record is 22 bytes, a signature and 18 zeros, so it states no entries even when some
    // precede it. Entries must therefore be found by walking the local headers. It leaves the
    // object unchanged.
    std::string end() const { return out + u32(0x06054B50) + std::string(18, '\0'); }
};

// Copies raw bytes rather than going through String, so zero bytes and bytes above 127 reach the
// reader as they are.
rt::Ref<Bytes> bytes(const std::string& s) {
    auto b = Bytes::alloc(static_cast<int32_t>(s.size()));
    std::copy(s.begin(), s.end(), b->getData());
    return b;
}

// Walks paths in order but looks contents up by name. A name stored twice is therefore listed
// twice with the content that was kept: "r" holding 1 and then 2 gives "r=2;r=2;".
std::string describe(const rt::Ref<AssetBundle>& b) {
    std::string s;
    for (int32_t i = 0; i < b->paths->length(); ++i) {
        String name = b->paths->get(i).toString();
        auto d = b->data->get(name.view()).as<Bytes>();
        s += name.str() + "=" + (d ? d->toString().str() : "null") + ";";
    }
    return s;
}

struct AssetBundleTest : plat::testing_::Registered {
    void TearDown() override {
        // The limit outlives a test, so a lowered one would make later tests fail on archives of
        // ordinary size.
        native::plat_compression_set_output_limit(native::kDefaultDecompressLimit);
        Registered::TearDown();
    }
};

TEST_F(AssetBundleTest, HandBuiltArchives) {
    std::string big(5000, 'x');
    // The cut lengths are chosen by field. For "a.txt", 33 bytes keep the 30-byte header and three
    // of the five name bytes, while 10 bytes stop inside the header. An extra field needs a
    // four-byte id and length, so "ab" alone is too short, and a stated length of 9 with two bytes
    // present overruns.
    struct Case {
        std::string name;
        std::string archive;
        std::string result;  // the bundle, or the error
    } cases[] = {
        {"empty", Zip().end(), ""},
        {"stored then deflated", Zip().entry("a.txt", "AA").entry("sub/b.txt", "BBB", 8).end(), "a.txt=AA;sub/b.txt=BBB;"},
        {"directory", Zip().entry("d/", "").end(), "d/=;"},
        {"repeated", Zip().entry("r", "1").entry("r", "2").end(), "r=2;r=2;"},
        {"descriptor signed", Zip().entry("s", "SSSS", 8, 8, "", Zip::Signed).entry("t", "T").end(), "s=SSSS;t=T;"},
        {"descriptor bare", Zip().entry("s", "SSSS", 8, 8, "", Zip::Bare).entry("t", "T").end(), "s=SSSS;t=T;"},
        {"stored, sizes in header and descriptor",
         [] { Zip z; z.entry("s", "SSSS", 0, 8, "", Zip::Signed); z.out.replace(18, 4, Zip::u32(4)); return z.entry("t", "T").end(); }(),
         "s=SSSS;t=T;"},
        {"stored, size only in descriptor", Zip().entry("s", "SSSS", 0, 8, "", Zip::Signed).end(),
         "Unsupported stored entry with a data descriptor: s"},
        {"zip64 descriptor", Zip().entry("s", "SSSS", 8, 8, Zip::u16(1) + Zip::u16(16) + std::string(16, '\0'), Zip::Wide).entry("t", "T").end(),
         "s=SSSS;t=T;"},
        {"wide descriptor without zip64", Zip().entry("s", "SSSS", 8, 8, "", Zip::Wide).end(), "Invalid Zip Data"},
        {"descriptor sizes wrong", Zip().entry("s", "SSSS", 8, 8, "", Zip::Wrong).entry("t", "T").end(), "Invalid Zip Data"},
        {"descriptor cut", Zip().entry("s", "SSSS", 8, 8, "", Zip::Signed).out.substr(0, 40), "Eof"},
        {"zip64 sizes", [] { Zip z; z.entry("z", "Z"); z.out.replace(18, 8, std::string(8, '\xff')); return z.end(); }(),
         "Unsupported zip64 archive"},
        {"prefixed (self-extracting)", "#!/bin/sh\nexit 0\n" + Zip().entry("a", "A").end(),
         "Unsupported zip archive with a prefix (self-extracting)"},
        {"extra ok", Zip().entry("e", "E", 0, 0, Zip::u16(1) + Zip::u16(2) + "ab").end(), "e=E;"},
        {"not zip", "hello world, not a zip", "Invalid Zip Data"},
        {"method 12", Zip().entry("m", "M", 12).end(), "Unsupported compression 12"},
        {"encrypted", Zip().entry("m", "M", 0, 1).end(), "Unsupported flags 1"},
        {"extra too long", Zip().entry("e", "E", 0, 0, Zip::u16(1) + Zip::u16(9) + "ab").end(), "Invalid extra fields data"},
        {"extra stub", Zip().entry("e", "E", 0, 0, "ab").end(), "Invalid extra fields data"},
        {"truncated", Zip().entry("a.txt", "AAAA").out.substr(0, 33), "Eof"},
        {"truncated header", Zip().entry("a.txt", "AAAA").out.substr(0, 10), "Eof"},
        {"bad deflate", [] { Zip z; z.entry("x", "\xff\xff\xff", 0); z.out[8] = 8; return z.end(); }(),
         "Invalid deflated data: x"},
    };
    for (const auto& c : cases) {
        std::string got;
        // got stays empty when loading throws, and error stays empty when it does not, so one
        // expected string serves both outcomes.
        std::string error = thrownText([&] { got = describe(AssetBundle::fromBytes(bytes(c.archive))); });
        EXPECT_EQ(error.empty() ? got : error, c.result) << c.name;
    }
    // Trailing bytes after the end record are never read.
    EXPECT_EQ(describe(AssetBundle::fromBytes(bytes(Zip().entry("a", "A").end() + "garbage"))), "a=A;");

    std::string bomb = Zip().entry("big", big, 8).end();
    // Each entry is 3000 bytes, under the limit of 4096, but together they make 6000: the limit
    // applies to the whole archive, not to each entry.
    std::string pair = Zip().entry("a", big.substr(0, 3000), 8).entry("b", big.substr(0, 3000), 8).end();
    native::plat_compression_set_output_limit(4096);
    EXPECT_EQ(thrownText([&] { AssetBundle::fromBytes(bytes(bomb)); }), "Zip data over size limit");
    EXPECT_EQ(thrownText([&] { AssetBundle::fromBytes(bytes(pair)); }), "Zip data over size limit");
    // The limit is inclusive, so 5000 bytes pass at a limit of 5000.
    native::plat_compression_set_output_limit(5000);
    EXPECT_EQ(AssetBundle::fromBytes(bytes(bomb))->data->get("big").as<Bytes>()->length, 5000);
    EXPECT_TRUE(AssetBundle::loadFromBytes(bytes(Zip().end()))->isComplete);
}

// An entry that inflates past the limit is refused at once when its header says so, and otherwise as
// soon as its output passes the limit: a stream cut short after that point is never read to its end.
TEST_F(AssetBundleTest, InflatingStopsAtTheLimit) {
    constexpr unsigned kLimit = 4096;
    const std::string zeros(kLimit + 1, '\0');
    // Rewrites the uncompressed size in the first header. The archive is taken by value, so the
    // one passed in can be reused.
    auto stating = [](std::string archive, unsigned size) { return archive.replace(22, 4, Zip::u32(size)); };
    // Stored first so that the two bytes go in untouched, then relabelled as deflated. Getting the
    // size error rather than a deflate error shows that the stated size is checked before
    // inflating.
    std::string notDeflate = stating(Zip().entry("z", "\xff\xff").end(), kLimit + 1);
    notDeflate[8] = 8;
    std::string over = Zip().entry("z", zeros, 8).end();
    std::string streamed = Zip().entry("z", zeros, 8, 8).end();
    std::string stream = Zip::deflate(std::string(50000, 'x'));
    // Storing the shortened stream makes the header's compressed size match what is there. The
    // stated uncompressed size is then the small packed length, so the header gives no hint that
    // the output passes the limit.
    std::string cut = Zip().entry("x", stream.substr(0, stream.size() - 8)).end();
    cut[8] = 8;  // deflated, its stream cut short
    struct Case {
        const char* name;
        std::string archive;
        std::string result;
    } cases[] = {
        {"stated size over", over, "Zip data over size limit"},
        {"stated size over, data not even deflate", notDeflate, "Zip data over size limit"},
        {"stated size understated", stating(over, 10), "Zip data over size limit"},
        {"size only in the descriptor", streamed, "Zip data over size limit"},
        {"cut short after the limit", cut, "Zip data over size limit"},
        {"exactly the limit", Zip().entry("z", zeros.substr(1), 8).end(), "z=4096;"},
        {"stated size overstated", stating(Zip().entry("z", zeros.substr(1), 8).end(), kLimit + 1),
         "Zip data over size limit"},
    };
    native::plat_compression_set_output_limit(kLimit);
    for (const auto& c : cases) {
        std::string got;
        std::string error = thrownText([&] {
            auto b = AssetBundle::fromBytes(bytes(c.archive));
            got = "z=" + std::to_string(b->data->get("z").as<Bytes>()->length) + ";";
        });
        EXPECT_EQ(error.empty() ? got : error, c.result) << c.name;
    }
    // Under the default limit the cut stream is read to where it breaks off.
    native::plat_compression_set_output_limit(native::kDefaultDecompressLimit);
    EXPECT_EQ(thrownText([&] { AssetBundle::fromBytes(bytes(cut)); }), "Invalid deflated data: x");
}

// Returns what the command prints to standard output. The exit status is not passed on, so callers
// judge a command by its output or by the files it leaves.
std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

TEST_F(AssetBundleTest, ArchivesOfTheZipTool) {
    plat::testing_::TempDir dir;
    std::filesystem::create_directories(dir.path / "src/sub");
    dir.file("src/a.txt", std::string(3000, 'a') + "end");
    // The name is UTF-8 beyond ASCII, and the content starts with a zero byte, hence the explicit
    // length of 4.
    dir.file("src/sub/\xc3\xa9t\xc3\xa9.bin", std::string("\0\1\2\3", 4) + std::string(2000, 'z'));
    std::string cd = "cd '" + (dir.path / "src").string() + "' && ";
    // The archives are written beside src, not in it, so they do not pack themselves. Writing to a
    // pipe keeps the tool from going back to fill in sizes, which yields entries with data
    // descriptors.
    run(cd + "zip -qr ../deflated.zip . && zip -qr0 ../stored.zip . && zip -qr - . > ../piped.zip");
    // Read from a pipe, the tool writes zip64 headers, which bundles never need.
    run(cd + "printf 1 | zip -q -0 > ../zip64.zip && printf 'stub' | cat - ../stored.zip > ../sfx.zip");
    EXPECT_EQ(thrownText([&] { AssetBundle::fromFile(String((dir.path / "zip64.zip").string())); }), "Unsupported zip64 archive");
    EXPECT_EQ(thrownText([&] { AssetBundle::fromFile(String((dir.path / "sfx.zip").string())); }),
              "Unsupported zip archive with a prefix (self-extracting)");
    for (const char* name : {"deflated.zip", "stored.zip", "piped.zip"}) {
        std::string zip = (dir.path / name).string();
        auto b = AssetBundle::fromFile(String(zip));
        std::string order;
        for (int32_t i = 0; i < b->paths->length(); ++i) {
            std::string entry = b->paths->get(i).toString().str();
            order += entry + "\n";
            auto data = b->data->get(entry).as<Bytes>();
            ASSERT_TRUE(data) << entry;
            // Directory entries end in a slash and carry empty, non-null data; there is no source
            // file to compare them with.
            if (entry.back() == '/') {
                EXPECT_EQ(data->length, 0);
                continue;
            }
            auto source = Bytes::fromFile(String((dir.path / "src" / entry).string()));
            ASSERT_TRUE(source) << entry;
            EXPECT_EQ(data->toString().str(), source->toString().str()) << name << " " << entry;
        }
        // unzip -Z1 prints one name per line in archive order, so this checks both the set of
        // paths and their order.
        EXPECT_EQ(order, run("unzip -Z1 '" + zip + "'")) << name;
    }
}

TEST_F(AssetBundleTest, CorruptFileFailsItsFutureAndTheLoopGoesOn) {
    plat::testing_::TempDir dir;
    // Eight bytes cover the signature, version and flags, and end just before the method field, so
    // reading the header runs out of data.
    std::string path = dir.file("bad.zip", std::string("PK\3\4\24\0\0\0", 8));
    auto application = rt::make<app::Application>();
    auto attributes = rt::make<rt::Anon>();
    attributes->set("width", 32).set("height", 32).set("hidden", true);
    application->createWindow(attributes);
    auto f = AssetBundle::loadFromFile(String(path));
    auto good = AssetBundle::loadFromFile(String(dir.file("good.zip", Zip().entry("a", "A").end())));
    // The futures settle while updates are dispatched, so the loop drives them by hand. It stops
    // once both are done, or after 5000 rounds of at least a millisecond each, so a stuck load
    // fails the checks below instead of hanging.
    for (int i = 0; i < 5000 && !(f->isError && good->isComplete); ++i) {
        application->onUpdate->dispatch(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(f->isError);
    EXPECT_EQ(f->error.toString().str(), "Eof");
    ASSERT_TRUE(good->isComplete);
    EXPECT_EQ(describe(good->value.as<AssetBundle>()), "a=A;");
    // Added before the window closes, so that an exit event raised by closing it is cancelled.
    application->onExit->add([&](int32_t) { application->onExit->cancel(); });
    application->get_window()->close();
    // Clears the static reference so that the application does not carry over into later tests.
    app::Application::current.reset();
}

}  // namespace
}  // namespace plat::utils
