/*
 * Registers the writer interface under its dotted name; its method pointer names a pure virtual,
 * so a call runs the implementing object's version.
 */
#include "kite/net/IDynamicPropertyWriter.h"

#include "kite/net/IDynamicPropertyOutput.h"
#include "runtime/ClassBuilder.h"

namespace kite::net {

void IDynamicPropertyWriter::registerClass() {
    rt::ClassBuilder<IDynamicPropertyWriter>("kite.net.IDynamicPropertyWriter")
        .interface()
        .method("writeDynamicProperties", &IDynamicPropertyWriter::writeDynamicProperties);
}

}  // namespace kite::net
