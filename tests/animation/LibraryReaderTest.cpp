// The library document read into records: each reading and conversion of the format, and the
// structure a document must have.
#include <gmock/gmock.h>

#include <functional>

#include "AnimationTest.h"
#include "animation/AnimationBitmapSymbol.h"
#include "animation/AnimationButtonSymbol.h"
#include "animation/AnimationDynamicTextSymbol.h"
#include "animation/AnimationFontSymbol.h"
#include "animation/AnimationShapeSymbol.h"
#include "animation/AnimationSpriteSymbol.h"
#include "animation/AnimationStaticTextSymbol.h"
#include "animation/_internal/LibraryReader.h"
#include "animation/AnimationFrameObject.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace animation {
namespace {

using C = AnimationShapeCommand;
using testing::ElementsAre;

// Feeds small JSON documents to the library reader and checks the records that come back, or the
// message when a document is refused. Most tests parse their text with json() and hand the
// resulting tree to one reader function, then compare fields directly or through describe(), which
// flattens shape commands to a line of text. TextReadsAsItsDynamicTree instead runs the reader's
// two entry points, text and tree, over the same documents and compares the two results with each
// other. The last test skips the reader: it fills records in C++ and reads their lists back by
// name.
struct LibraryReaderTest : AnimationTest {};

// A command as kind and numeric parameters, null parameters as NaN-free zeros.
std::string describe(const ShapeCommands& commands) {
    // Indexed by the command's kind, so the names must stay in the order of the kind's enum
    // values. A kind added or moved there without the same change here would print under a wrong
    // name or read past the array.
    static const char* names[] = {"BeginBitmapFill", "BeginFill", "BeginGradientFill", "CurveTo", "EndFill",
                                  "LineStyle", "LineTo", "MoveTo"};
    std::string out;
    for (const C& c : commands) {
        out += names[c.kind];
        out += "(";
        // A null parameter prints as the word null and not as 0, so the cases below can tell a
        // value that was absent from one that was read as zero. The index decides the comma: none
        // stands before the first parameter.
        for (std::size_t i = 0; i < c.params.size(); ++i)
            out += (i ? "," : "") + (c.params[i].isNull() ? std::string("null") : c.params[i].toString().str());
        out += ") ";
    }
    return out;
}

// The last two entries are cut to whole twips first and divided by 20 afterwards, so -45.5 becomes
// -45 and then -2.25, and 59.99 becomes 59 and then 2.95. The cut goes towards zero on both sides:
// 30.9 and -30.9 give 1.5 and -1.5. The first four entries are scale and skew factors and keep
// their fractions. In the wrapping case 4294967316 is 2^32 + 20, which leaves 20 twips, or 1
// pixel.
TEST_F(LibraryReaderTest, MatricesTakeTranslationsInWholeTwipsAndShortArraysAsZeros) {
    struct Case {
        const char* text;
        kite::geom::Matrix expected;
    };
    const Case cases[] = {
        {"[0.5, 0, 0, 2, -45.5, 59.99]", {0.5, 0, 0, 2, -2.25, 2.95}},
        {"[1, 0, 0, 1, 30.9, -30.9]", {1, 0, 0, 1, 1.5, -1.5}},
        {"[1, 0.5]", {1, 0.5, 0, 0, 0, 0}},
        {"[2]", {2, 0, 0, 0, 0, 0}},
        {"[1, 0, 0, 1, 4294967316, null]", {1, 0, 0, 1, 1, 0}},  // 32-bit readings wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto m = reader::matrix(json(c.text));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->a, c.expected.a);
        EXPECT_EQ(m->b, c.expected.b);
        EXPECT_EQ(m->c, c.expected.c);
        EXPECT_EQ(m->d, c.expected.d);
        // Translations are compared with a tolerance because dividing by 20 is inexact in binary,
        // as with 2.95. The four factors above are taken over unchanged and can be compared
        // exactly.
        EXPECT_DOUBLE_EQ(m->tx, c.expected.tx);
        EXPECT_DOUBLE_EQ(m->ty, c.expected.ty);
    }
    // A null matrix gives no matrix at all, which differs from the short arrays above: those give
    // a matrix whose missing entries are zero.
    EXPECT_FALSE(reader::matrix(json("null")));
    EXPECT_EQ(reader::pixel(json("\"NaN\"")), 0);
}

// The array is flat: an opcode, then as many values as that opcode takes, then the next opcode.
// Values that are no opcode are stepped over one at a time, so in the second case null, the string
// "7" and 9 are dropped, and 7 with 20 makes LineTo(1,0), its missing y read as 0. A string is no
// opcode even when it spells one: after "8", the first 0 starts a bitmap fill and the second is
// its first parameter.
TEST_F(LibraryReaderTest, ShapeCommandsDecodeByNumericOpcodeAndWidth) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Coordinates are whole twips over 20, so 10.9 gives 0.5. Colours and ratios are not scaled,
    // but a colour loses its fraction, as 65280.9 does. Opcode 3 takes no values and yields a line
    // style with eight nulls, while opcode 6 reads eight. A wrong width would shift every later
    // command, which is why these cases put another command after the one under test.
    const Case cases[] = {
        {"[1, 255, 0.5, 8, 10.9, -10.9, 4, 40, 0, 40, 40, 5]",
         "BeginFill(255,0.5) MoveTo(0.5,-0.5) CurveTo(2,0,2,2) EndFill() "},
        {"[null, \"7\", 9, 7, 20]", "LineTo(1,0) "},
        {"[8, 0, 0, 7, 200, 0, 5]", "MoveTo(0,0) LineTo(10,0) EndFill() "},
        {"[3, 1, 16777215, 1]", "LineStyle(null,null,null,null,null,null,null,null) BeginFill(16777215,1) "},
        {"[\"8\", 0, 0]", "BeginBitmapFill(0,null,false,false) "},
        {"[6, 2, 255, 1, true, 2, 1, 2, 3]", "LineStyle(2,255,1,true,2,1,2,3) "},
        {"[2.0, 0, [255, 65280.9], [1, 0.5], [0, 255], null, 0, 1, 0.5]",
         "BeginGradientFill(0,[255,65280],[1,0.5],[0,255],null,0,1,0.5) "},
        {"[7.5, 1, 1]", "BeginFill(1,0) "},  // 7.5 is no opcode; the 1 after it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The tree is held in a local because asArray() hands out a pointer into it, which the
        // next line dereferences.
        rt::Dynamic array = json(c.text);
        ShapeCommands commands = reader::commands(*array.asArray());
        std::string got = describe(commands);
        EXPECT_EQ(got, c.expected);
    }
}

