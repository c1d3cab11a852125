#include "kite/utils/AssetLibrary.h"

#include "runtime/ClassBuilder.h"

namespace kite::utils {

bool AssetLibrary::bind(const rt::String&, const rt::Ref<rt::Object>&) { return false; }

void AssetLibrary::registerClass() {
    rt::ClassBuilder<AssetLibrary, plat::utils::AssetLibrary>("kite.utils.AssetLibrary")
        .constructor<>()
        .method("bind", &AssetLibrary::bind);
}

}  // namespace kite::utils
