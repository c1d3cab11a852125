// The data file reader: trimming, line splitting, the two JSON lines, the design size and the keys.
#include <gtest/gtest.h>

#include <string>

#include "kite/display/BitmapData.h"
#include "player/_internal/FrameSoundData.h"
#include "runtime/Json.h"
#include "runtime/Thrown.h"

namespace player {
namespace {

using _internal::frameIndexOf;
using _internal::readFrameSoundData;

// The reader gets the file's text as an argument, so this path only supplies the name in its
// messages. The expected errors below spell the same path out, so the two must change together.
const char* kFile = "data/vorpelline.dat";
// The JSON reader's own words for text of the wrong shape.
const std::string kStructure =
    "The JSON document has an improper structure: missing or superfluous commas, braces, missing keys, etc.";

TEST(FrameSoundDataTest, ReadsTheDesignSizeAndTheSongs) {
    // Both line endings and surrounding white space must give the same record. Fractions are cut
    // rather than rounded, so a height of 479.99 reads as 479. A second line that is absent or not
    // an object counts as an empty song table, not as an error.
    struct Case {
        const char* name;
        std::string text;
        int width, height;
        const char* songs;  // line 2 as the record holds it
    };
    const Case cases[] = {
        {"lf", "{\"width\":640,\"height\":480}\n{\"0\":\"dawn\",\"16\":\"none\"}\n", 640, 480, R"({"0":"dawn","16":"none"})"},
        {"crlf", "{\"width\":640,\"height\":480}\r\n{\"0\":\"dawn\",\"16\":\"none\"}\r\n", 640, 480,
         R"({"0":"dawn","16":"none"})"},
        {"padded", "  \n\t{\"width\":640,\"height\":480}\n{\"0\":\"dawn\"}\n\n  ", 640, 480, R"({"0":"dawn"})"},
        {"third line ignored", "{\"width\":64,\"height\":48}\n{\"1\":\"a\"}\nnot json at all", 64, 48, R"({"1":"a"})"},
        {"fraction cut off", "{\"width\":640.9,\"height\":479.99}\n{}", 640, 479, "{}"},
        {"one line, no songs", "{\"width\":300,\"height\":300,\"other\":true}", 300, 300, "{}"},
        {"line 2 not an object", "{\"width\":300,\"height\":300}\n[1,2]", 300, 300, "{}"},
        {"largest", "{\"width\":16384,\"height\":1}\n{}", 16384, 1, "{}"},
        {"a repeated key's last value", "{\"width\":1,\"height\":480,\"width\":640}\n{\"0\":\"a\",\"0\":\"b\"}", 640, 480,
         R"({"0":"b"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _internal::FrameSoundData d = readFrameSoundData(c.text, kFile);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        // This has to be an assertion that ends the test, because the next line dereferences the
        // record.
        ASSERT_TRUE(d.clipInfo);
        EXPECT_EQ(rt::Json::stringify(d.clipInfo->get("frame_sound")).str(), c.songs);
    }
    // The record keeps line 1's numbers as they were.
    auto d = readFrameSoundData("{\"width\":640.9,\"height\":480}\n{}", kFile);
    // Only the record's copy keeps the fraction: the width field for the same input is 640.
    EXPECT_EQ(d.clipInfo->get("width").asDouble(), 640.9);
    EXPECT_TRUE(d.clipInfo->get("height").isInt());
}

// Each error names the file and the file's line, whatever white space leads the text.
TEST(FrameSoundDataTest, BadFilesFailWithTheirReason) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // the thrown text
    };
    const std::string size = "Invalid design size in data/vorpelline.dat at line 1";
    const Case cases[] = {
        {"width 0", "{\"width\":0,\"height\":480}\n{}", size},
        {"width -5", "{\"width\":-5,\"height\":480}\n{}", size},
        {"width 20000", "{\"width\":20000,\"height\":480}\n{}", size},
        {"below one pixel", "{\"width\":0.5,\"height\":480}\n{}", size},
        {"missing height", "{\"width\":640}\n{}", size},
        {"text width", "{\"width\":\"640\",\"height\":480}\n{}", size},
        {"infinite width", "{\"width\":1e999,\"height\":480}\n{}", size},
        {"line 1 not an object", "[640,480]\n{}", size},
        {"size after blank lines", "\n \n{\"width\":0,\"height\":480}\n{}", "Invalid design size in data/vorpelline.dat at line 3"},
        {"empty file", "", "Invalid JSON in data/vorpelline.dat at line 1, column 1: Empty: no JSON found"},
        {"white space only", " \r\n \n", "Invalid JSON in data/vorpelline.dat at line 1, column 1: Empty: no JSON found"},
        {"line 1 not JSON", "width=640\n{}", "Invalid JSON in data/vorpelline.dat at line 1, column 1: " + kStructure},
        {"line 2 not JSON", "{\"width\":640,\"height\":480}\n{0:dawn}", "Invalid JSON in data/vorpelline.dat at line 2, column 2: " + kStructure},
        {"line 2 cut short", "{\"width\":640,\"height\":480}\n{\"0\":\"dawn\",\"16\":\"no\n",
         "Invalid JSON in data/vorpelline.dat at line 2, column 18: A string is opened, but never closed."},
        {"after blank lines", "\r\n\r\n{\"width\":640,\"height\":480}\r\n{\"0\":dawn}\r\n",
         "Invalid JSON in data/vorpelline.dat at line 4, column 6: " + kStructure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readFrameSoundData(c.text, kFile);
            // Without this a call that returns normally would pass unnoticed. It records the
            // failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const rt::Thrown& t) {
            EXPECT_EQ(std::string(t.what()), c.error);
        }
    }
}

// The design size has the bound of the bitmap that the player makes at that size (the stage button's
// hit area): a file the reader takes, the bitmap takes too, and one past it the reader refuses.
TEST(FrameSoundDataTest, TheDesignSizeIsBoundLikeTheBitmapMadeAtIt) {
    auto file = [](int64_t w, int64_t h) {
        return "{\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) + "}\n{}";
    };
    // The first three sizes each hold exactly 67,108,864 pixels (8192 x 8192), the most accepted
    // here; the last one reaches the side bound of 16384 alone.
    const std::pair<int64_t, int64_t> bound[] = {{16384, 4096}, {8192, 8192}, {4096, 16384}, {16384, 1}};
    for (auto [w, h] : bound) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        _internal::FrameSoundData d = readFrameSoundData(file(w, h), kFile);
        EXPECT_EQ(d.width, w);
        EXPECT_EQ(d.height, h);
    }
    // The largest at the side and pixel bounds at once, as the player makes it.
    auto hit = rt::make<kite::display::BitmapData>(16384, 4096, true, static_cast<int32_t>(0xFF000000u));
    // Coordinates start at 0, so this is the last pixel of the last row; its opaque black shows
    // that the fill covers the whole bitmap.
    EXPECT_EQ(hit->getPixel32(16383, 4095), static_cast<int32_t>(0xFF000000u));

    // 16385 x 1 breaks only the side bound. The next three keep both sides within 16384 but go one
    // row or column over the pixel bound, and 16384 x 16384 has four times the pixels allowed.
    const std::pair<int64_t, int64_t> past[] = {{16385, 1}, {16384, 4097}, {8193, 8192}, {4097, 16384}, {16384, 16384}};
    for (auto [w, h] : past) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        try {
            readFrameSoundData(file(w, h), kFile);
            ADD_FAILURE() << "no error";
        } catch (const rt::Thrown& t) {
            EXPECT_EQ(std::string(t.what()), "Invalid design size in data/vorpelline.dat at line 1");
        }
        // The bitmap must refuse the same size, so a change to just one of the two bounds shows up
        // here. The sizes are small enough for the narrowing to int32_t to lose nothing.
        EXPECT_THROW(rt::make<kite::display::BitmapData>(int32_t(w), int32_t(h), true, 0), rt::Thrown);
    }
}

TEST(FrameSoundDataTest, KeysReadAsTheirLeadingInteger) {
    // Leading blanks, a sign and zeros are accepted, and reading stops at the first character that
    // is not a digit. A key without a leading number gives 0, the same index as "0". Values beyond
    // the int range clamp to its ends; the lowest is written as a subtraction because 2147483648
    // does not fit an int literal.
    const std::pair<const char*, int> cases[] = {
        {"0", 0}, {"5", 5}, {"16", 16}, {"007", 7}, {"+7", 7}, {"7a", 7}, {" 12", 12}, {"-3", -3},
        {"abc", 0}, {"", 0}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (auto [key, index] : cases) EXPECT_EQ(frameIndexOf(key), index) << '"' << key << '"';
}

}  // namespace
}  // namespace player