// Eight entries go in and four come out. The null, the unknown kind 7, the string kind "3" and the
// empty list are dropped without refusing the rest, and the survivors keep their order. A kind
// written 1.0 still counts as 1.
TEST_F(LibraryReaderTest, FilterListsKeepKnownKindsInOrder) {
    auto filters = reader::filters(json(
        "[[2, 4, 45, 255, 0.5, 8, 8, 1, 2, true, false, true], null, [7], [1.0, [1, 0, 0, 0, 0]], [\"3\", 1], [],"
        " [0, 4, 4, 1.9], [3, 16711680, 1, 6, 6, 2, 1, false, false]]"));
    ASSERT_TRUE(filters);
    ASSERT_EQ(filters->size(), 4u);
    EXPECT_EQ((*filters)[0].kind, core::FilterType::DropShadowFilter);
    // The kind itself is not a parameter: the entry has twelve values, so eleven remain and
    // param(2) is the fourth value, 255. The last one, param(10), is the closing true.
    EXPECT_EQ((*filters)[0].params.size(), 11u);
    EXPECT_EQ((*filters)[0].param(2).toInt(), 255);
    EXPECT_TRUE((*filters)[0].param(10).toBool());
    EXPECT_EQ((*filters)[1].kind, core::FilterType::ColorMatrixFilter);
    EXPECT_EQ((*filters)[1].param(0).asArray()->length(), 5);
    EXPECT_EQ((*filters)[2].kind, core::FilterType::BlurFilter);
    EXPECT_EQ((*filters)[2].param(2), rt::Dynamic(1));  // quality truncated
    EXPECT_EQ((*filters)[3].kind, core::FilterType::GlowFilter);
    // A null list and an empty one stay distinct: the first reads as no list, the second as a list
    // without filters.
    EXPECT_FALSE(reader::filters(json("null")));
    EXPECT_TRUE(reader::filters(json("[]"))->empty());
}

