// Symbols build display objects: sprites through the construction hook (plain, linked, base class),
// buttons with their four states, shapes replayed once, bitmaps, fonts, static and dynamic texts.
#include <gmock/gmock.h>

#include "AnimationTest.h"
#include "animation/AnimationButtonSymbol.h"
#include "animation/AnimationLibrary.h"
#include "animation/AnimationShapeSymbol.h"
#include "animation/AnimationSpriteSymbol.h"
#include "animation/AnimationStaticTextSymbol.h"
#include "kite/display/Bitmap.h"
#include "kite/display/Graphics.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Shape.h"
#include "kite/display/SimpleButton.h"
#include "kite/display/_internal/DrawCommandReader.h"
#include "kite/text/Font.h"
#include "kite/text/StaticText.h"
#include "kite/text/TextField.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace animation {
namespace {

using kite::display::MovieClip;
using kite::display::Sprite;
using T = kite::display::_internal::DrawCommandType;
using rt::String;

// Loads small documents into an AnimationLibrary, builds display objects from their symbols and
// inspects the result: child counts, recorded draw commands, text formats and logged warnings.
// Each test goes through library(), which reads the symbols, and build(), which asks one symbol
// for an object, so building the same id twice shows what is kept and what is made afresh. The
// three small classes are ones a document can name as linked or base class, and SetUp registers
// them before any library is read. DrawCommandReader returns commands in recorded order, so the
// reads must follow that order.
class PlainSprite : public Sprite {
public:
    static void registerClass() { rt::ClassBuilder<PlainSprite, Sprite>("test.PlainSprite").constructor<>(); }
};
// Can be found and constructed by name but derives from neither Sprite nor a button. It exercises
// the case where a linked class resolves and yet cannot serve, which differs from a name that is
// not registered.
class NotASprite : public rt::Object {
public:
    static void registerClass() { rt::ClassBuilder<NotASprite>("test.NotASprite").constructor<>(); }
};

// A sprite class that lists its instances in the order they were made.
class OrderedSprite : public Sprite {
public:
    OrderedSprite() { made.push_back(this); }
    // Holds plain pointers that own nothing and are only compared by address. The list is static
    // and outlives a test, so SetUp empties it; otherwise sprites of an earlier test would stand
    // at its front.
    static inline std::vector<const rt::Object*> made;
    static void registerClass() { rt::ClassBuilder<OrderedSprite, Sprite>("test.OrderedSprite").constructor<>(); }
};

struct SymbolsTest : AnimationTest {
    void SetUp() override {
        AnimationTest::SetUp();
        PlainSprite::registerClass();
        NotASprite::registerClass();
        OrderedSprite::registerClass();
        OrderedSprite::made.clear();
    }
    // Takes the inside of the symbols array: objects separated by commas, without the brackets.
    // Several tests put kShape first and go on with a comma for that reason.
    rt::Ref<AnimationLibrary> library(const std::string& symbols) {
        auto l = rt::make<AnimationLibrary>(String("doc"), String("s"));
        l->readDocument_(String("{\"symbols\": [" + symbols + "]}"));
        return l;
    }
    // The id must be one the library holds, since the symbol is used without a check. The result
    // is null for a symbol that builds nothing, such as a font, so callers cast and then test it.
    static rt::Ref<kite::display::DisplayObject> build(AnimationLibrary& l, int32_t id) {
        return l.symbol(id)->createObject_(&l);
    }
};

// Symbol 1 in the libraries that include it. It decodes to four commands: a fill of colour 255, a
// move to 0,0, a line to 10,0 (200 twips) and the end of the fill. The counts of 4 below come from
// here.
const char* kShape = R"({"type": 4, "id": 1, "commands": [1, 255, 1, 8, 0, 0, 7, 200, 0, 5]})";

// The class is looked for in steps: the linked name, then the base name, then a plain MovieClip.
// Symbol 3 stops at the second step and symbol 4 at the third. Symbol 5 does not fall through,
// because its class is found but is no sprite, and the build gives null.
TEST_F(SymbolsTest, SpritesBuildTheLinkedClassTheBaseClassOrAPlainClip) {
    auto l = library(std::string(kShape) + R"(,
        {"type": 5, "id": 2, "frames": [{"objects": [{"type": 0, "id": 1, "symbol": 1, "depth": 1}]}, {}]},
        {"type": 5, "id": 3, "className": "no.Such", "baseClassName": "test.PlainSprite",
         "frames": [{"objects": [{"type": 0, "id": 1, "symbol": 1, "depth": 1}]}, {"objects": [{"type": 2, "id": 1}]}]},
        {"type": 5, "id": 4, "className": "no.Such", "baseClassName": "no.Other", "frames": [{}]},
        {"type": 5, "id": 5, "className": "test.NotASprite", "frames": [{"objects": [{"type": 0, "id": 1, "symbol": 1, "depth": 1}]}]})");
    auto plain = rt::cast<MovieClip>(build(*l, 2));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->get_isPlaying());
    EXPECT_EQ(plain->get_numChildren(), 1);

