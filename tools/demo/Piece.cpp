/*
 * Builds two animation documents as JSON text, putting strings together directly rather than
 * through a tree of values. Small helpers turn numbers, shape commands, matrices and frame objects
 * into finished JSON fragments, and larger ones nest those fragments into symbols. mainDocument
 * and loadingDocument each collect their symbols in a vector, where one symbol refers to another
 * by numeric id. Both append the root sprite last, because the document names its root by position
 * in that vector and not by id.
 */
#include "demo/Piece.h"

#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "demo/AssetSet.h"

namespace demo::piece {

namespace {

// ---- A small JSON writer: every value is its text.
using Fields = std::vector<std::pair<std::string, std::string>>;

// Keys are quoted here, but values go in exactly as given, so a text value has to pass through str
// first. Fields keep their order, a repeated key is written twice, and an empty list gives {}.
std::string obj(const Fields& fields) {
    std::string out = "{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ",";
        out += jsonString(fields[i].first) + ":" + fields[i].second;
    }
    return out + "}";
}
std::string list(const std::vector<std::string>& items, const char* separator = ",") {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? separator : "") + items[i];
    return out + "]";
}
// Nothing is scaled here, so lengths passed to nums must already be in twentieths of a pixel.
std::string nums(std::initializer_list<long long> values) {
    std::vector<std::string> items;
    for (long long v : values) items.push_back(std::to_string(v));
    return list(items);
}
std::string str(const std::string& s) { return jsonString(s); }
std::string num(long long v) { return std::to_string(v); }

constexpr long long kTwips = 20;

// ---- Shape commands (opcodes of the format), coordinates given in pixels.
struct Commands {
    // One flat list in which each opcode is followed directly by its arguments. Nothing separates
    // the commands, so one argument too many or too few shifts the meaning of everything after it.
    std::vector<std::string> items;
    // Returning *this lets calls chain, even on a temporary Commands(), which lives until the
    // whole expression that hands it to shape has ended.
    Commands& add(std::initializer_list<long long> values) {
        for (long long v : values) items.push_back(std::to_string(v));
        return *this;
    }
    // Only two alphas can come out: exactly 1 is written as 1, and every other value as 0.5.
    Commands& fill(long long rgb, double alpha) {
        items.push_back("1");
        items.push_back(std::to_string(rgb));
        items.push_back(alpha == 1 ? "1" : "0.5");
        return *this;
    }
    Commands& moveTo(long long x, long long y) { return add({8, x * kTwips, y * kTwips}); }
    Commands& lineTo(long long x, long long y) { return add({7, x * kTwips, y * kTwips}); }
    Commands& curveTo(long long cx, long long cy, long long x, long long y) {
        return add({4, cx * kTwips, cy * kTwips, x * kTwips, y * kTwips});
    }
    // One move and four lines, the last of them back to the start to close the outline. The fill
    // or line style has to be set before this call, and endFill comes after it.
    Commands& rect(long long x, long long y, long long w, long long h) {
        return moveTo(x, y).lineTo(x + w, y).lineTo(x + w, y + h).lineTo(x, y + h).lineTo(x, y);
    }
    Commands& endFill() { return add({5}); }
    // The thickness is written as given, while moveTo, lineTo and curveTo multiply their arguments
    // by kTwips.
    Commands& line(int thickness, long long rgb) {
        items.push_back("6");
        for (long long v : {static_cast<long long>(thickness), rgb, 1LL}) items.push_back(std::to_string(v));
        for (const char* v : {"false", "2", "1", "2", "3"}) items.push_back(v);
        return *this;
    }
    Commands& noLine() { return add({3}); }
    std::string text() const { return list(items); }
};

// A matrix [a, b, c, d, tx, ty] with the translation in pixels.
std::string matrix(double a, double d, long long tx, long long ty) {
    // %g drops trailing zeros, so the scales stay short: matrix(0.5, 1, 220, 262) gives
    // [0.5,0,0,1,4400,5240].
    auto f = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return std::string(buf);
    };
    return "[" + f(a) + ",0,0," + f(d) + "," + num(tx * kTwips) + "," + num(ty * kTwips) + "]";
}