TEST_F(LibraryReaderTest, SpritesReadFramesLabelsObjectsAndTheirTwipConversions) {
    auto sprite = reader::sprite(json(R"({"id": 9, "className": "a.B", "baseClassName": "c.D",
        "scale9Grid": [10, 25.5, 300, 41],
        "frames": [
          {"objects": [], "label": 2.5, "labels": ["x"]},
          {"labels": ["one", 2, null], "scriptSource": null},
          {"label": null, "objects": [{"type": 1, "id": 3, "symbol": 4, "depth": -2147483647, "clipDepth": 6,
             "name": "kid", "matrix": [1, 0, 0, 1, 20, 40], "blendMode": "screen", "visible": 0,
             "colorTransform": [20, 10, 40, 20, 5100, -20, 0, 2.5], "filters": []}]},
          {"objects": [{"blendMode": "nope", "colorTransform": null}]}
        ]})"));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->id, 9);
    EXPECT_EQ(sprite->className.str(), "a.B");
    EXPECT_EQ(sprite->baseClassName.str(), "c.D");
    ASSERT_TRUE(sprite->scale9Grid);
    EXPECT_DOUBLE_EQ(sprite->scale9Grid->x, 0.5);
    EXPECT_DOUBLE_EQ(sprite->scale9Grid->y, 1.275);
    EXPECT_DOUBLE_EQ(sprite->scale9Grid->width, 15);
    EXPECT_DOUBLE_EQ(sprite->scale9Grid->height, 2.05);
    ASSERT_EQ(sprite->frames.size(), 4u);

    const AnimationFrame& first = *sprite->frames[0];
    EXPECT_FALSE(first.objects) << "an empty object list reads as none";
    ASSERT_TRUE(first.labels);
    // The single label wins over the labels list when a frame has both, and a number is turned
    // into its text, so "x" is gone and "2.5" is what remains.
    EXPECT_THAT(*first.labels, ElementsAre(rt::String("2.5")));

    const AnimationFrame& second = *sprite->frames[1];
    ASSERT_TRUE(second.labels);
    // A null inside the list becomes the text "null" and keeps its place, so the list has as many
    // entries as the document gave.
    EXPECT_THAT(*second.labels, ElementsAre(rt::String("one"), rt::String("2"), rt::String("null")));
    EXPECT_TRUE(second.scriptSource.isNull());
    EXPECT_FALSE(second.script);

    const AnimationFrame& third = *sprite->frames[2];
    // The label key is present with a null value, and that still counts as a label. The fourth
    // frame has no label key and gets no labels at all, as checked further down.
    EXPECT_THAT(*third.labels, ElementsAre(rt::String("null")));
    ASSERT_TRUE(third.objects);
    const AnimationFrameObject& o = *third.objects->at(0);
    EXPECT_EQ(o.type, 1);
    EXPECT_EQ(o.id, 3);
    EXPECT_EQ(o.symbol, 4);
    EXPECT_EQ(o.depth, -2147483647);
    EXPECT_EQ(o.clipDepth, 6);
    EXPECT_EQ(o.name.str(), "kid");
    EXPECT_EQ(o.matrix->tx, 1);
    EXPECT_EQ(o.matrix->ty, 2);
    EXPECT_EQ(o.blendMode, kite::display::BlendMode::SCREEN);
    // The value is kept as the document wrote it, a number 0 and not false. The flag left out of
    // the document stays null, so absent and off can be told apart.
    EXPECT_EQ(o.visible, rt::Dynamic(0));
    EXPECT_TRUE(o.cacheAsBitmap.isNull());
    ASSERT_TRUE(o.colorTransform);
    EXPECT_EQ(o.colorTransform->redMultiplier, 1);
    EXPECT_EQ(o.colorTransform->greenMultiplier, 0.5);
    EXPECT_EQ(o.colorTransform->blueMultiplier, 2);
    EXPECT_EQ(o.colorTransform->alphaMultiplier, 1);
    EXPECT_EQ(o.colorTransform->redOffset, 255);
    EXPECT_EQ(o.colorTransform->greenOffset, -1);
    EXPECT_EQ(o.colorTransform->blueOffset, 0);
    EXPECT_EQ(o.colorTransform->alphaOffset, 0.125);
    ASSERT_TRUE(o.filters);
    // An empty filter list on a placement is kept as an empty list, while the empty object list of
    // the first frame reads as none. Code that tests these fields has to treat the two
    // differently.
    EXPECT_TRUE(o.filters->empty());

    // An unknown blend mode name and an explicit null colour transform both read as absent, just
    // like the matrix and filters that were never written. None of them refuses the document.
    const AnimationFrameObject& plain = *sprite->frames[3]->objects->at(0);
    EXPECT_FALSE(plain.blendMode);
    EXPECT_FALSE(plain.colorTransform);
    EXPECT_FALSE(plain.matrix);
    EXPECT_FALSE(plain.filters);
    EXPECT_FALSE(sprite->frames[3]->labels);
    EXPECT_FALSE(reader::sprite(json("null")));
}