    auto linked = rt::cast<PlainSprite>(build(*l, 3));
    ASSERT_TRUE(linked) << "the base class";
    // The second frame removes the child, but a plain Sprite has no timeline to play, so it stays
    // with what frame 1 placed.
    EXPECT_EQ(linked->get_numChildren(), 1) << "keeps frame 1's children";

    EXPECT_TRUE(rt::cast<MovieClip>(build(*l, 4))) << "no class at all: a plain clip";

    EXPECT_FALSE(build(*l, 5)) << "not a sprite";
    // The hook is a static that the Sprite constructor would pick up. NotASprite never runs that
    // constructor, so the build has to clear the hook itself. Left armed, it would fill the next
    // unrelated sprite with symbol 5's children, which the clip made below would show.
    EXPECT_FALSE(Sprite::constructor_) << "the hook is disarmed";
    auto next = rt::make<MovieClip>();
    EXPECT_EQ(next->get_numChildren(), 0) << "the next sprite is plain";
}

// Symbol 7 places itself directly, and button 8 does so through its up state. Building either
// without a stop would never end. The inner placement is dropped, so the outer object is still
// built, with no children.
TEST_F(SymbolsTest, SelfPlacingSymbolsBuildOnceAndWarnOnce) {
    auto l = library(R"({"type": 5, "id": 7, "frames": [{"objects": [{"type": 0, "id": 1, "symbol": 7, "depth": 1}]}]},
        {"type": 1, "id": 8, "upState": {"id": 80, "frames": [{"objects": [{"type": 0, "id": 1, "symbol": 8, "depth": 1}]}]}})");
    testing::internal::CaptureStdout();
    auto clip = rt::cast<MovieClip>(build(*l, 7));
    auto again = rt::cast<MovieClip>(build(*l, 7));
    auto button = rt::cast<kite::display::SimpleButton>(build(*l, 8));
    // Taken before the first assertion that can leave the test, so that the capture is not left
    // running for the tests after it.
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(clip && again && button);
    EXPECT_EQ(clip->get_numChildren(), 0);
    auto up = rt::cast<MovieClip>(button->get_upState());
    ASSERT_TRUE(up);
    EXPECT_EQ(up->get_numChildren(), 0);
    // The space at the end of the needle matters: "Symbol 8 " does not match a line about symbol
    // 80, the id of the button's up state.
    auto count = [&](const std::string& needle) {
        int n = 0;
        for (std::size_t at = out.find(needle); at != std::string::npos; at = out.find(needle, at + 1)) ++n;
        return n;
    };
    // Symbol 7 was built twice, so a count of 1 shows that the warning is given once per symbol
    // and not once per build.
    EXPECT_EQ(count("Symbol 7 "), 1) << out;
    EXPECT_EQ(count("Symbol 8 "), 1) << out;
}

