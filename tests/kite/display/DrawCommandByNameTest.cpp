// The command reader, its views and the gradient records' arrays, as by-name code sees them.
#include <gtest/gtest.h>

#include "kite/KiteTest.h"
#include "kite/_Vector/NativeArray.h"
#include "kite/display/GraphicsGradientFill.h"
#include "kite/display/_internal/DrawCommandBuffer.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace kite::display::_internal {
namespace {

using rt::Dynamic;

// Helpers that act as by-name code does: look a member up as a field, call it, and turn the result
// into something the assertions can compare.
struct DrawCommandByNameTest : KiteTest {
    static Dynamic call(const Dynamic& on, std::string_view name, std::initializer_list<Dynamic> args = {}) {
        auto fn = rt::Reflect::field(on, name);
        // The span borrows the initializer list's storage, which lasts until the end of the
        // caller's full expression and so covers this call.
        return rt::Reflect::callMethod(fn, std::span<const Dynamic>(args.begin(), args.size()));
    }
    // A view is reached as a class of functions that take the reader as their first argument.
    // "LineToView", for example, resolves
    // "kite.display._internal._DrawCommandReader.LineToView_Impl_".
    static Dynamic view(std::string_view name) {
        std::string cls = "kite.display._internal._DrawCommandReader." + std::string(name) + "_Impl_";
        const rt::ClassInfo* c = rt::Type::resolveClass(cls);
        // A fatal assertion cannot be used here, because it returns without a value and this
        // function has to return one.
        EXPECT_NE(c, nullptr) << cls;
        return Dynamic(const_cast<rt::ClassInfo*>(c));
    }
    // A value that is no array gives an empty vector, so a wrong result fails the comparison
    // instead of being dereferenced.
    static std::vector<double> numbers(const Dynamic& array) {
        std::vector<double> out;
        if (const rt::Array* a = array.asArray())
            for (const Dynamic& d : a->items) out.push_back(d.toNumber());
        return out;
    }
};

TEST_F(DrawCommandByNameTest, ReadOperationsAnswerTheReaderAndViewsReadAtItsPositions) {
    auto buffer = rt::make<DrawCommandBuffer>();
    // Thickness and joints are left out to see that an absent value reads as null by name while
    // the values next to it keep their places.
    buffer->lineStyle(std::nullopt, 0x00FF00, 0.5, true, 2, 1, std::nullopt, 3);
    using Ints = _Vector::NativeArray<int32_t>;
    using Doubles = _Vector::NativeArray<double>;
    buffer->beginGradientFill(1, rt::make<Ints>(std::initializer_list<int32_t>{0xFF0000, 0x0000FF}),
                              rt::make<Doubles>(std::initializer_list<double>{1, 0.5}),
                              rt::make<Ints>(std::initializer_list<int32_t>{0, 255}), nullptr, 2, std::nullopt, 0.25);
    buffer->lineTo(8, 9);
    Dynamic args[] = {Dynamic(buffer)};
    Dynamic reader(rt::Type::createInstance("kite.display._internal.DrawCommandReader", args));
    ASSERT_FALSE(reader.isNull());

    Dynamic line = call(reader, "readLineStyle");
    // The read operation answers the reader itself. A view result is therefore no snapshot: it
    // reads at the reader's current positions and must be used before the next read moves them.
    EXPECT_EQ(line.asObject(), reader.asObject());
    Dynamic lineStyle = view("LineStyleView");
    EXPECT_TRUE(call(lineStyle, "get_thickness", {line}).isNull());
    EXPECT_EQ(call(lineStyle, "get_color", {line}).toInt(), 0x00FF00);
    EXPECT_TRUE(call(lineStyle, "get_pixelHinting", {line}).toBool());
    EXPECT_EQ(call(lineStyle, "get_caps", {line}).toInt(), 1);
    EXPECT_TRUE(call(lineStyle, "get_joints", {line}).isNull());
    // The index counts from the command's own start: 0 is the absent thickness and 1 the scale
    // mode.
    EXPECT_EQ(call(reader, "obj", {1}).toInt(), 2);  // the scale mode's code, as stored

    Dynamic fill = call(reader, "readBeginGradientFill");
    Dynamic gradient = view("BeginGradientFillView");
    EXPECT_EQ(call(gradient, "_new", {reader}).asObject(), reader.asObject());
    // The colours were written as a typed integer array but arrive by name as an array of dynamic
    // values, hence the comparison as numbers.
    EXPECT_EQ(numbers(call(gradient, "get_colors", {fill})), (std::vector<double>{0xFF0000, 0x0000FF}));
    EXPECT_EQ(numbers(call(gradient, "get_alphas", {fill})), (std::vector<double>{1, 0.5}));
    EXPECT_EQ(numbers(call(gradient, "get_ratios", {fill})), (std::vector<double>{0, 255}));
    EXPECT_TRUE(call(gradient, "get_matrix", {fill}).isNull());
    EXPECT_EQ(call(gradient, "get_spreadMethod", {fill}).toInt(), 2);
    EXPECT_TRUE(call(gradient, "get_interpolationMethod", {fill}).isNull());
    EXPECT_EQ(call(gradient, "get_focalPointRatio", {fill}).toNumber(), 0.25);
    // The positions stand at the gradient's start, past the four objects and one integer of the
    // line style.
    EXPECT_EQ(rt::Reflect::field(reader, "oPos").toInt(), 4);
    EXPECT_EQ(rt::Reflect::field(reader, "iPos").toInt(), 1);

    Dynamic to = call(reader, "readLineTo");
    EXPECT_EQ(call(view("LineToView"), "get_x", {to}).toNumber(), 8);
    EXPECT_EQ(call(view("LineToView"), "get_y", {to}).toNumber(), 9);
    EXPECT_EQ(rt::Reflect::field(reader, "fPos").toInt(), 3);  // line style 2, gradient 1
    // This holds the type of the command just read, which the next read needs in order to step
    // over its values.
    EXPECT_EQ(rt::Reflect::field(reader, "prev").asEnum().index, static_cast<int32_t>(DrawCommandType::LINE_TO));

    // A view over anything but a reader is a bad argument; a destroyed reader has no buffer, reads defaults.
    EXPECT_THROW(call(gradient, "get_colors", {Dynamic(5)}), rt::Thrown);
    // Reading has to remain possible after this: the colour below comes back as 0 rather than as
    // an error.
    call(reader, "destroy");
    EXPECT_TRUE(rt::Reflect::field(reader, "buffer").isNull());
    EXPECT_EQ(call(view("BeginFillView"), "get_color", {call(reader, "readBeginFill")}).toInt(), 0);
}

// By-name code passes arrays of dynamic values while the record stores typed ones, so this follows
// the conversion through the constructor, a field read and a field write.
TEST_F(DrawCommandByNameTest, GradientRecordArraysTravelAsArraysOfNumbers) {
    auto list = [](std::initializer_list<Dynamic> items) {
        return Dynamic(rt::make<rt::Array>(std::vector<Dynamic>(items)));
    };
    Dynamic args[] = {Dynamic(0), list({0xFF0000, 0x00FF00}), list({1, 0.5}), list({0, 255})};
    Dynamic record(rt::Type::createInstance("kite.display.GraphicsGradientFill", args));
    // The typed pointer shows what is really stored, next to the by-name view of the same record.
    // It borrows from the record, which stays in scope to the end.
    auto* fill = dynamic_cast<GraphicsGradientFill*>(record.asObject());
    ASSERT_NE(fill, nullptr);
    // Fatal, since the checks below dereference all three arrays.
    ASSERT_TRUE(fill->colors && fill->alphas && fill->ratios);
    EXPECT_EQ(fill->colors->items, (std::vector<int32_t>{0xFF0000, 0x00FF00}));
    EXPECT_EQ(fill->alphas->items, (std::vector<double>{1, 0.5}));
    EXPECT_EQ(numbers(rt::Reflect::field(record, "ratios")), (std::vector<double>{0, 255}));

    // Elements are converted one by one: 2.9 is cut to 2 and the string "3" becomes 3, so mixed
    // input ends as {1, 2, 3}.
    rt::Reflect::setField(record, rt::String("colors"), list({1, 2.9, Dynamic("3")}));
    EXPECT_EQ(fill->colors->items, (std::vector<int32_t>{1, 2, 3}));
    // Null removes the array altogether; it does not leave an empty one behind.
    rt::Reflect::setField(record, rt::String("alphas"), Dynamic());
    EXPECT_EQ(fill->alphas, nullptr);
    EXPECT_TRUE(rt::Reflect::field(record, "alphas").isNull());
}

}  // namespace
}  // namespace kite::display::_internal
