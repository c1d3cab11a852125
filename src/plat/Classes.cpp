/*
 * Registers the platform layer's classes by calling each one's registration function in a fixed
 * sequence. Nothing here discovers classes: a new one needs its include and its call added by
 * hand. Four of the calls are free functions rather than static members, so a class that seems
 * absent from the list may be registered inside one of those.
 */
#include "plat/Classes.h"

#include "plat/utils/BytesClasses.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/HTTPRequest_plat_graphics_Image.h"
#include "plat/graphics/cairo/Cairo.h"
#include "plat/math/ColorMatrix.h"
#include "plat/media/_internal/NativeAudioSource.h"
#include "plat/media/AudioBuffer.h"
#include "plat/media/AudioContext.h"
#include "plat/media/AudioManager.h"
#include "plat/media/OpenALAudioContext.h"
#include "plat/media/AudioSource.h"
#include "plat/media/vorbis/VorbisFile.h"
#include "plat/math/Matrix3.h"
#include "plat/math/Matrix4.h"
#include "plat/math/RGBA.h"
#include "plat/math/Rectangle.h"
#include "plat/math/Vector2.h"
#include "plat/math/Vector4.h"
#include "plat/text/Font.h"
#include "plat/app/Future.h"
#include "plat/app/Shell.h"
#include "plat/app/Timer.h"
#include "plat/system/System.h"
#include "plat/system/ThreadPool.h"
#include "plat/utils/Log.h"
#include "plat/net/HTTPRequest.h"
#include "plat/media/HTTPRequest_plat_media_AudioBuffer.h"
#include "plat/text/HTTPRequest_plat_text_Font.h"
#include "plat/_internal/format/ValueText.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Preloader.h"

namespace plat {

void registerClasses() {
    // A registration function can do more than publish names: TouchData's, in the kite layer, also
    // creates a pool and adds a reset hook. Check what a call sets up before removing or moving
    // it.
    utils::Log::registerClass();
    utils::registerBytesClasses();
    graphics::Image::registerClass();
    graphics::cairo::Cairo::registerClass();
    math::Vector2::registerClass();
    math::Vector4::registerClass();
    math::Rectangle::registerClass();
    math::Matrix3::registerClass();
    math::Matrix4::registerClass();
    math::ColorMatrix::registerClass();
    math::registerColorClasses();
    media::AudioBuffer::registerClass();
    media::AudioSource::registerClass();
    media::AudioContext::registerClass();
    media::OpenALAudioContext::registerClass();
    media::AudioManager::registerClass();
    plat::media::_internal::NativeAudioSource::registerClass();
    media::vorbis::VorbisFile::registerClass();
    text::Font::registerClass();
    text::GlyphMetrics::registerClass();
    app::registerShellClasses();
    system::System::registerClass();
    app::Timer::registerClass();
    system::ThreadPool::registerClass();
    app::Future::registerClass();
    net::registerRequestClasses();
    // These three request classes come after both registerRequestClasses and the Image,
    // AudioBuffer and Font classes that their names mention; keep new ones of this kind in the
    // same place.
    net::HTTPRequest_plat_graphics_Image::registerClass();
    net::HTTPRequest_plat_media_AudioBuffer::registerClass();
    net::HTTPRequest_plat_text_Font::registerClass();
    plat::_internal::format::ValueText::registerClass();
    utils::AssetManifest::registerClass();
    utils::AssetBundle::registerClass();
    utils::AssetLibrary::registerClass();
    utils::Assets::registerClass();
    utils::Preloader::registerClass();
}

}  // namespace plat