TEST_F(SymbolsTest, ButtonsBuildEachStateAfreshAndKeepThePlaceholders) {
    auto l = library(std::string(kShape) + R"(,
        {"type": 1, "id": 2, "downState": {"id": 21, "frames": [{}]}, "hitState": {"id": 22, "frames": [{}]},
         "overState": {"id": 23, "frames": [{}]}, "upState": {"id": 24, "frames": [{"objects": [{"type": 0, "id": 1, "symbol": 1, "depth": 1}]}]}},
        {"type": 1, "id": 3, "className": "test.NotASprite", "upState": {"frames": [{}]}})");
    auto button = rt::cast<kite::display::SimpleButton>(build(*l, 2));
    ASSERT_TRUE(button);
    for (auto state : {button->get_downState(), button->get_hitTestState(), button->get_overState(), button->get_upState()})
        EXPECT_TRUE(rt::cast<MovieClip>(state));
    EXPECT_EQ(rt::cast<MovieClip>(button->get_upState())->get_numChildren(), 1);
    auto other = rt::cast<kite::display::SimpleButton>(build(*l, 2));
    // Two buttons from one symbol must not share a state object, or a change to one button's state
    // would show in the other.
    EXPECT_NE(other->get_upState(), button->get_upState());

    // The states are built down, hit, over, up.
    auto ordered = library(R"({"type": 1, "id": 4,
        "upState": {"id": 41, "className": "test.OrderedSprite", "frames": [{}]},
        "overState": {"id": 42, "className": "test.OrderedSprite", "frames": [{}]},
        "hitState": {"id": 43, "className": "test.OrderedSprite", "frames": [{}]},
        "downState": {"id": 44, "className": "test.OrderedSprite", "frames": [{}]}})");
    auto states = rt::cast<kite::display::SimpleButton>(build(*ordered, 4));
    ASSERT_TRUE(states);
    // The document lists the states up first, so this order can come only from the build and not
    // from the order of the keys. The button still holds its four states here, which keeps the
    // recorded addresses valid.
    EXPECT_EQ(OrderedSprite::made,
              (std::vector<const rt::Object*>{states->get_downState().get(), states->get_hitTestState().get(),
                                              states->get_overState().get(), states->get_upState().get()}));

    auto fallback = rt::cast<kite::display::SimpleButton>(build(*l, 3));
    ASSERT_TRUE(fallback) << "a linked class that is no button gives a plain one";
    // Symbol 3 gives only an up state. The hit state is nevertheless set, while the over state
    // stays null, so the placeholder is not used for each missing state.
    EXPECT_TRUE(fallback->get_hitTestState()) << "the placeholder hit state";
    EXPECT_FALSE(fallback->get_overState());
    // As with sprites, a linked class that never runs the button's constructor leaves the hook
    // unused, and the build must clear it.
    EXPECT_FALSE(kite::display::SimpleButton::constructor_);
}

// The first build replays the commands into a drawing, stores it in rendered and drops the
// commands. Later builds copy that drawing into graphics of their own.
TEST_F(SymbolsTest, ShapesReplayOnceAndEveryCopyOwnsItsDrawing) {
    auto l = library(std::string(kShape) + R"(,
        {"type": 4, "id": 2, "commands": [0, 9, null, true, false, 0, 1, null, false, false, 6, null, 255, 0.5, 3, 6, 2, null, null,
                                          6, 2, null, null, true, null, null, null, null, 1, 0, 1, 5]},
        {"type": 0, "id": 9, "path": "missing.png"},
        {"type": 3, "id": 5, "codes": [65], "glyphs": [[8, 0, 0]]},
        {"type": 5, "id": 6, "frames": [{"objects": [{"type": 0, "id": 1, "symbol": 5, "depth": 1}]}]})");
    auto symbol = rt::cast<AnimationShapeSymbol>(l->symbol(1));
    auto a = rt::cast<kite::display::Shape>(build(*l, 1));
    EXPECT_FALSE(symbol->commands);
    ASSERT_TRUE(symbol->rendered);
    auto b = rt::cast<kite::display::Shape>(build(*l, 1));
    ASSERT_TRUE(a && b);
    EXPECT_NE(&a->get_graphics(), &b->get_graphics());
    // The second shape was built when the commands were already gone, so equal types show that the
    // copy is complete.
    EXPECT_EQ(a->get_graphics().commands_->types(), b->get_graphics().commands_->types());
    a->get_graphics().clear();
    EXPECT_EQ(b->get_graphics().commands_->types().size(), 4u) << "a copy's clear leaves the others";

    // A fill of a missing image and one naming a shape are skipped; a line style without thickness
    // passes every parameter absent, one with it takes the defaults of the absent ones.
    auto c = rt::cast<kite::display::Shape>(build(*l, 2));
    const auto& types = c->get_graphics().commands_->types();
    // A line style takes eight values after its opcode. The first one therefore swallows the 3, 6,
    // 2 and two nulls that follow its alpha, and that 6 is not a command. The next 6 starts the
    // second style, with thickness 2, and 1, 0, 1 is the fill after it. The two bitmap fills at
    // the front leave no trace.
    EXPECT_EQ(types, (std::vector<T>{T::LINE_STYLE, T::LINE_STYLE, T::BEGIN_FILL, T::END_FILL}));
    kite::display::_internal::DrawCommandReader r(*c->get_graphics().commands_);
    auto none = r.readLineStyle();
    // The document gives this style a colour and an alpha, but without a thickness they are not
    // used.
    EXPECT_FALSE(none.get_thickness());
    auto two = r.readLineStyle();
    // Only the thickness and the pixel hinting were written for this style. Colour 0, alpha 1 and
    // miter limit 3 are the defaults filled in for the nulls.
    EXPECT_EQ(two.get_thickness(), 2);
    EXPECT_EQ(two.get_color(), 0);
    EXPECT_EQ(two.get_alpha(), 1);
    EXPECT_TRUE(two.get_pixelHinting());
    EXPECT_EQ(two.get_miterLimit(), 3);

    EXPECT_FALSE(build(*l, 5)) << "a font builds nothing";
    EXPECT_EQ(rt::cast<MovieClip>(build(*l, 6))->get_numChildren(), 0) << "a placed font places nothing";
}

