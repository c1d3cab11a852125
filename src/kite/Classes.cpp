#include "kite/Classes.h"

#include "kite/geom/Classes.h"
#include "kite/Lib.h"
#include "kite/display/Application.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/Preloader.h"
#include "kite/display/Stage.h"
#include "kite/display/Stage3D.h"
#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/Classes.h"
#include "kite/display/Window.h"
#include "kite/display3D/Context3DRenderMode.h"
#include "kite/display3D/Context3DStencilAction.h"
#include "kite/display3D/Context3DTextureFilter.h"
#include "kite/display3D/Context3DTriangleFace.h"
#include "kite/display3D/Context3DVertexBufferFormat.h"
#include "kite/display3D/_internal/AGALConverter.h"
#include "kite/Vector.h"
#include "kite/errors/Error.h"
#include "kite/events/Event.h"
#include "kite/events/ActivityEvent.h"
#include "kite/events/ErrorEvent.h"
#include "kite/events/EventDispatcher.h"
#include "kite/events/FocusEvent.h"
#include "kite/events/GameInputEvent.h"
#include "kite/events/HTTPStatusEvent.h"
#include "kite/events/KeyboardEvent.h"
#include "kite/events/MouseEvent.h"
#include "kite/events/NetStatusEvent.h"
#include "kite/events/ProgressEvent.h"
#include "kite/events/RenderEvent.h"
#include "kite/events/TextEvent.h"
#include "kite/events/TouchEvent.h"
#include "kite/system/Classes.h"
#include "kite/utils/AGALMiniAssembler.h"
#include "kite/text/Classes.h"
#include "kite/text/StyleSheet.h"
#include "kite/text/_internal/CSSParser.h"
#include "kite/text/_internal/HTMLParser.h"
#include "kite/utils/Classes.h"
#include "kite/utils/_internal/TouchData.h"

namespace kite {

void registerClasses() {
    geom::registerClasses();
    errors::Error::registerClass();
    events::Event::registerClass();
    events::EventDispatcher::registerClass();
    events::TextEvent::registerClass();
    events::ErrorEvent::registerClass();
    events::MouseEvent::registerClass();
    events::TouchEvent::registerClass();
    utils::_internal::TouchData::registerClass();
    events::KeyboardEvent::registerClass();
    events::FocusEvent::registerClass();
    events::ProgressEvent::registerClass();
    events::HTTPStatusEvent::registerClass();
    events::NetStatusEvent::registerClass();
    events::ActivityEvent::registerClass();
    events::GameInputEvent::registerClass();
    events::RenderEvent::registerClass();
    Lib::registerClass();
    _Vector::registerClasses();
    utils::registerClasses();
    system::registerClasses();
    display::MovieClip::registerClass();
    display::Stage::registerClass();
    display::Window::registerClass();
    display::Application::registerClass();
    display::Preloader::registerClass();
    display::Stage3D::registerClass();
    display::_internal::SamplerState::registerClass();
    display3D::registerClasses();
    display3D::Context3DTriangleFace_Impl_::registerClass();
    display3D::Context3DVertexBufferFormat_Impl_::registerClass();
    display3D::Context3DTextureFilter_Impl_::registerClass();
    display3D::Context3DStencilAction_Impl_::registerClass();
    display3D::Context3DRenderMode_Impl_::registerClass();
    display3D::_internal::AGALConverter::registerClass();
    utils::AGALMiniAssembler::registerClass();
    text::registerClasses();
    text::_internal::CSSParser::registerClass();
    text::StyleSheet::registerClass();
    text::_internal::HTMLParser::registerClass();
}

}  // namespace kite
