/*
 * Instantiates the shared vector body for 32-bit int elements and supplies the traits' out-of-line
 * parts, with number text taken from the runtime's formatting.
 */
#include "kite/_Vector/IntVector.h"

#include "kite/_Vector/TypedVectorImpl.h"
#include "kite/_Vector/VectorRegistration.h"
#include "runtime/Number.h"

namespace kite::_Vector {

template class TypedVector<IntVector, IntTraits>;

void IntTraits::appendText(std::string& out, T v) { out += rt::num::toText(v); }

std::vector<IntTraits::Store> IntTraits::copyItems(const Array& source) { return source.items; }

void IntVector::registerClass() { detail::registerVector<IntVector>(className, false); }

}  // namespace kite::_Vector
