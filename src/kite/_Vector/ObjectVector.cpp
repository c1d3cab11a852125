/*
 * Instantiates the shared vector body for dynamic elements and supplies the traits' out-of-line
 * parts, taking each element's text from the dynamic value's own toString.
 */
#include "kite/_Vector/ObjectVector.h"

#include "kite/_Vector/TypedVectorImpl.h"
#include "kite/_Vector/VectorRegistration.h"

namespace kite::_Vector {

template class TypedVector<ObjectVector, ObjectTraits>;

void ObjectTraits::appendText(std::string& out, const T& v) { out += rt::Dynamic(v).toString().view(); }

std::vector<ObjectTraits::Store> ObjectTraits::copyItems(const Array& source) { return source.items; }

void ObjectVector::registerClass() { detail::registerVector<ObjectVector>(className, true); }

}  // namespace kite::_Vector