// The type number picks the record class, and the results are checked by casting to that class.
// The entries are addressed by position in the list, not by id, so a symbol added in the middle
// shifts the indices used below.
TEST_F(LibraryReaderTest, EachSymbolTypeReadsItsRecord) {
    rt::Dynamic symbols = json(R"([
        {"id": 1, "path": "p.png", "alpha": "a.png", "smooth": false},
        {"type": 1, "id": 2, "className": "Btn", "upState": {"frames": []}, "hitState": null},
        {"type": 2, "id": 3, "rect": [20, -60, 1000, 250], "fontHeight": 230.9, "align": "justify",
         "leftMargin": -50, "color": 4278255360, "text": 5, "html": 1},
        {"type": 3, "id": 4, "name": "Demo", "codes": [65, null, 66.7], "advances": [600], "ascent": 1.5,
         "glyphs": [[8, 0, 0], null]},
        {"type": 4, "id": 5, "commands": []},
        {"type": 5, "id": 6, "frames": [{}]},
        {"type": 6, "id": 7, "matrix": [1, 0, 0, 1, 0, 0], "records": [{"fontID": 4}]},
        {"type": 7, "id": 8},
        null,
        {"type": "5", "id": 9, "frames": []}
    ])");
    std::vector<rt::Ref<AnimationSymbol>> read;
    // Entries that give no symbol are still pushed as null references, which keeps read[i] in step
    // with the document's i-th entry.
    for (const rt::Dynamic& s : symbols.asArray()->items) read.push_back(reader::symbol(s));

    auto bitmap = rt::cast<AnimationBitmapSymbol>(read[0]);
    ASSERT_TRUE(bitmap) << "no type reads as a bitmap";
    EXPECT_EQ(bitmap->path.str(), "p.png");
    EXPECT_EQ(bitmap->alpha.str(), "a.png");
    EXPECT_EQ(bitmap->smooth, rt::Dynamic(false));

    auto button = rt::cast<AnimationButtonSymbol>(read[1]);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->className.str(), "Btn");
    EXPECT_TRUE(button->upState);
    EXPECT_FALSE(button->hitState);
    EXPECT_FALSE(button->downState);

    auto text = rt::cast<AnimationDynamicTextSymbol>(read[2]);
    ASSERT_TRUE(text);
    // The rectangle goes from twips to pixels with fractions kept, so 250 gives 12.5. The font
    // height is only cut to a whole number and stays in document units, 230.9 becoming 230. The
    // left margin is also left unconverted here.
    EXPECT_EQ(text->x, 1);
    EXPECT_EQ(text->y, -3);
    EXPECT_EQ(text->width, 50);
    EXPECT_EQ(text->height, 12.5);
    EXPECT_EQ(text->fontHeight, 230);
    EXPECT_EQ(text->text.str(), "5");
    EXPECT_TRUE(text->html);
    EXPECT_EQ(text->leftMargin, rt::Dynamic(-50));

    auto font = rt::cast<AnimationFontSymbol>(read[3]);
    ASSERT_TRUE(font);
    // A null code becomes 0 and does not shorten the list. Codes and glyphs are matched by
    // position, so dropping one would pair later codes with the wrong outlines.
    EXPECT_THAT(*font->codes, ElementsAre(65, 0, 66));
    EXPECT_EQ(font->ascent, 1);
    ASSERT_TRUE(font->glyphs);
    ASSERT_EQ(font->glyphs->size(), 2u);
    // The glyph's three numbers form one MoveTo command, hence a size of 1. The null glyph keeps
    // its slot as an empty optional.
    EXPECT_EQ((*font->glyphs)[0]->size(), 1u);
    EXPECT_FALSE((*font->glyphs)[1]);

    auto shape = rt::cast<AnimationShapeSymbol>(read[4]);
    ASSERT_TRUE(shape && shape->commands);
    EXPECT_TRUE(shape->commands->empty());
    EXPECT_EQ(rt::cast<AnimationSpriteSymbol>(read[5])->frames.size(), 1u);
    auto staticText = rt::cast<AnimationStaticTextSymbol>(read[6]);
    ASSERT_TRUE(staticText && staticText->matrix && staticText->records);
    EXPECT_EQ(staticText->records->length(), 1);
    EXPECT_FALSE(read[7]) << "type 7";
    EXPECT_FALSE(read[8]) << "null";
    // A symbol's type is more lenient than a shape opcode or a filter kind, where a number written
    // as a string is skipped.
    EXPECT_TRUE(rt::cast<AnimationSpriteSymbol>(read[9])) << "a string type reads as its number";
}

