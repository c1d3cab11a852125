#include <gtest/gtest.h>

#include "runtime/Callback.h"
#include "runtime/Thrown.h"

namespace {

struct X : rt::Object {
    int n = 0;
    void f(int v) { n += v; }
    void g(int v) { n -= v; }
    int get() const { return n; }
};

TEST(CallbackTest, IdentityOfBoundMethodsAndLambdas) {
    auto a = rt::make<X>();
    auto b = rt::make<X>();
    rt::Callback<void(int)> af1 = rt::bind(a.get(), &X::f);
    rt::Callback<void(int)> af2 = rt::bind(a.get(), &X::f);
    rt::Callback<void(int)> ag = rt::bind(a.get(), &X::g);
    rt::Callback<void(int)> bf = rt::bind(b.get(), &X::f);
    rt::Callback<void(int)> l1 = [](int) {};
    rt::Callback<void(int)> l2 = [](int) {};
    rt::Callback<void(int)> l1copy = l1;

    EXPECT_EQ(af1, af2);
    EXPECT_NE(af1, ag);
    EXPECT_NE(af1, bf);
    EXPECT_EQ(l1, l1copy);
    EXPECT_NE(l1, l2);
    EXPECT_NE(l1, af1);
    EXPECT_EQ(rt::Callback<void(int)>(), rt::Callback<void(int)>(nullptr));
}

TEST(CallbackTest, CallsReachTheObject) {
    auto a = rt::make<X>();
    rt::bind(a.get(), &X::f)(5);
    rt::Callback<int()> get = rt::bind(static_cast<const X*>(a.get()), &X::get);
    EXPECT_EQ(get(), 5);
}

TEST(CallbackTest, NullCallbackThrowsNullFunctionPointer) {
    rt::Callback<void()> none;
    try {
        none();
        FAIL() << "no throw";
    } catch (const rt::Thrown& t) {
        EXPECT_STREQ(t.what(), "Null Function Pointer");
    }
}

}  // namespace
