/*
 * Exercises the domain and loader types in two ways: directly as C++ objects, and through the
 * runtime registry that finds classes by name. The fixture fills that shared registry before a
 * test and empties it afterwards, and the lookups by name depend on this registration having run
 * first. The last test stands outside the fixture, so it registers the utility classes and resets
 * the registry itself.
 */
#include <gtest/gtest.h>

#include "kite/system/Classes.h"
#include "kite/system/LoaderContext.h"
#include "kite/utils/Classes.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace {

using namespace kite::system;
using rt::Dynamic;
using rt::String;

struct Domains : testing::Test {
    void SetUp() override {
        kite::system::registerClasses();
        // Gives the definition test a name that is registered and yet is not a class.
        rt::registerEnum("test.Colour", {String("Red"), String("Green")});
    }
    void TearDown() override { rt::Registry::reset(); }
};

TEST_F(Domains, ParentsDefaultToTheCurrentDomain) {
    ASSERT_TRUE(ApplicationDomain::currentDomain);
    EXPECT_FALSE(ApplicationDomain::currentDomain->parentDomain);
    auto child = rt::make<ApplicationDomain>();
    EXPECT_EQ(child->parentDomain, ApplicationDomain::currentDomain);
    auto grandchild = rt::make<ApplicationDomain>(child);
    EXPECT_EQ(grandchild->parentDomain, child);
    ASSERT_TRUE(SecurityDomain::currentDomain);
    // The static field is read by name through the class object. The cast is there because
    // findClass yields a pointer to const, while Dynamic is built from a non-const one.
    auto same = rt::Reflect::field(Dynamic(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite.system.SecurityDomain"))),
                                   "currentDomain");
    EXPECT_EQ(same.asObject(), SecurityDomain::currentDomain.get());
}

TEST_F(Domains, EveryDomainResolvesClassesOnlyByRegisteredName) {
    auto other = rt::make<ApplicationDomain>();
    for (const auto& d : {ApplicationDomain::currentDomain, other}) {
        EXPECT_EQ(d->getDefinition(String("kite.system.ApplicationDomain")).asObject(),
                  rt::Registry::classOf<ApplicationDomain>());
        EXPECT_TRUE(d->getDefinition(String("no.such.Class")).isNull());
        EXPECT_FALSE(d->hasDefinition(String("no.such.Class")));
        EXPECT_TRUE(d->getDefinition(String("test.Colour")).isNull());  // an enumeration
        EXPECT_TRUE(d->getDefinition(String()).isNull());
    }
}

TEST_F(Domains, LoaderContextDefaultsAndConstructionByName) {
    LoaderContext c;
    EXPECT_FALSE(c.checkPolicyFile);
    EXPECT_FALSE(c.applicationDomain);
    EXPECT_FALSE(c.securityDomain);
    EXPECT_TRUE(c.allowCodeImport);
    EXPECT_TRUE(c.allowLoadBytesCodeExecution);
    // Two arguments for three settings: they fill checkPolicyFile and applicationDomain in that
    // order, and securityDomain, left out, reads as null.
    Dynamic args[] = {Dynamic(true), Dynamic(ApplicationDomain::currentDomain)};
    Dynamic byName(rt::Type::createInstance("kite.system.LoaderContext", args));
    EXPECT_TRUE(rt::Reflect::field(byName, "checkPolicyFile").toBool());
    EXPECT_EQ(rt::Reflect::field(byName, "applicationDomain").asObject(), ApplicationDomain::currentDomain.get());
    EXPECT_TRUE(rt::Reflect::field(byName, "securityDomain").isNull());
}

TEST(Registration, UtilsClassesAreReachableByName) {
    kite::utils::registerClasses();
    Dynamic holder(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite.utils._Object.Object_Impl_")));
    Dynamic args[] = {Dynamic(-8), Dynamic(28)};
    // The shift is unsigned: -8 is 0xFFFFFFF8, and moving it right by 28 leaves the top four bits,
    // 15. A sign-keeping shift would give -1.
    EXPECT_EQ(rt::Reflect::callMethod(rt::Reflect::field(holder, "__ushr"), args).toInt(), 15);
    Dynamic dict(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite.utils._Dictionary.Dictionary_Impl_")));
    Dynamic none[] = {Dynamic(), Dynamic(false)};
    Dynamic map = rt::Reflect::callMethod(rt::Reflect::field(dict, "toFloatMap"), none);
    // The map goes in as the first argument because set is called on the class, not on the map.
    Dynamic set[] = {map, Dynamic(2.5), Dynamic("v")};
    rt::Reflect::callMethod(rt::Reflect::field(dict, "set"), set);
    Dynamic key[] = {Dynamic(2.5)};
    EXPECT_EQ(rt::Reflect::callMethod(rt::Reflect::field(map, "indexOf"), key).toInt(), 0);
    EXPECT_EQ(rt::Reflect::callMethod(rt::Reflect::field(map, "toString"), {}).toString(), String("[v]"));
    rt::Registry::reset();
}

}  // namespace
