/*
 * Registers the framework's classes in one straight run of calls. Some calls cover a group through
 * a registerClasses function of their own, such as geom or filters, while others name a single
 * type, and namespaces such as text and utils use both kinds. Geometry, errors and events come
 * first, then Lib and the utilities, then display, text, the rendering helpers and display3D, with
 * net, media and ui at the end. Lib's call has effects beyond names, since it also installs a
 * timer starter and a reset hook.
 */
#include "kite/Classes.h"

#include "kite/geom/Classes.h"
#include "kite/Lib.h"
#include "kite/display/Application.h"
#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/BlendMode.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/_internal/CairoTextField.h"
#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/_internal/PerlinNoise.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/DisplayObjectContainer.h"
#include "kite/display/Graphics.h"
#include "kite/display/GraphicsClasses.h"
#include "kite/display/InteractiveObject.h"
#include "kite/display/FrameLabel.h"
#include "kite/display/FrameScript.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Scene.h"
#include "kite/display/SimpleButton.h"
#include "kite/display/Timeline.h"
#include "kite/display/ITileContainer.h"
#include "kite/display/Tile.h"
#include "kite/display/TileContainer.h"
#include "kite/display/TileData.h"
#include "kite/display/Tilemap.h"
#include "kite/display/Tileset.h"
#include "kite/display/PixelSnapping.h"
#include "kite/display/DisplayObjectShader.h"
#include "kite/display/GraphicsShader.h"
#include "kite/display/Shader.h"
#include "kite/display/ShaderData.h"
#include "kite/display/ShaderParameterType.h"
#include "kite/display/ShaderPrecision.h"
#include "kite/display/_internal/Context3DMaskShader.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/StageAlign.h"
#include "kite/display/StageDisplayState.h"
#include "kite/display/StageQuality.h"
#include "kite/display/StageScaleMode.h"
#include "kite/display/Preloader.h"
#include "kite/display/DefaultPreloader.h"
#include "kite/display/Loader.h"
#include "kite/display/PNGEncoderOptions.h"
#include "kite/display/JPEGEncoderOptions.h"
#include "kite/display/Stage.h"
#include "kite/display/Stage3D.h"
#include "kite/display/LoaderInfo.h"
#include "kite/display/_internal/Context3DBitmap.h"
#include "kite/display/_internal/Context3DBitmapData.h"
#include "kite/display/_internal/Context3DBuffer.h"
#include "kite/display/_internal/Context3DDisplayObject.h"
#include "kite/display/_internal/Context3DDisplayObjectContainer.h"
#include "kite/display/_internal/Context3DGraphics.h"
#include "kite/display/_internal/Context3DShape.h"
#include "kite/display/_internal/Context3DSimpleButton.h"
#include "kite/display/_internal/Context3DTextField.h"
#include "kite/display/_internal/Context3DTilemap.h"
#include "kite/display/_internal/Context3DVideo.h"
#include "kite/display/_internal/OpenGLRenderer.h"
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
#include "kite/filters/Classes.h"
#include "kite/media/Classes.h"
#include "kite/net/Classes.h"
#include "kite/ui/Classes.h"
#include "kite/system/Classes.h"
#include "kite/text/Classes.h"
#include "kite/text/StyleSheet.h"
#include "kite/text/_internal/CSSParser.h"
#include "kite/text/_internal/HTMLParser.h"
#include "kite/utils/AssetCache.h"
#include "kite/utils/AssetLibrary.h"
#include "kite/utils/Assets.h"
#include "kite/utils/AGALMiniAssembler.h"
#include "kite/utils/Classes.h"
#include "kite/utils/_internal/TouchData.h"

