#pragma once
// One value of a shader program that the renderer uploads for a draw: an attribute or a uniform of a
// float, int or bool type, with the list of values the draw reads. The list may be null or shorter than
// the type's component count (the upload reads the missing entries as 0); a longer list gives its first
// entries. Matrices read their list column by column, as it stands.
#include <initializer_list>

#include "runtime/Array.h"
#include "runtime/String.h"

namespace kite::display {

enum class ShaderValueKind : int32_t { FLOAT = 0, INT = 1, BOOL = 2 };

class ShaderParameter : public rt::Object {
public:
    rt::String name;
    int32_t index = 0;  // place in the order of declaration among the shader's parameters
    ShaderValueKind kind = ShaderValueKind::FLOAT;
    int32_t components = 1;  // 1, 2, 3 or 4 for scalars and vectors, 4, 9 or 16 for matrices
    bool attribute = false;  // an attribute rather than a uniform
    rt::Ref<rt::Array> value;

    ShaderParameter() = default;
    ShaderParameter(rt::String name, ShaderValueKind kind, int32_t components, bool attribute)
        : name(std::move(name)), kind(kind), components(components), attribute(attribute) {}

    // Entry i of the value list as a number; 0 when the list is null or shorter.
    double number(int32_t i) const { return value ? value->get(i).toNumber() : 0.0; }
    // Overwrites the list's first entries with the values, making the list when there is none; longer
    // lists keep their other entries.
    void setNumbers(std::initializer_list<double> values);
    void setBools(std::initializer_list<bool> values);

    static void registerClass();
};

}  // namespace kite::display
