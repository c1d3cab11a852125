/*
 * Puts the classes of vector drawing into the runtime's class registry through one function, which
 * calls the static registerClass of each in turn. It takes no arguments, returns nothing and keeps
 * no state of its own. The enumerations come first, then the drawing-data records, then the
 * internal command, shader and cairo classes.
 */
#include "kite/display/GraphicsClasses.h"

#include "kite/display/CapsStyle.h"
#include "kite/display/GradientType.h"
#include "kite/display/GraphicsBitmapFill.h"
#include "kite/display/GraphicsEndFill.h"
#include "kite/display/GraphicsGradientFill.h"
#include "kite/display/GraphicsPath.h"
#include "kite/display/GraphicsPathWinding.h"
#include "kite/display/GraphicsQuadPath.h"
#include "kite/display/GraphicsShaderFill.h"
#include "kite/display/GraphicsSolidFill.h"
#include "kite/display/GraphicsStroke.h"
#include "kite/display/GraphicsTrianglePath.h"
#include "kite/display/InterpolationMethod.h"
#include "kite/display/JointStyle.h"
#include "kite/display/LineScaleMode.h"
#include "kite/display/SpreadMethod.h"
#include "kite/display/TriangleCulling.h"
#include "kite/display/_internal/CairoGraphics.h"
#include "kite/display/_internal/DrawCommandBuffer.h"
#include "kite/display/_internal/DrawCommandReaderClass.h"
#include "kite/display/_internal/ShaderBuffer.h"

namespace kite::display {

// The list is written out by hand, so a new drawing class needs its own call here as well as its
// own registerClass.
void registerGraphicsClasses() {
    CapsStyle::registerClass();
    JointStyle::registerClass();
    LineScaleMode::registerClass();
    GradientType::registerClass();
    InterpolationMethod::registerClass();
    SpreadMethod::registerClass();
    TriangleCulling::registerClass();
    GraphicsPathWinding::registerClass();
    // The records name IGraphicsFill, IGraphicsStroke or IGraphicsPath as their parent; those base
    // types are not registered in this list.
    GraphicsSolidFill::registerClass();
    GraphicsGradientFill::registerClass();
    GraphicsBitmapFill::registerClass();
    GraphicsShaderFill::registerClass();
    GraphicsEndFill::registerClass();
    GraphicsStroke::registerClass();
    GraphicsPath::registerClass();
    GraphicsTrianglePath::registerClass();
    GraphicsQuadPath::registerClass();
    _internal::DrawCommandBuffer::registerClass();
    _internal::DrawCommandReaderObject::registerClass();
    _internal::ShaderBuffer::registerClass();
    _internal::CairoGraphics::registerClass();
}

}  // namespace kite::display