// A shape's commands read alike by name whether the reader's flat form still holds them or C++ has
// taken them as records; an edit through the records is what the drawing shows, and every build after
// the first copies that drawing.
TEST_F(SymbolsTest, ShapeCommandsReadAlikeFlatOrAsRecordsAndEditsReachTheDrawing) {
    auto l = library(std::string(kShape) + R"(, {"type": 4, "id": 2, "commands": [1, 255, 1, 8, 0, 0, 7, 200, 0, 5]},
        {"type": 4, "id": 3, "commands": [1, 255, 1, 7, 20, 40, 4, 20, 40]})");
    auto flat = rt::cast<AnimationShapeSymbol>(l->symbol(1));
    auto edited = rt::cast<AnimationShapeSymbol>(l->symbol(2));
    auto byName = [](const rt::Ref<AnimationShapeSymbol>& s) { return rt::Reflect::field(rt::Dynamic(s), "commands"); };
    const std::vector<std::string> read = {"BeginFill(255,1)", "MoveTo(0,0)", "LineTo(10,0)", "EndFill()"};
    // The flat symbol is read by name only until it is built, so its commands stay in the reader's
    // form. Touching its commands member from C++ here would turn it into records and lose the
    // comparison.
    EXPECT_EQ(taggedList(byName(flat)), read);
    // Commands cut short by the array's end take zeros, flat or as records.
    auto cut = rt::cast<AnimationShapeSymbol>(l->symbol(3));
    const std::vector<std::string> cutRead = {"BeginFill(255,1)", "LineTo(1,2)", "CurveTo(1,2,0,0)"};
    EXPECT_EQ(taggedList(byName(cut)), cutRead);
    // Going through the commands member is what takes them as records. The same lookup by name
    // before and after this line must give the same list.
    ASSERT_EQ(cut->commands->size(), 3u);
    EXPECT_EQ(taggedList(byName(cut)), cutRead);
    ASSERT_EQ(edited->commands->size(), 4u);
    EXPECT_EQ(taggedList(byName(edited)), read);

    using C = AnimationShapeCommand;
    (*edited->commands)[2].params[0] = rt::Dynamic(30.0);
    // Parameters in the records are pixels already, not twips, so 30 and 5 are used as they stand.
    // Position 3 is just before the EndFill, which puts the new line inside the fill.
    edited->commands->insert(edited->commands->begin() + 3, {C::LineTo, {rt::Dynamic(30.0), rt::Dynamic(5.0)}});
    EXPECT_EQ(taggedList(byName(edited)),
              (std::vector<std::string>{"BeginFill(255,1)", "MoveTo(0,0)", "LineTo(30,0)", "LineTo(30,5)", "EndFill()"}));

    // The first pass replays the commands and the second copies the stored drawing. Both must show
    // the edited line and the inserted one.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        auto a = rt::cast<kite::display::Shape>(build(*l, 1));
        auto b = rt::cast<kite::display::Shape>(build(*l, 2));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->get_graphics().commands_->types(), (std::vector<T>{T::BEGIN_FILL, T::MOVE_TO, T::LINE_TO, T::END_FILL}));
        EXPECT_EQ(b->get_graphics().commands_->types(),
                  (std::vector<T>{T::BEGIN_FILL, T::MOVE_TO, T::LINE_TO, T::LINE_TO, T::END_FILL}));
        kite::display::_internal::DrawCommandReader r(*b->get_graphics().commands_);
        EXPECT_EQ(r.readBeginFill().get_color(), 255);
        r.readMoveTo();
        EXPECT_EQ(r.readLineTo().get_x(), 30);
        EXPECT_EQ(r.readLineTo().get_y(), 5);
        EXPECT_TRUE(byName(flat).isNull() && byName(edited).isNull()) << "built shapes keep the drawing only";
    }
}