// ---- Frame objects
std::string create(int id, int symbol, int depth, Fields extra = {}) {
    // The id names the placed instance and symbol names what it shows; later frames reach the
    // instance through the same id and depth. The type numbers of frame objects (0 create, 1
    // update, 2 remove) are a separate series from those of symbols, where 0 is a bitmap.
    Fields f{{"type", "0"}, {"id", num(id)}, {"symbol", num(symbol)}, {"depth", num(depth)}};
    f.insert(f.end(), extra.begin(), extra.end());
    return obj(f);
}
std::string update(int id, int symbol, int depth, Fields extra) {
    Fields f{{"type", "1"}, {"id", num(id)}, {"symbol", num(symbol)}, {"depth", num(depth)}};
    f.insert(f.end(), extra.begin(), extra.end());
    return obj(f);
}
std::string remove(int id, int depth) {
    return obj({{"type", "2"}, {"id", num(id)}, {"depth", num(depth)}});
}

struct Frame {
    // Not explicit, so that a braced list of objects, or {} for none, converts to a Frame inside
    // the sprite calls below.
    Frame(std::vector<std::string> objects = {}) : objects(std::move(objects)) {}
    std::vector<std::string> objects;
    std::string label;
};
std::string frames(const std::vector<Frame>& list_) {
    std::vector<std::string> out;
    for (const Frame& f : list_) {
        Fields fields;
        // Empty parts are left out, but a frame with neither label nor objects is still written,
        // as {}. Its place in the list is its frame number, so skipping it would move all later
        // frames forward.
        if (!f.label.empty()) fields.push_back({"label", str(f.label)});
        if (!f.objects.empty()) fields.push_back({"objects", list(f.objects, ",\n")});
        out.push_back(obj(fields));
    }
    return list(out, ",\n");
}
std::string sprite(int id, const std::vector<Frame>& list_, Fields extra = {}) {
    Fields f{{"type", "5"}, {"id", num(id)}};
    f.insert(f.end(), extra.begin(), extra.end());
    f.push_back({"frames", frames(list_)});
    return obj(f);
}
std::string shape(int id, const Commands& c) { return obj({{"type", "4"}, {"id", num(id)}, {"commands", c.text()}}); }
std::string bitmap(int id, const std::string& path, Fields extra = {}) {
    Fields f{{"type", "0"}, {"id", num(id)}, {"path", str(path)}};
    f.insert(f.end(), extra.begin(), extra.end());
    return obj(f);
}
std::string document(const std::vector<std::string>& symbols, int root) {
    // The root is an index into symbols. In the loading document the root sprite has id 12 but is
    // the sixth symbol, so 5 is written.
    return obj({{"version", str("1.0")}, {"frameRate", num(kFrameRate)}, {"root", num(root)},
                {"symbols", list(symbols, ",\n")}}) +
           "\n";
}

