// The reflection tables of the GPU context's enumerations: their constants, fromString and toString.
#include "kite/display3D/Context3DBlendFactor.h"
#include "kite/display3D/Context3DBufferUsage.h"
#include "kite/display3D/Context3DCompareMode.h"
#include "kite/display3D/Context3DMipFilter.h"
#include "kite/display3D/Context3DProfile.h"
#include "kite/display3D/Context3DProgramFormat.h"
#include "kite/display3D/Context3DProgramType.h"
#include "kite/display3D/Context3DTextureFormat.h"
#include "kite/display3D/Context3DWrapMode.h"
#include "kite/display3D/Enumerations.h"
#include "kite/display3D/_internal/CodeNames.h"

namespace kite::display3D {

namespace {

// Registers one enumeration with `E::names` as its constants, so E must hold the upper-case
// identifiers under that name. The `_Impl_` structs use `names` for the string forms and
// `constants` for the identifiers, and do not fit this helper.
template <class E>
void codes(std::string_view className) {
    _internal::registerCodeEnum<E>(className, E::names);
}

}  // namespace

// Covers the enumerations whose struct carries its own tables; Context3DStencilAction and
// Context3DVertexBufferFormat have a registerClass of their own. The reflected names end in
// `_Impl_` although these C++ types do not, so each string has to be kept by hand in step with its
// type.
void registerEnumerations() {
    codes<Context3DBlendFactor>("kite.display3D._Context3DBlendFactor.Context3DBlendFactor_Impl_");
    codes<Context3DCompareMode>("kite.display3D._Context3DCompareMode.Context3DCompareMode_Impl_");
    codes<Context3DProfile>("kite.display3D._Context3DProfile.Context3DProfile_Impl_");
    codes<Context3DBufferUsage>("kite.display3D._Context3DBufferUsage.Context3DBufferUsage_Impl_");
    codes<Context3DWrapMode>("kite.display3D._Context3DWrapMode.Context3DWrapMode_Impl_");
    codes<Context3DMipFilter>("kite.display3D._Context3DMipFilter.Context3DMipFilter_Impl_");
    codes<Context3DTextureFormat>("kite.display3D._Context3DTextureFormat.Context3DTextureFormat_Impl_");
    codes<Context3DProgramFormat>("kite.display3D._Context3DProgramFormat.Context3DProgramFormat_Impl_");
    codes<Context3DProgramType>("kite.display3D._Context3DProgramType.Context3DProgramType_Impl_");
}

}  // namespace kite::display3D