// Smoothing is on when the key is absent and off only for an explicit false. The image does not
// exist in the library, and the build still gives a bitmap, which simply has no data.
TEST_F(SymbolsTest, BitmapsBuildOverTheLibraryImageAndSmoothUnlessToldNot) {
    auto l = library(R"({"type": 0, "id": 1, "path": "none.png"}, {"type": 0, "id": 2, "path": "none.png", "smooth": false})");
    auto smooth = rt::cast<kite::display::Bitmap>(build(*l, 1));
    auto rough = rt::cast<kite::display::Bitmap>(build(*l, 2));
    ASSERT_TRUE(smooth && rough);
    EXPECT_TRUE(smooth->smoothing);
    EXPECT_FALSE(rough->smoothing);
    EXPECT_FALSE(smooth->bitmapData_) << "no image: a bitmap without data";
    EXPECT_EQ(smooth->pixelSnapping, kite::display::PixelSnapping::AUTO);
}

// The outline's line goes to 100,-200 in pixels and is drawn at a scale of 0.1 here, which makes
// 10,-20. The pen starts at the offset of 100,400 twips, or 5,20, so the line ends at 15,0. The
// glyph's own fill colour 0 is replaced by the record's.
TEST_F(SymbolsTest, StaticTextDrawsGlyphsAtThePenInTheRecordColour) {
    auto l = library(R"({"type": 3, "id": 1, "codes": [65], "glyphs": [[1, 0, 1, 8, 0, 0, 7, 2000, -4000, 5]]},
        {"type": 6, "id": 2, "records": [{"fontID": 1, "color": 4278255360, "fontHeight": 2048, "offset": [100, 400],
                                          "glyphs": [0, 0, 5, -1], "advances": [600, 600, 0, 100]}]},
        {"type": 6, "id": 3, "records": [{"fontID": 1, "fontHeight": 2048, "glyphs": [0]}, {"fontID": 9, "glyphs": [0]}]})");
    auto text = rt::cast<kite::text::StaticText>(build(*l, 2));
    ASSERT_TRUE(text);
    // Compared as UTF-16 units from a list, because the text contains code 0, which would end a
    // plain literal early.
    EXPECT_EQ(text->text.toUtf16(), (std::u16string{u'A', u'A', 0, 0})) << "indices outside the codes give code 0";
    kite::display::_internal::DrawCommandReader r(*text->get_graphics().commands_);
    auto fill = r.readBeginFill();
    EXPECT_EQ(fill.get_color(), 0x00FF00);
    EXPECT_EQ(fill.get_alpha(), 1);
    auto move = r.readMoveTo();
    EXPECT_EQ(move.get_x(), 5);
    EXPECT_EQ(move.get_y(), 20);
    auto line = r.readLineTo();
    EXPECT_DOUBLE_EQ(line.get_x(), 15);
    EXPECT_DOUBLE_EQ(line.get_y(), 0);
    // The reader is moved past the end of the first glyph and the start of the second, so that the
    // next read is the second glyph's move. Its x is 5 plus the advance of 600 twips, or 30
    // pixels.
    r.skip(T::END_FILL);
    r.skip(T::BEGIN_FILL);
    EXPECT_EQ(r.readMoveTo().get_x(), 35) << "the second glyph one advance on";
    // Two glyphs of four commands each. The indices 5 and -1 lie outside the font's one outline,
    // so they add a character to the text but no commands.
    EXPECT_EQ(text->get_graphics().commands_->types().size(), 8u) << "indices outside the outlines draw nothing";

    auto again = rt::cast<kite::text::StaticText>(build(*l, 2));
    EXPECT_EQ(again->text, text->text);
    EXPECT_EQ(again->get_graphics().commands_->types(), text->get_graphics().commands_->types());

    // The default pen colour is transparent; a record naming no font draws and adds nothing.
    auto plain = rt::cast<kite::text::StaticText>(build(*l, 3));
    EXPECT_EQ(plain->text.str(), "A");
    kite::display::_internal::DrawCommandReader p(*plain->get_graphics().commands_);
    // A record without a colour still records its fill and outline, only with alpha 0.
    EXPECT_EQ(p.readBeginFill().get_alpha(), 0);
}

