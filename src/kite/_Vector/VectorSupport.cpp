/*
 * Supplies the shared support for the element classes: two error raisers, a nesting counter and
 * the one call that registers the interface, the five element classes and the facade.
 */
#include <string>

#include "kite/Vector.h"
#include "kite/utils/_internal/Fail.h"
#include "runtime/ClassBuilder.h"

namespace kite::_Vector {

namespace detail {

void indexOutOfRange(int64_t index, int64_t length) {
    utils::_internal::throwRangeError("Error #1125: The index " + std::to_string(index) + " is out of range " +
                                      std::to_string(length) + ".");
}

void outOfMemory() { utils::_internal::throwOutOfMemory(); }

// Returned by reference so that callers change the counter in place; each thread has its own,
// starting at 0.
int32_t& joinDepth() {
    thread_local int32_t depth = 0;
    return depth;
}

}  // namespace detail

void registerClasses() {
    rt::ClassBuilder<IVector<rt::Dynamic>>("kite._Vector.IVector").interface();
    BoolVector::registerClass();
    IntVector::registerClass();
    FloatVector::registerClass();
    FunctionVector::registerClass();
    ObjectVector::registerClass();
    Vector_Impl_::registerClass();
}

}  // namespace kite::_Vector
