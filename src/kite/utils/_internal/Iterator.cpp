/*
 * Makes hasNext and next callable by name on the iterator interface; the two concrete iterators
 * name it as their base and register no members of their own.
 */
#include "kite/utils/_internal/Iterator.h"

#include "runtime/ClassBuilder.h"

namespace kite::utils::_internal {

void Iterator::registerClass() {
    rt::ClassBuilder<Iterator>("kite.utils._internal.Iterator")
        .interface()
        .method("hasNext", &Iterator::hasNext)
        .method("next", &Iterator::next);
    rt::ClassBuilder<SnapshotIterator, Iterator>("kite.utils._internal.SnapshotIterator");
    rt::ClassBuilder<ArrayIterator, Iterator>("kite.utils._internal.ArrayIterator");
}

}  // namespace kite::utils::_internal
