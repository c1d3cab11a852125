/*
 * Instantiates the shared vector body for bool elements and supplies the traits' out-of-line
 * parts: the words true and false as text, and array copying.
 */
#include "kite/_Vector/BoolVector.h"

#include "kite/_Vector/TypedVectorImpl.h"
#include "kite/_Vector/VectorRegistration.h"

namespace kite::_Vector {

template class TypedVector<BoolVector, BoolTraits>;

void BoolTraits::appendText(std::string& out, T v) { out += v ? "true" : "false"; }

std::vector<BoolTraits::Store> BoolTraits::copyItems(const Array& source) { return source.items; }

void BoolVector::registerClass() { detail::registerVector<BoolVector>(className, false); }

}  // namespace kite::_Vector
