/*
 * Exposes the loader context to the runtime as a plain record. The constructor's arguments fill
 * three of the fields; the two allow flags start true and are changed through their fields alone.
 */
#include "kite/system/LoaderContext.h"

#include "runtime/ClassBuilder.h"

namespace kite::system {

void LoaderContext::registerClass() {
    rt::ClassBuilder<LoaderContext>("kite.system.LoaderContext")
        .constructor<bool, rt::Ref<ApplicationDomain>, rt::Ref<SecurityDomain>>()
        .field("allowCodeImport", &LoaderContext::allowCodeImport)
        .field("allowLoadBytesCodeExecution", &LoaderContext::allowLoadBytesCodeExecution)
        .field("applicationDomain", &LoaderContext::applicationDomain)
        .field("checkPolicyFile", &LoaderContext::checkPolicyFile)
        .field("securityDomain", &LoaderContext::securityDomain);
}

}  // namespace kite::system