namespace kite {

// No result is checked and no record is kept of having run. An exception from one call leaves the
// types after it unregistered, and a second run repeats the whole sequence, handing the registry
// Lib's reset hook again.
void registerClasses() {
    geom::registerClasses();
    // Only Error itself is named here, although Lib also throws TypeError and
    // IllegalOperationError from the same namespace.
    errors::Error::registerClass();
    // Event goes in ahead of the specific event types, and TextEvent ahead of ErrorEvent. A new
    // event type fits this pattern when it is placed after the type it extends.
    events::Event::registerClass();
    events::EventDispatcher::registerClass();
    events::TextEvent::registerClass();
    events::ErrorEvent::registerClass();
    events::MouseEvent::registerClass();
    events::TouchEvent::registerClass();
    // An internal utils type that sits among the events, directly after TouchEvent, and not with
    // the utils calls further down.
    utils::_internal::TouchData::registerClass();
    events::KeyboardEvent::registerClass();
    events::FocusEvent::registerClass();
    events::ProgressEvent::registerClass();
    events::HTTPStatusEvent::registerClass();
    events::NetStatusEvent::registerClass();
    events::ActivityEvent::registerClass();
    events::GameInputEvent::registerClass();
    events::RenderEvent::registerClass();
    // Fills Lib::startTimer_ when it is empty, ties Lib's static state to the registry's reset,
    // and registers the internal Lib holder and net::URLRequest as well. URLRequest is therefore
    // registered long before the net group near the end. The reset hook empties startTimer_, so
    // after a reset this call has to run again, or another starter be installed, before
    // setInterval and setTimeout work.
    Lib::registerClass();
    _Vector::registerClasses();
    // The utils group call does not stand alone: the asset types have their own calls just below,
    // and AGALMiniAssembler has one much later, beside the display3D types.
    utils::registerClasses();
    system::registerClasses();
    utils::AssetLibrary::registerClass();
    // The interface precedes the class named after it, as ITileContainer precedes TileContainer in
    // the display part.
    utils::IAssetCache::registerClass();
    utils::AssetCache::registerClass();
    utils::Assets::registerClass();
    filters::registerClasses();
    // These six _Impl_ types come before the display classes, whereas the five in display3D follow
    // that namespace's group call.
    display::BlendMode_Impl_::registerClass();
    display::PixelSnapping_Impl_::registerClass();
    display::StageAlign_Impl_::registerClass();
    display::StageQuality_Impl_::registerClass();
    display::StageScaleMode_Impl_::registerClass();
    display::StageDisplayState_Impl_::registerClass();
    display::Shader::registerClass();
    display::Graphics::registerClass();
    display::registerGraphicsClasses();
    display::BitmapData::registerClass();
    // The run goes from DisplayObject through InteractiveObject and DisplayObjectContainer to
    // Sprite, with MovieClip after it. A new display type keeps to this order when its call comes
    // after that of the type it extends.
    display::DisplayObject::registerClass();
    display::InteractiveObject::registerClass();
    display::DisplayObjectContainer::registerClass();
    display::Sprite::registerClass();
    display::Shape::registerClass();
    display::Bitmap::registerClass();
    display::MovieClip::registerClass();
    display::Scene::registerClass();
    display::FrameLabel::registerClass();
    display::FrameScript::registerClass();
    display::Timeline::registerClass();
    display::SimpleButton::registerClass();
    display::TileData::registerClass();
    display::Tileset::registerClass();
    display::Tile::registerClass();
    display::ITileContainer::registerClass();
    display::TileContainer::registerClass();
    display::Tilemap::registerClass();
    display::Stage::registerClass();
    display::Window::registerClass();
    display::Application::registerClass();
    display::Preloader::registerClass();
    display::DefaultPreloader::registerClass();
    display::Loader::registerClass();
    display::PNGEncoderOptions::registerClass();
    display::JPEGEncoderOptions::registerClass();
    display::DisplayObjectRenderer::registerClass();
    display::CairoRenderer::registerClass();
    display::_internal::CairoTextField::registerClass();
    // The three typed parameter variants come before ShaderParameter, while ShaderInput comes
    // before its BitmapData variant, so the two families are ordered in opposite ways.
    display::ShaderParameter_Bool::registerClass();
    display::ShaderParameter_Int::registerClass();
    display::ShaderParameter_Float::registerClass();
    display::ShaderParameter::registerClass();
    display::ShaderInput::registerClass();
    display::ShaderInput_kite_display_BitmapData::registerClass();
    display::ShaderData::registerClass();
    display::ShaderPrecision::registerClass();
    display::ShaderParameterType::registerClass();
    // Shader was registered much earlier, ahead of Graphics. The specific shaders wait until the
    // parameter, input and data types above are in.
    display::GraphicsShader::registerClass();
    display::DisplayObjectShader::registerClass();
    display::_internal::Context3DMaskShader::registerClass();
    display::_internal::AbstractNoise::registerClass();
    display::_internal::PerlinNoise::registerClass();
    text::registerClasses();
    // The text group call is followed by single calls for the style sheet and the two parsers,
    // with CSSParser ahead of StyleSheet.
    text::_internal::CSSParser::registerClass();
    text::StyleSheet::registerClass();
    text::_internal::HTMLParser::registerClass();
    display::Stage3D::registerClass();
    display::LoaderInfo::registerClass();
    // The OpenGL renderer and the Context3D helpers come after the display classes and the text
    // group.
    display::_internal::OpenGLRenderer::registerClass();
    display::_internal::Context3DBitmap::registerClass();
    display::_internal::Context3DBitmapData::registerClass();
    display::_internal::Context3DBuffer::registerClass();
    display::_internal::Context3DDisplayObject::registerClass();
    display::_internal::Context3DDisplayObjectContainer::registerClass();
    display::_internal::Context3DGraphics::registerClass();
    display::_internal::Context3DShape::registerClass();
    display::_internal::Context3DSimpleButton::registerClass();
    display::_internal::Context3DTextField::registerClass();
    display::_internal::Context3DTilemap::registerClass();
    display::_internal::Context3DVideo::registerClass();
    display::_internal::SamplerState::registerClass();
    // The display3D group runs first, then the types of that namespace that have calls of their
    // own.
    display3D::registerClasses();
    display3D::Context3DTriangleFace_Impl_::registerClass();
    display3D::Context3DVertexBufferFormat_Impl_::registerClass();
    display3D::Context3DTextureFilter_Impl_::registerClass();
    display3D::Context3DStencilAction_Impl_::registerClass();
    display3D::Context3DRenderMode_Impl_::registerClass();
    display3D::_internal::AGALConverter::registerClass();
    utils::AGALMiniAssembler::registerClass();
    // The last three calls are whole groups, so a type added to net, media or ui needs no line
    // here if its group function registers it.
    net::registerClasses();
    media::registerClasses();
    ui::registerClasses();
}

}  // namespace kite
