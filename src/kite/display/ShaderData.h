#pragma once
// The bag in which a shader keeps its inputs and parameters by GLSL name. It has no members of its own:
// every entry is a dynamic field, so reading, writing and testing by name go through reflection too.
#include <string_view>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::display {

class ShaderData : public rt::Object {
public:
    // The byte array of the shader's code is taken and ignored: a new bag is empty.
    explicit ShaderData(const rt::Ref<rt::Object>& byteArray = nullptr);

    // The entry under the name, or null.
    rt::Ref<rt::Object> get(std::string_view name) const;
    void set(const rt::String& name, const rt::Ref<rt::Object>& value);
    // True when the bag holds a non-null entry under the name.
    bool has(std::string_view name) const;

    static rt::Ref<ShaderData> new_(const rt::Ref<rt::Object>& byteArray) { return rt::make<ShaderData>(byteArray); }

    static void registerClass();
};

}  // namespace kite::display
