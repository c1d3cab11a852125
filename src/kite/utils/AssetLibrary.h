#pragma once
// The display-level asset library: a platform asset library that can also give a display object the
// content of a symbol registered under a class name. This base knows no symbols.
#include "plat/utils/AssetLibrary.h"

namespace kite::utils {

class AssetLibrary : public plat::utils::AssetLibrary {
public:
    // True when the library gave the instance the content of the symbol registered as className.
    virtual bool bind(const rt::String& className, const rt::Ref<rt::Object>& instance);

    static void registerClass();
};

}  // namespace kite::utils
