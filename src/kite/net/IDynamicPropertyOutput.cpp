/*
 * Registers an interface whose one method is bound by a pointer to a virtual member, so a call
 * reaches the implementer's override.
 */
#include "kite/net/IDynamicPropertyOutput.h"

#include "runtime/ClassBuilder.h"

namespace kite::net {

void IDynamicPropertyOutput::registerClass() {
    rt::ClassBuilder<IDynamicPropertyOutput>("kite.net.IDynamicPropertyOutput")
        .interface()
        .method("writeDynamicProperty", &IDynamicPropertyOutput::writeDynamicProperty);
}

}  // namespace kite::net