// A required item that is missing or of the wrong kind refuses the document, naming the item and
// the symbol.
TEST_F(LibraryReaderTest, MissingRequiredItemsRefuseTheDocument) {
    struct Case {
        const char* symbol;
        const char* message;
    };
    // The id in the message is that of the symbol whose item is at fault. In the third case the
    // button is 8 but its up state, symbol 2, lacks the frames, so the message names 2.
    const Case cases[] = {
        {R"({"type": 5, "id": 3})", "Invalid animation data: frames in symbol 3"},
        {R"({"type": 5, "id": 3, "frames": {}})", "Invalid animation data: frames in symbol 3"},
        {R"({"type": 1, "id": 8, "upState": {"id": 2}})", "Invalid animation data: frames in symbol 2"},
        {R"({"type": 5, "id": 4, "frames": [1]})", "Invalid animation data: frame in symbol 4"},
        {R"({"type": 5, "id": 4, "frames": [{"objects": [null]}]})", "Invalid animation data: frame object in symbol 4"},
        {R"({"type": 4, "id": 5, "commands": "x"})", "Invalid animation data: commands in symbol 5"},
        {R"({"type": 2, "id": 6})", "Invalid animation data: rect in symbol 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        try {
            reader::symbol(json(c.symbol));
            // Reached only when the call above did not throw. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const rt::Thrown& t) {
            EXPECT_EQ(t.value().toString().str(), c.message);
        }
    }
    // A missing list, a root that is an array, a null and an object in place of the list all give
    // one message. It names no symbol, since none has been reached.
    for (const char* doc : {"{}", "[]", R"({"symbols": null})", R"({"symbols": {}})"}) {
        SCOPED_TRACE(doc);
        try {
            reader::read(json(doc));
            ADD_FAILURE() << "accepted";
        } catch (const rt::Thrown& t) {
            EXPECT_EQ(t.value().toString().str(), "Invalid animation data: symbols");
        }
    }
    // The rest of the header is lenient: the frame rate is taken from a string, the root id is cut
    // from 2.9 to 2, and a version of an odd kind does not refuse the document.
    reader::Read d = reader::read(json(R"({"version": [], "frameRate": "24", "root": 2.9, "symbols": []})"));
    EXPECT_EQ(d.frameRate, 24);
    EXPECT_EQ(d.root, 2);
}