// ---- The embedded font: blocky capitals on a 5 × 7 grid, one cell 128 units of the 1024 em square,
// standing on the baseline (y up is negative).
struct Glyph {
    char code;
    const char* rows[7];
};
const Glyph kGlyphs[] = {
    {'V', {"X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."}},
    {'O', {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
    {'R', {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}},
    {'P', {"XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X...."}},
    {'E', {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"}},
    {'L', {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"}},
    {'I', {"XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "XXXXX"}},
    {'N', {"X...X", "XX..X", "X.X.X", "X.X.X", "X..XX", "X...X", "X...X"}},
};
constexpr int kCell = 128;  // em units
// Five columns of the grid and an empty one as the gap between letters: 6 * 128 = 768 units.
constexpr int kAdvance = 6 * kCell;

// Every X becomes a closed square of its own, and neighbouring cells are not merged. The loops
// read exactly seven rows of five characters, so each glyph has to supply that many.
std::string glyphOutline(const Glyph& g) {
    std::vector<std::string> items{"1", "0", "1"};  // the fill: static text replaces colour and alpha
    auto point = [&](int op, int x, int y) {
        items.push_back(std::to_string(op));
        items.push_back(std::to_string(x * kTwips));
        items.push_back(std::to_string(y * kTwips));
    };
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col) {
            if (g.rows[row][col] != 'X') continue;
            // Row 0 starts at (0 - 7) * 128 = -896 and row 6 at -128, which puts the lower edge of
            // the last row at 0, on the baseline.
            int x = col * kCell, y = (row - 7) * kCell;
            point(8, x, y);
            point(7, x + kCell, y);
            point(7, x + kCell, y + kCell);
            point(7, x, y + kCell);
            point(7, x, y);
        }
    items.push_back("5");
    return list(items);
}

// The three lists run parallel in the order of kGlyphs, and staticText refers to a glyph by its
// position in that same table. Ascent and descent together make up the em: 900 + 124 = 1024.
std::string font(int id) {
    std::vector<std::string> codes, advances, glyphs;
    for (const Glyph& g : kGlyphs) {
        codes.push_back(std::to_string(static_cast<int>(g.code)));
        advances.push_back(std::to_string(kAdvance));
        glyphs.push_back(glyphOutline(g));
    }
    return obj({{"type", "3"}, {"id", num(id)}, {"name", str("Demo Sans")}, {"ascent", num(900 * kTwips)},
                {"descent", num(124 * kTwips)}, {"leading", "0"}, {"bold", "false"}, {"italic", "false"},
                {"codes", list(codes)}, {"advances", list(advances)}, {"glyphs", list(glyphs, ",\n")}});
}

// A static text of the word in the font, 48 pixels high, white.
std::string staticText(int id, int fontId, const std::string& word) {
    // A character that has no entry in kGlyphs is dropped without leaving a gap, so a new word may
    // need new glyphs first.
    std::vector<std::string> glyphs, advances;
    for (char c : word)
        for (std::size_t i = 0; i < std::size(kGlyphs); ++i)
            if (kGlyphs[i].code == c) {
                glyphs.push_back(std::to_string(i));
                // This is kAdvance at 48 pixels: 48 * 768 / 1024 = 36 pixels, or 720 twentieths.
                // It has to follow any change to the font's advance. The ten letters of the title
                // take 360 pixels, so placed at x 140 they leave 140 free on the right as well.
                advances.push_back(std::to_string(48 * kTwips * 6 / 8));
            }
    std::string record = obj({{"fontID", num(fontId)}, {"color", num(0xFFFFFFFFLL)}, {"fontHeight", num(48 * kTwips)},
                              {"offset", nums({0, 0})}, {"glyphs", list(glyphs)}, {"advances", list(advances)}});
    // Glyphs reach upward from y 0, so the matrix moves the baseline down 48 pixels. The letters
    // are 42 pixels high and then begin 6 pixels below the text's origin.
    return obj({{"type", "6"}, {"id", num(id)}, {"matrix", matrix(1, 1, 0, 48)}, {"records", list({record})}});
}

// A button state: one rounded plate in the state's colour, over the play picture.
std::string buttonState(int id, long long rgb) {
    // Only rgb % 3 is used, to pick a plate: 0, 1 and 2 give symbols 14, 15 and 16. These and the
    // picture's 3 repeat the values of Plate0 to Plate2 and Play in mainDocument's enum, so they
    // must change together.
    return sprite(id, {{{create(1, 14 + static_cast<int>(rgb % 3), 1), create(2, 3, 2, {{"matrix", matrix(1, 1, 2, 2)}})}}});
}

}  // namespace

std::string mainDocument() {
    // These values are written into the document as symbol ids and must stay unique. The ids 41 to
    // 44 are also taken, by the button states below.
    enum Id {
        Moon = 1, Star = 2, Play = 3,
        Backdrop = 10, Hill = 11, Tile = 12, Disc = 13, Plate0 = 14, Plate1 = 15, Plate2 = 16, Panel = 17,
        Font = 20, Title = 21, Caption = 22,
        Twinkle = 30, Frame9 = 31, Button = 40, Root = 50,
    };
    std::vector<std::string> symbols;
    symbols.push_back(bitmap(Moon, "images/moon.png", {{"alpha", str("images/moon_alpha.png")}, {"className", str("vorpelline.Moon")}}));
    symbols.push_back(bitmap(Star, "images/star.png", {{"smooth", "false"}}));
    symbols.push_back(bitmap(Play, "images/play_button.png"));
    // The backdrop: an opaque gradient over the whole design area, a darker band along the bottom.
    {
        Commands c;
        // The items are set directly because fill writes only a plain colour. In the matrix a and
        // d are 0 while b and c are set, which turns the gradient a quarter, and 6400, 4800 is the
        // point 320, 240, the middle of the design area.
        c.items = {"2", "0", "[1056816,2113632,4213920]", "[1,1,1]", "[0,160,255]",
                   "[0,0.29296875,-0.390625,0,6400,4800]", "0", "1", "0"};
        c.rect(0, 0, kDesignWidth, kDesignHeight).endFill();
        c.fill(0x101828, 1).rect(0, 400, kDesignWidth, 80).endFill();
        symbols.push_back(shape(Backdrop, c));
    }
    symbols.push_back(shape(Hill, Commands().line(3, 0x88AACC).fill(0x203048, 1).moveTo(0, 420)
        .curveTo(160, 330, 320, 400).curveTo(480, 460, 640, 380).lineTo(640, 480).lineTo(0, 480).lineTo(0, 420)
        .endFill().noLine()));
    {
        Commands c;
        c.items = {"0", std::to_string(Star), matrix(0.5, 0.5, 0, 0), "true", "false"};
        c.rect(0, 0, 160, 64).endFill();
        symbols.push_back(shape(Tile, c));
    }
    // Four curves with their control points on the corners of a 160 pixel square. The result is
    // only nearly round: it is 80 pixels from the centre at the sides but about 85 on the
    // diagonals.
    symbols.push_back(shape(Disc, Commands().fill(0xFFFFFF, 1).moveTo(80, 0).curveTo(160, 0, 160, 80)
        .curveTo(160, 160, 80, 160).curveTo(0, 160, 0, 80).curveTo(0, 0, 80, 0).endFill()));
    symbols.push_back(shape(Plate0, Commands().fill(0x3060A0, 1).rect(0, 0, 100, 100).endFill()));
    symbols.push_back(shape(Plate1, Commands().fill(0x4080D0, 1).rect(0, 0, 100, 100).endFill()));
    symbols.push_back(shape(Plate2, Commands().fill(0x2040A0, 0.5).rect(0, 0, 100, 100).endFill()));
    symbols.push_back(shape(Panel, Commands().line(2, 0xFFFFFF).fill(0x000000, 0.5).rect(0, 0, 120, 40).endFill()));
    symbols.push_back(font(Font));
    symbols.push_back(staticText(Title, Font, "VORPELLINE"));
    // The rect is already in twentieths: 4000 is 200 pixels.
    symbols.push_back(obj({{"type", "2"}, {"id", num(Caption)}, {"rect", nums({-40, -40, 4000, 500})},
                           {"fontName", str("_sans")}, {"fontHeight", num(18 * kTwips)}, {"color", num(0xE0E8FF)},
                           {"align", str("center")}, {"text", str("a night in two songs")},
                           {"selectable", "false"}, {"fontID", num(Font)}}));
    // The star is placed at -16, -16, then only its colour transform changes: the fourth value
    // goes to 10 and back to 20. The last frame has no objects.
    symbols.push_back(sprite(Twinkle, {
        {{create(1, Star, 1, {{"matrix", matrix(1, 1, -16, -16)}})}},
        {{update(1, Star, 1, {{"colorTransform", nums({20, 20, 20, 10, 0, 0, 0, 0})}})}},
        {{update(1, Star, 1, {{"colorTransform", nums({20, 20, 20, 20, 0, 0, 0, 0})}})}},
        {},
    }));
    // In pixels the grid is 10, 10, 100, 20, which leaves a border of 10 on each side of the 120
    // by 40 panel. The root places this sprite at scale 3 by 1.5, where the grid matters.
    symbols.push_back(sprite(Frame9, {{{create(1, Panel, 1)}}}, {{"scale9Grid", nums({200, 200, 2000, 400})}}));
    // The four states are whole sprites nested in the button, not entries of symbols. Hit and up
    // use the same plate.
    symbols.push_back(obj({{"type", "1"}, {"id", num(Button)}, {"className", str("vorpelline.PlayButton")},
                           {"downState", buttonState(41, 2)}, {"hitState", buttonState(42, 0)},
                           {"overState", buttonState(43, 1)}, {"upState", buttonState(44, 0)}}));

    // The root movie.
    std::vector<Frame> root(kFrames);
    // In this first frame each instance id equals its depth. The disc's clipDepth of 6 is the
    // depth of the twinkle, so moving either one to another depth affects the mask.
    root[0].objects = {
        create(1, Backdrop, 1),
        create(2, Hill, 2, {{"filters", "[[0,2,2,1]]"}}),
        create(3, Moon, 3, {{"matrix", matrix(1, 1, 460, 40)}, {"name", str("moon")},
                            {"filters", "[[2,4,45,0,0.5,8,8,1,1,false,false,false]]"}}),
        create(4, Disc, 4, {{"clipDepth", "6"}, {"matrix", matrix(1, 1, 80, 250)}}),
        create(5, Tile, 5, {{"matrix", matrix(1, 1, 80, 300)}}),
        create(6, Twinkle, 6, {{"matrix", matrix(1, 1, 160, 320)}, {"blendMode", str("add")},
                               {"filters", "[[3,16777164,1,6,6,2,1,false,false]]"}}),
        create(7, Title, 7, {{"name", str("title")}, {"matrix", matrix(1, 1, 140, 60)},
                             {"filters", "[[1,[1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0]]]"}}),
        create(8, Frame9, 8, {{"matrix", matrix(3, 1.5, 200, 180)}}),
        create(9, Caption, 9, {{"matrix", matrix(1, 1, 120, 130)}}),
        create(10, Button, 10, {{"matrix", matrix(1, 1, 270, 330)}}),
        create(11, Font, 11),
    };
    // Moves the moon left and down every fourth frame, from 452, 44 at index 4 to 372, 84 at index
    // 44. Appending keeps whatever else a frame holds.
    for (int f = 4; f < kFrames; f += 4)
        root[f].objects.push_back(update(3, Moon, 3, {{"matrix", matrix(1, 1, 460 - f * 2, 40 + f)}}));
    // This frees depth 6 ten frames before a second twinkle is created there under the new id 12.
    root[19].objects.push_back(remove(6, 6));
    root[29].objects.push_back(create(12, Twinkle, 6, {{"matrix", matrix(1, 1, 480, 300)}}));
    // The constants count frames from 1 and the vector from 0, so frame 12 is root[11], and
    // root[12] is the frame after it.
    root[kStopFrame - 1].label = "stop";
    root[kStopFrame].label = "play";
    root[kLoopFrame - 1].label = "loop";
    symbols.push_back(sprite(Root, root));
    return document(symbols, static_cast<int>(symbols.size()) - 1);
}

std::string loadingDocument() {
    enum Id { Spinner = 1, BarFrame = 2, BarFill = 3, Spin = 10, Anim = 11, Root = 12 };
    std::vector<std::string> symbols{
        bitmap(Spinner, "loading/spinner.png"),
        bitmap(BarFrame, "loading/bar_frame.png"),
        bitmap(BarFill, "loading/bar_fill.png"),
    };
    std::vector<Frame> spin(8);
    spin[0].objects = {create(1, Spinner, 1, {{"matrix", matrix(1, 1, -24, -24)}})};
    // The fourth value falls by 2 a frame, from 18 at index 1 to 6 at index 7.
    for (int f = 1; f < 8; ++f)
        spin[f].objects = {update(1, Spinner, 1, {{"colorTransform", nums({20, 20, 20, 20 - f * 2, 0, 0, 0, 0})}})};
    symbols.push_back(sprite(Spin, spin));
    // Child 0 the spinner clip, child 1 the bar's frame, child 2 its body, growing over twelve frames.
    std::vector<Frame> anim(12);
    anim[0].objects = {create(1, Spin, 1, {{"matrix", matrix(1, 1, 320, 200)}}),
                       create(2, BarFrame, 2, {{"matrix", matrix(1, 1, 218, 260)}}),
                       create(3, BarFill, 3, {{"matrix", matrix(0.5, 1, 220, 262)}})};
    // The x scale is 0.5 up to index 5 and 1 from index 6 on, so the bar doubles its width in one
    // step. Its left edge stays at 220 because the translation does not change.
    for (int f = 1; f < 12; ++f)
        anim[f].objects = {update(3, BarFill, 3, {{"matrix", matrix(f < 6 ? 0.5 : 1, 1, 220, 262)}})};
    symbols.push_back(sprite(Anim, anim));
    symbols.push_back(sprite(Root, {{{create(1, Anim, 1)}}}));
    return document(symbols, static_cast<int>(symbols.size()) - 1);
}

}  // namespace demo::piece
