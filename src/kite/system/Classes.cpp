/*
 * Registers both domain classes first, then the loader context, whose constructor takes one of
 * each.
 */
#include "kite/system/Classes.h"

#include "kite/system/LoaderContext.h"

namespace kite::system {

void registerClasses() {
    ApplicationDomain::registerClass();
    SecurityDomain::registerClass();
    LoaderContext::registerClass();
}

}  // namespace kite::system