// A document's text is read straight from the JSON parser's DOM when it holds the text; every record
// and every refusal is the one the dynamic tree of the same text gives, for lenient and odd values alike.
TEST_F(LibraryReaderTest, TextReadsAsItsDynamicTree) {
    // A record's listed fields and the lists it hands out by name, nested records included.
    std::function<std::string(const rt::Dynamic&)> deep = [&](const rt::Dynamic& v) {
        // The JSON text is the fallback for plain values and anonymous objects. Arrays are rebuilt
        // element by element, because a record inside one may hold lists that are looked up by
        // name.
        std::string out = rt::Json::stringify(v).str();
        if (rt::Array* a = v.asArray()) {
            out = "[";
            for (const rt::Dynamic& e : a->items) out += deep(e) + ",";
            return out + "]";
        }
        // Only records with a class go on to the lookup by name. For other values the JSON text
        // already says what there is to compare.
        if (!v.asObject() || v.asAnon()) return out;
        for (const char* name : {"frames", "labels", "objects", "filters", "commands", "glyphs", "codes", "advances",
                                 "records", "kind", "params"}) {
            rt::Dynamic field;
            try {
                field = rt::Reflect::field(v, name);
            } catch (const rt::Thrown&) {
                // The name list is shared by all record classes, so a record that refuses a name
                // is simply not asked for it. A null field is left out too, on both sides of the
                // comparison alike.
                continue;
            }
            if (!field.isNull()) out += std::string(" ") + name + ":" + deep(field);
        }
        return out;
    };
    // Every record read, or the refusal's message.
    auto describe = [&](auto read) {
        // Reading happens inside the try, and the tree version also parses inside its lambda, so a
        // parse error and a refusal both come back as text that can be compared.
        try {
            reader::Read r = read();
            auto symbols = rt::make<rt::Array>();
            for (const auto& s : r.symbols) symbols->push(rt::Dynamic(s));
            return deep(rt::Dynamic(symbols)) + " " + std::to_string(r.frameRate) + " " + std::to_string(r.root);
        } catch (const rt::Thrown& t) {
            return std::string("refused: ") + t.what();
        }
    };
    // The first document is one that is accepted and packs in odd values: a repeated id key, a
    // clip depth of 2^32 + 1, short arrays and a type of 4.5. The two with a repeated symbols key
    // check that both paths settle on the same one. The last two are a document cut short and an
    // empty text, where the errors must match as well.
    const char* docs[] = {
        R"({"frameRate": 24.5, "root": 1, "symbols": [null, 7, [], "x", {"type": 9},
            {"type": 0, "id": "12", "className": "B", "path": "p.png", "alpha": null, "smooth": 1},
            {"type": 5, "id": 2, "className": "S", "baseClassName": "test.PlainClip",
             "scale9Grid": [20, 40], "frames": [{}, {"label": "a", "labels": ["b"], "scriptSource": null},
             {"labels": ["c", 4, null], "objects": []},
             {"objects": [{"type": 0, "id": 1, "symbol": 3, "depth": 1.9, "name": "n", "blendMode": "add",
               "cacheAsBitmap": "yes", "visible": 0, "clipDepth": 4294967297, "matrix": [1, 0.5, 0, 1, -45.5],
               "colorTransform": [20, 20, 20, 20, 1, 2, 3, 4, 5],
               "filters": [[0, 4, 4, 1], [1, [1, 2, 3]], [2, 4, 4, 2, 45, 0, 1, 1, 1, true, false, true],
                           [3, 255, 1, 6, 6, 2, 1, false, true], [], [4], ["0", 1], 5]},
              {"type": 1, "id": 1, "id": 2, "matrix": null}]}]},
            {"type": 4, "id": 3, "commands": [0, 4, [1, 0, 0, 1, 20, 40], 1, 0, 1, 16711680, 0.5,
             2, "linear", [1, 2], [1, 0.5], [0, 255], [1, 0, 0, 1, 0, 0], "pad", "rgb", 0.2,
             3, 4, 20, 40, 60, 80.9, 5, 6, 1, 2, true, "normal", "round", null, 3, 4, 7, 20, 40, 8, -20, 1e3,
             9, "7", 7, 1]},
            {"type": 1, "id": 4, "upState": {"id": 5, "frames": [{"label": 3}]}, "hitState": null},
            {"type": 2, "id": 6, "rect": [20, -60, 1000], "fontHeight": 230.9, "color": 4278255360, "text": 5,
             "html": 1, "leading": null, "indent": [1]},
            {"type": 3, "id": 7, "codes": [65, null, 66.7], "advances": {}, "glyphs": [[8, 0, 0], null, 1]},
            {"type": 6, "id": 8, "matrix": [2], "records": [{"fontID": 4, "text": "é"}]},
            {"type": "5", "id": 9, "frames": []}, {"type": 4.5, "id": -1.5, "commands": [8, 1]}]})",
        R"({"symbols": [{"type": 5, "id": 3, "frames": [{"objects": [{}, 1]}]}]})",
        R"({"symbols": [{"type": 1, "id": 8, "upState": {"id": 2, "frames": 1}}]})",
        R"({"symbols": [{"type": 2, "id": 6, "rect": {}}], "symbols": []})",
        R"({"symbols": [], "symbols": {}})",
        R"([{"symbols": []}])",
        R"({"symbols": [{"type": 4, "id": 1e400, "commands": []}]})",  // only the dynamic tree holds it
        "{\"symbols\": [", "",
    };
    for (const char* doc : docs) {
        SCOPED_TRACE(doc);
        std::string fromTree = describe([&] { return reader::read(rt::Json::parse(doc)); });
        // The explicit string_view selects the overload that takes the text itself, not a parsed
        // tree.
        EXPECT_EQ(describe([&] { return reader::read(std::string_view(doc)); }), fromTree);
        // Two equal strings would prove little if deep() missed the nested lists on both sides.
        // These names come from a placement, a shape, a filter and a text record, so finding them
        // shows that the walk went that far down.
        if (doc == docs[0]) {
            for (const char* seen : {"\"cacheAsBitmap\":\"yes\"", "BeginGradientFill", "GlowFilter", "\"fontID\":4"})
                EXPECT_NE(fromTree.find(seen), std::string::npos) << seen << " in " << fromTree;
        }
    }
}

}  // namespace
}  // namespace animation

