#include "kite/utils/_Dictionary/Dictionary_Impl_.h"

#include "kite/utils/_internal/Statics.h"

namespace kite::utils::_Dictionary {

void Dictionary_Impl_::registerClass() {
    rt::ClassBuilder<Dictionary_Impl_> b("kite.utils._Dictionary.Dictionary_Impl_");
    rt::ClassInfo& info = b.info();
    using _internal::addStatic;
    addStatic(info, "toStringMap", &toStringMap);
    addStatic(info, "toIntMap", &toIntMap);
    addStatic(info, "toFloatMap", &toFloatMap);
    addStatic(info, "toEnumValueMapMap", &toEnumValueMapMap);
    addStatic(info, "toObjectMap", &toObjectMap);
    addStatic(info, "toClassMap", &toClassMap);
    addStatic(info, "toUtilsObjectMap", &toUtilsObjectMap);
    for (const char* name : {"fromStringMap", "fromIntMap", "fromFloatMap", "fromObjectMap", "fromClassMap",
                             "fromUtilsObjectMap"})
        addStatic(info, name, &fromMap);
    addStatic(info, "get", &get);
    addStatic(info, "set", &set);
    addStatic(info, "exists", &exists);
    addStatic(info, "remove", &remove);
    addStatic(info, "iterator", &iterator);
    addStatic(info, "each", &each);
    addStatic(info, "keyValueIterator", &keyValueIterator);
}

}  // namespace kite::utils::_Dictionary
