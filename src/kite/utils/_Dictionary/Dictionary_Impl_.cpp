/*
 * Publishes the dictionary's static functions to the runtime by name. No instance is involved: a
 * factory returns a map, and that map is then the first argument to get, set and the other
 * operations.
 */
#include "kite/utils/_Dictionary/Dictionary_Impl_.h"

#include "runtime/ClassBuilder.h"

namespace kite::utils::_Dictionary {

void Dictionary_Impl_::registerClass() {
    rt::ClassBuilder<Dictionary_Impl_> b("kite.utils._Dictionary.Dictionary_Impl_");
    b.staticMethod("toStringMap", &toStringMap);
    b.staticMethod("toIntMap", &toIntMap);
    b.staticMethod("toFloatMap", &toFloatMap);
    b.staticMethod("toEnumValueMapMap", &toEnumValueMapMap);
    b.staticMethod("toObjectMap", &toObjectMap);
    b.staticMethod("toClassMap", &toClassMap);
    b.staticMethod("toUtilsObjectMap", &toUtilsObjectMap);
    // One function serves these names because the map is handed back as it is, so changes through
    // either reference show in both.
    for (const char* name : {"fromStringMap", "fromIntMap", "fromFloatMap", "fromObjectMap", "fromClassMap",
                             "fromUtilsObjectMap"})
        b.staticMethod(name, &fromMap);
    b.staticMethod("get", &get);
    b.staticMethod("set", &set);
    b.staticMethod("exists", &exists);
    b.staticMethod("remove", &remove);
    b.staticMethod("iterator", &iterator);
    b.staticMethod("each", &each);
    b.staticMethod("keyValueIterator", &keyValueIterator);
}

}  // namespace kite::utils::_Dictionary