namespace animation {
namespace {

// A list that was never set reads as null by name, and one that was set reads as a list of tagged
// entries. The values go in as pixels and plain numbers, since no reader converts them here.
TEST_F(LibraryReaderTest, CommandFilterAndGlyphListsReadByName) {
    auto shape = rt::make<AnimationShapeSymbol>();
    rt::Dynamic byName(shape);
    EXPECT_TRUE(rt::Reflect::field(byName, "commands").isNull());
    shape->commands = ShapeCommands{{C::BeginFill, {rt::Dynamic(255), rt::Dynamic(0.5)}}, {C::EndFill, {}}};
    EXPECT_THAT(taggedList(rt::Reflect::field(byName, "commands")), ElementsAre("BeginFill(255,0.5)", "EndFill()"));

    auto object = rt::make<AnimationFrameObject>();
    EXPECT_TRUE(rt::Reflect::field(rt::Dynamic(object), "filters").isNull());
    object->filters = std::vector<core::FilterType>{{core::FilterType::GlowFilter, {rt::Dynamic(16711680), rt::Dynamic(1)}},
                                                    {core::FilterType::BlurFilter, {}}};
    EXPECT_THAT(taggedList(rt::Reflect::field(rt::Dynamic(object), "filters")),
                ElementsAre("GlowFilter(16711680,1)", "BlurFilter()"));

    auto font = rt::make<AnimationFontSymbol>();
    font->glyphs = std::vector<std::optional<ShapeCommands>>{std::nullopt, ShapeCommands{{C::LineTo, {rt::Dynamic(1), rt::Dynamic(0)}}}};
    const rt::Dynamic glyphList = rt::Reflect::field(rt::Dynamic(font), "glyphs");
    const rt::Array* glyphs = glyphList.asArray();
    ASSERT_TRUE(glyphs) << glyphList.toString().str();
    ASSERT_EQ(glyphs->items.size(), 2u);
    // A glyph without an outline stays in the list as null, so the position by name is still the
    // glyph's index.
    EXPECT_TRUE(glyphs->items[0].isNull());
    EXPECT_THAT(taggedList(glyphs->items[1]), ElementsAre("LineTo(1,0)"));
}

}  // namespace
}  // namespace animation
