/*
 * Fills the runtime's class registry by calling each class's own registerClass in turn. Iterator
 * goes first, ahead of IMap, whose registerClass also registers a pair iterator that names
 * Iterator as its base; IMap in turn precedes the maps that implement it.
 */
#include "kite/utils/Classes.h"

#include "kite/utils/ByteArray.h"
#include "kite/utils/ByteArrayData.h"
#include "kite/utils/HTTPRequest_kite_utils_ByteArray.h"
#include "kite/utils/_Dictionary/Dictionary_Impl_.h"
#include "kite/utils/_Object/Object_Impl_.h"

namespace kite::utils {

void registerClasses() {
    _internal::Iterator::registerClass();
    IMap::registerClass();
    _Dictionary::StringMap::registerClass();
    _Dictionary::IntMap::registerClass();
    _Dictionary::ObjectMap::registerClass();
    _Dictionary::EnumValueMap::registerClass();
    _Dictionary::ClassMap::registerClass();
    _Dictionary::FloatMap::registerClass();
    _Dictionary::UtilsObjectMap::registerClass();
    _Dictionary::Dictionary_Impl_::registerClass();
    _Object::Object_Impl_::registerClass();
    ByteArrayData::registerClass();
    ByteArray::registerClass();
    HTTPRequest_kite_utils_ByteArray::registerClass();
}

}  // namespace kite::utils
