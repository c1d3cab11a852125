/*
 * Instantiates the shared vector body for function elements and supplies the traits' out-of-line
 * parts, taking each element's text from the dynamic value's own toString.
 */
#include "kite/_Vector/FunctionVector.h"

#include "kite/_Vector/TypedVectorImpl.h"
#include "kite/_Vector/VectorRegistration.h"

namespace kite::_Vector {

template class TypedVector<FunctionVector, FunctionTraits>;

void FunctionTraits::appendText(std::string& out, const T& v) { out += rt::Dynamic(v).toString().view(); }

std::vector<FunctionTraits::Store> FunctionTraits::copyItems(const Array& source) { return source.items; }

void FunctionVector::registerClass() { detail::registerVector<FunctionVector>(className, false); }

}  // namespace kite::_Vector
