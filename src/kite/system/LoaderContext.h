#pragma once
// The options record that a load request may carry. Nothing in the framework reads it.
#include "kite/system/ApplicationDomain.h"
#include "kite/system/SecurityDomain.h"

namespace kite::system {

class LoaderContext : public rt::Object {
public:
    explicit LoaderContext(bool checkPolicyFile = false, rt::Ref<ApplicationDomain> applicationDomain = nullptr,
                           rt::Ref<SecurityDomain> securityDomain = nullptr)
        : applicationDomain(std::move(applicationDomain)),
          checkPolicyFile(checkPolicyFile),
          securityDomain(std::move(securityDomain)) {}

    bool allowCodeImport = true;
    bool allowLoadBytesCodeExecution = true;
    rt::Ref<ApplicationDomain> applicationDomain;
    bool checkPolicyFile;
    rt::Ref<SecurityDomain> securityDomain;

    static void registerClass();
};

}  // namespace kite::system
