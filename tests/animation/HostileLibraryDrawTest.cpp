// Library symbols that cannot be drawn as they stand, drawn in one frame with the rest of their clip by
// the GPU renderer and by the cairo renderer: nothing throws, the rest of the clip is drawn, and each
// object that is not drawn is logged once, with the symbol it was made from.
#include <gtest/gtest.h>

#include <string>

#include "animation/AnimationLibrary.h"
#include "animation/Classes.h"
#include "kite/display/MovieClip.h"
#include "kite/display/OpenGLFixture.h"
#include "runtime/Thrown.h"

namespace animation {
namespace {

using kite::display::Graphics;

// A filled outline of 2,000 curves through points at ±2^31 twips (the reader's integers).
std::string hugeShapeCommands() {
    std::string c = "[1, 16711680, 1, 8, -2147483648, -2147483648";
    for (int i = 0; i < 2000; ++i) {
        const char* a = i % 2 ? "2147483647" : "-2147483648";
        const char* b = i % 3 ? "-2147483648" : "2147483647";
        c += std::string(", 4, ") + a + ", " + b + ", " + b + ", " + a;
    }
    return c + ", 5]";
}

// A 20 × 20 box of the colour, at the origin.
std::string box(int id, const char* colour) {
    return R"({"type": 4, "id": )" + std::to_string(id) + R"(, "commands": [1, )" + colour +
           R"(, 1, 8, 0, 0, 7, 400, 0, 7, 400, 400, 7, 0, 400, 5]})";
}

std::string place(int id, int symbol, int depth, double x, double y, const std::string& extra = "") {
    return R"({"type": 0, "id": )" + std::to_string(id) + R"(, "symbol": )" + std::to_string(symbol) +
           R"(, "depth": )" + std::to_string(depth) + R"(, "matrix": [1, 0, 0, 1, )" + std::to_string(int(x * 20)) +
           ", " + std::to_string(int(y * 20)) + "]" + extra + "}";
}

struct HostileLibraryDrawTest : kite::display::_internal::testing::OpenGLFixture {
    void SetUp() override {
        OpenGLFixture::SetUp();
        registerClasses();
        // The raster cap of a GPU whose largest texture is 16384 (the renderer set it from this one's).
        Graphics::maxTextureWidth = Graphics::maxTextureHeight = 16384;
    }
};

// Each hostile symbol stands in a clip under a blue box. A shape or text whose raster no bitmap can hold
// (each side within the cap, but 16384 × 16384 pixels in all) is not drawn; a glow and a drop shadow of
// blur and strength 1e9 and quality 2^31 − 1 are drawn, at bounded cost, with their object.
TEST_F(HostileLibraryDrawTest, AnObjectThatCannotBeDrawnIsSkippedAndLoggedOnce) {
    const std::string font =
        R"({"type": 3, "id": 5, "codes": [65], "glyphs": [[1, 0, 1, 8, 0, 0, 7, 2000, -4000, 7, 0, -4000, 5]]})";
    const struct {
        const char* name;
        int symbol;
        std::string extra;   // of the hostile object's placement
        const char* logged;  // what its log line says; null: drawn, nothing logged
    } cases[] = {
        {"shape of 2,000 curves at ±2^31 twips", 2, "", "kite.display.Shape \"instance"},
        {"glow", 3, R"(, "filters": [[3, 16711680, 1, 1e9, 1e9, 1e9, 2147483647, false, false]])", nullptr},
        {"drop shadow", 3, R"(, "filters": [[2, 4, 45, 255, 1, 1e9, 1e9, 1e9, 2147483647, false, false, false]])",
         nullptr},
        {"static text 2^31 high, with glyphs past its font", 6, "", "kite.text.StaticText \"instance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto library = rt::make<AnimationLibrary>(rt::String("doc"), rt::String("hostile"));
        library->readDocument_(rt::String(
            R"({"frameRate": 30, "root": 0, "symbols": [{"type": 5, "id": 9, "frames": [{"objects": [)" +
            place(1, c.symbol, 1, 40, 20, c.extra) + ", " + place(2, 1, 2, 4, 4) + "]}]}, " + box(1, "255") + ", " +
            box(3, "65280") + R"(, {"type": 4, "id": 2, "commands": )" + hugeShapeCommands() + "}, " + font +
            R"(, {"type": 6, "id": 6, "records": [{"fontID": 5, "color": 4278190335, "fontHeight": 2147483647,
              "offset": [0, 400], "glyphs": [999999, -5, 0, 0], "advances": [600]}]}]})"));
        auto clip = library->getMovieClip(rt::String(""));
        ASSERT_TRUE(clip);
        ASSERT_EQ(clip->get_numChildren(), 2);
        stage->addChild(clip);

        // A skipped object is asked for again by the next frame, which logs nothing more (a filtered one
        // costs its passes again, so it takes one frame on each renderer).
        testing::internal::CaptureStdout();
        std::vector<std::vector<uint32_t>> frames;
        try {
            frames.push_back(gpu());
            frames.push_back(cairo());
            if (c.logged) frames.push_back(gpu());
        } catch (const rt::Thrown& t) {
            ADD_FAILURE() << "a frame threw: " << t.what();
        }
        const std::string log = testing::internal::GetCapturedStdout();
        stage->removeChild(clip);

        for (const auto& pixels : frames) {
            ASSERT_EQ(pixels.size(), size_t(W * H));
            EXPECT_EQ(pixels[14 * W + 14], 0xFF0000FFu) << "the box beside it";
            if (!c.logged) {
                EXPECT_EQ(pixels[30 * W + 50], 0xFF00FF00u) << "the filtered box";
            }
        }
        // Once per object, whatever the frames and renderers, naming the symbol.
        size_t lines = 0;
        for (size_t at = log.find("is not drawn"); at != std::string::npos; at = log.find("is not drawn", at + 1)) ++lines;
        EXPECT_EQ(lines, c.logged ? 1u : 0u) << log;
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
            EXPECT_NE(log.find("(symbol " + std::to_string(c.symbol) + ") is not drawn: its vector raster would be "
                               "16384 x 16384 pixels, more than a bitmap holds"),
                      std::string::npos)
                << log;
        }
    }
}

}  // namespace
}  // namespace animation
