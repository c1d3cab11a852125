#include "kite/utils/_internal/Iterator.h"

#include "runtime/ClassBuilder.h"

namespace kite::utils::_internal {

void Iterator::registerClass() {
    rt::ClassBuilder<Iterator>("kite.utils._internal.Iterator")
        .interface()
        .method("hasNext", &Iterator::hasNext)
        .method("next", &Iterator::next);
    const rt::ClassInfo* base = rt::Registry::classOf<Iterator>();
    rt::ClassBuilder<SnapshotIterator>("kite.utils._internal.SnapshotIterator", base);
    rt::ClassBuilder<ArrayIterator>("kite.utils._internal.ArrayIterator", base);
}

}  // namespace kite::utils::_internal
