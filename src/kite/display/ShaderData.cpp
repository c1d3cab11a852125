/*
 * Keeps objects by name in the bag's own dynamic fields, so a lookup before any field storage
 * exists gives null.
 */
#include "kite/display/ShaderData.h"

#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

// The argument is ignored; nothing from it reaches the new bag.
ShaderData::ShaderData(const rt::Ref<rt::Object>&) {}

rt::Ref<rt::Object> ShaderData::get(std::string_view name) const {
    const rt::Anon* fields = dynamicFields_();
    if (!fields) return nullptr;
    return rt::Ref<rt::Object>(fields->get(name).asObject());
}

void ShaderData::set(const rt::String& name, const rt::Ref<rt::Object>& value) {
    ensureDynamicFields_().set(name, rt::Dynamic(value));
}

// A name stored with null counts as absent, because only get's result is tested.
bool ShaderData::has(std::string_view name) const { return get(name) != nullptr; }

void ShaderData::registerClass() {
    rt::ClassBuilder<ShaderData>("kite.display._ShaderData.ShaderData_Impl_")
        .dynamicFields()
        .staticMethod("_new", &ShaderData::new_);
}

}  // namespace kite::display