TEST_F(SymbolsTest, DynamicTextsTakeSizeAlignMarginsAndFontFromTheSymbol) {
    // The font has to be registered before the field is built, since the build looks for it among
    // the registered fonts. The document asks for "DemoSansB", which is not the registered name
    // letter for letter, and the field ends up with the full registered name.
    auto font = rt::make<kite::text::Font>(String("Demo Sans-Bold 9"));
    kite::text::Font::registerFont(rt::Dynamic(font));
    auto l = library(R"({"type": 3, "id": 1, "ascent": 20480, "descent": 10240},
        {"type": 2, "id": 2, "rect": [20, 40, 2000, 400], "fontHeight": 230, "fontID": 1, "align": "justify",
         "leftMargin": -50, "rightMargin": 30, "fontName": "DemoSansB", "color": 4278255360, "border": true,
         "input": true, "text": "<b>hi</b>", "html": true, "multiline": true},
        {"type": 2, "id": 3, "rect": [], "fontHeight": 229, "fontName": "Nope", "align": "left", "text": "x"},
        {"type": 2, "id": 4, "rect": [], "fontName": "_sans"})");
    auto field = rt::cast<kite::text::TextField>(build(*l, 2));
    ASSERT_TRUE(field);
    const kite::text::TextFormat& f = *field->textFormat_;
    // The size is rounded to the nearest pixel: 230 twips are 11.5 and give 12, while the 229 of
    // symbol 3 are 11.45 and give 11. Margins are cut towards zero instead, so -50 gives -2 and 30
    // gives 1.
    EXPECT_EQ(f.size, 12);
    EXPECT_EQ(f.align, 2);
    EXPECT_EQ(f.leftMargin, -2);
    EXPECT_EQ(f.rightMargin, 1);
    EXPECT_EQ(f.indent, 0);
    EXPECT_EQ(f.color, 0x00FF00);
    EXPECT_EQ(f.font.str(), "Demo Sans-Bold 9");
    // Ascent and descent come from the font symbol named by fontID, not from the registered font.
    // They are scaled so that 20480 is 1, which makes 10240 a half.
    EXPECT_EQ(f.ascent_, 1);
    EXPECT_EQ(f.descent_, 0.5);
    EXPECT_TRUE(field->get_embedFonts());
    // The document sets the border but says nothing of a background, so one flag turns on both.
    EXPECT_TRUE(field->get_border() && field->get_background() && field->get_multiline());
    EXPECT_EQ(field->get_type(), kite::text::TextFieldType::INPUT);
    // The rectangle's corner, 20,40 twips, is kept as an offset of 1,2 pixels, and its other two
    // values become the width and height.
    EXPECT_EQ(field->offsetX_, 1);
    EXPECT_EQ(field->offsetY_, 2);
    EXPECT_EQ(field->get_width(), 100);
    EXPECT_EQ(field->get_height(), 20);
    EXPECT_TRUE(field->isHTML_);

    testing::internal::CaptureStdout();
    auto missing = rt::cast<kite::text::TextField>(build(*l, 3));
    build(*l, 3);
    std::string out = testing::internal::GetCapturedStdout();
    // The whole output is compared, so it proves both the wording and that the second build of the
    // same symbol adds no second warning.
    EXPECT_EQ(out, "[animation.AnimationDynamicTextSymbol] WARNING: Could not find required font \"Nope\", it has not been embedded\n");
    EXPECT_EQ(missing->textFormat_->size, 11);
    EXPECT_EQ(missing->textFormat_->align, 3) << "left sets no alignment";
    EXPECT_FALSE(missing->get_embedFonts());
    // The name "_sans" counts as available although the document carries no such font, unlike
    // "Nope" above, which turns embedding off.
    EXPECT_TRUE(rt::cast<kite::text::TextField>(build(*l, 4))->get_embedFonts());
}

}  // namespace
}  // namespace animation
