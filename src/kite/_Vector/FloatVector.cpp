/*
 * Instantiates the shared vector body for double elements and supplies the traits' out-of-line
 * parts, with number text taken from the runtime's own formatting.
 */
#include "kite/_Vector/FloatVector.h"

#include "kite/_Vector/TypedVectorImpl.h"
#include "kite/_Vector/VectorRegistration.h"
#include "runtime/Number.h"

namespace kite::_Vector {

template class TypedVector<FloatVector, FloatTraits>;

void FloatTraits::appendText(std::string& out, T v) { out += rt::num::toText(v); }

std::vector<FloatTraits::Store> FloatTraits::copyItems(const Array& source) { return source.items; }

void FloatVector::registerClass() { detail::registerVector<FloatVector>(className, true); }

}  // namespace kite::_Vector
