/*
 * Creates the error classes by name through the runtime's reflection and checks message, id, name
 * and inheritance, then throws one and looks at the caught value and its stack trace. The trace is
 * not kept in the error object: getStackTrace() reads a record of the last throw, so the order of
 * throws and queries matters in the second test.
 */
#include "kite/errors/ArgumentError.h"
#include "kite/errors/EOFError.h"
#include "kite/errors/Error.h"
#include "kite/errors/IllegalOperationError.h"
#include "kite/errors/RangeError.h"
#include "kite/errors/TypeError.h"
#include "kite/KiteTest.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace kite::errors {
namespace {

using ErrorTest = KiteTest;

TEST_F(ErrorTest, ConstructionByName) {
    struct Case {
        const char* cls;
        std::vector<rt::Dynamic> args;
        const char* message;
        int32_t id;
        const char* name;
    };
    // A missing or null message becomes an empty string. The id comes from the second argument and
    // is not parsed from the text, so "Error #2007: y" alone leaves it at 0. EOFError ignores its
    // arguments and sets its own message and id.
    const Case cases[] = {
        {"kite.errors.Error", {}, "", 0, "Error"},
        {"kite.errors.Error", {nullptr}, "", 0, "Error"},
        {"kite.errors.Error", {"Error #2069: x", 2069}, "Error #2069: x", 2069, "Error"},
        {"kite.errors.ArgumentError", {"Error #2007: y"}, "Error #2007: y", 0, "ArgumentError"},
        {"kite.errors.RangeError", {"Error #2006: z"}, "Error #2006: z", 0, "RangeError"},
        {"kite.errors.TypeError", {nullptr}, "", 0, "TypeError"},
        {"kite.errors.IOError", {"io"}, "io", 0, "IOError"},
        {"kite.errors.IllegalOperationError", {"no"}, "no", 0, "IllegalOperationError"},
        {"kite.errors.EOFError", {"x", 5}, "End of file was encountered", 2030, "EOFError"},
    };
    for (const Case& c : cases) {
        auto e = rt::cast<Error>(rt::Type::createInstance(c.cls, c.args));
        ASSERT_TRUE(e) << c.cls;
        EXPECT_EQ(e->message, c.message) << c.cls;
        EXPECT_EQ(e->errorID, c.id) << c.cls;
        EXPECT_EQ(e->name, c.name) << c.cls;
        // The text form is the message alone, without the class name in front.
        EXPECT_EQ(e->toString(), c.message) << c.cls;
    }
    const rt::ClassInfo* eof = rt::Type::resolveClass("kite.errors.EOFError");
    EXPECT_TRUE(eof->isSubclassOf(rt::Type::resolveClass("kite.errors.IOError")));
    EXPECT_TRUE(eof->isSubclassOf(rt::Type::resolveClass("kite.errors.Error")));
    // The reference is first widened to Error, so the cast has to find IOError from the object's
    // real class.
    EXPECT_TRUE(rt::cast<IOError>(rt::Ref<Error>(rt::make<EOFError>("x", 5))));
}

// Kept out of line so that the throw happens in a stack frame of its own.
[[gnu::noinline]] void failDeep() { throwNew<RangeError>("deep"); }

TEST_F(ErrorTest, ThrownValueAndStack) {
    // Has to run before failDeep(), because once something is thrown any new error shows that
    // trace.
    EXPECT_EQ(rt::make<Error>()->getStackTrace(), "");  // nothing thrown yet
    try {
        failDeep();
        // Reached only if nothing was thrown; without it the checks in the handler would be
        // skipped unnoticed.
        FAIL();
    } catch (const rt::Thrown& t) {
        // The caught wrapper still holds the concrete class, and what() gives the error's message.
        auto e = t.value().as<RangeError>();
        ASSERT_TRUE(e);
        EXPECT_STREQ(t.what(), "deep");
        std::string trace = e->getStackTrace().str();
        EXPECT_TRUE(trace.starts_with("\nCalled from ")) << trace;
        // Frames are written as module name plus offset, so this check depends on the name of the
        // test binary.
        EXPECT_NE(trace.find("kite_tests+0x"), std::string::npos) << trace;
        // Another error shows the same record: the stack belongs to the last throw.
        EXPECT_EQ(rt::make<Error>("other")->getStackTrace(), e->getStackTrace());
    }
}

}  // namespace
}  // namespace kite::errors
