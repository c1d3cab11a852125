#pragma once
// One uniform or vertex attribute of a shader program and the value uploaded to it. One definition over
// the element type of the value: ShaderParameter_Bool, _Int and _Float are the forms that discovery makes,
// ShaderParameter (dynamic elements, read by whichever of the element flags is set) exists for creation by
// name. Discovery fills in the description once; the program build sets `index`; users change `value`.
//
// Uploads allocate nothing: scalars and vectors go through the GL calls with separate arguments, matrices
// through the parameter's own staging array. Nothing uploaded is cached.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <type_traits>

#include "kite/_Vector/NativeArray.h"
#include "plat/utils/TypedArray.h"
#include "runtime/Array.h"
#include "runtime/String.h"

namespace kite::display3D {
class Context3D;
}

namespace kite::display {

// The array type of a parameter's value: unboxed for bool, int and float elements, dynamic otherwise.
template <class T>
struct ShaderValues {
    using type = _Vector::NativeArray<T>;
};
template <>
struct ShaderValues<rt::Dynamic> {
    using type = rt::Array;
};

template <class T>
class ShaderParameterOf final : public rt::Object {
public:
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, double> ||
                  std::is_same_v<T, rt::Dynamic>);
    using Elem = T;
    using Values = typename ShaderValues<T>::type;
    using Code = std::optional<int32_t>;

    ShaderParameterOf() = default;

    int32_t index = 0;  // GL location; negative makes every upload a no-op
    rt::String name;    // written through set_name
    Code type;          // ShaderParameterType, none when the GLSL type was not recognised
    rt::Ref<Values> value;
    int32_t arrayLength_ = 0;  // __arrayLength: attribute locations taken
    bool internal_ = false;    // __internal: the name begins with "kite_"
    bool isBool_ = false;      // __isBool
    bool isFloat_ = false;     // __isFloat
    bool isInt_ = false;       // __isInt
    bool isUniform_ = false;   // __isUniform
    int32_t length_ = 0;       // __length: values per element
    plat::utils::Float32Array uniformMatrix_;  // __uniformMatrix: staging for matrix uploads (float forms)
    bool useArray_ = false;    // __useArray: an attribute takes per-vertex arrays

    const rt::String& set_name(const rt::String& value);
    // Overwrites the value's first elements, making the value when there is none; a longer value keeps
    // its other elements.
    void setValues(std::initializer_list<T> values);

    // Uploads the override when given, else `value`. True when it left attribute arrays enabled for a
    // source set elsewhere (the context's vertex buffers).
    bool updateGL_(display3D::Context3D* context, const Values* overrideValue = nullptr);
    // Uploads `length` values of `data` from `position`, the flat values of a buffered draw whose array
    // buffer the caller has bound; `bufferOffset` is the draw's first vertex and `vertexCount` its number
    // of vertices: an array source that cannot cover them takes its constant form instead. True when it
    // left attribute arrays enabled without pointing them (no values in the buffer).
    bool updateGLFromBuffer_(display3D::Context3D* context, const plat::utils::Float32Array& data, int32_t position,
                             int32_t length, int32_t bufferOffset, int32_t vertexCount);
    // Switches the attribute arrays of the parameter off.
    void disableGL_(display3D::Context3D* context);
    // Before a draw: when one of the parameter's locations is missing from `pointed` (bit n for location
    // n), its arrays go off and the constant form of `value` (first element, or zeros) takes their place,
    // so that the draw never reads an array that no buffer backs.
    void closeUnpointedArrays_(display3D::Context3D* context, uint64_t pointed);

    static void registerClass();
};

using ShaderParameter_Bool = ShaderParameterOf<bool>;
using ShaderParameter_Int = ShaderParameterOf<int32_t>;
using ShaderParameter_Float = ShaderParameterOf<double>;
using ShaderParameter = ShaderParameterOf<rt::Dynamic>;

extern template class ShaderParameterOf<bool>;
extern template class ShaderParameterOf<int32_t>;
extern template class ShaderParameterOf<double>;
extern template class ShaderParameterOf<rt::Dynamic>;

}  // namespace kite::display
