/*
 * Plays a sound by forwarding each playback call and property to a NativeAudioSource. The back end
 * is taken when the source is constructed and parked when it is destroyed, so the forwards in
 * between use it without a null check. Gain, pitch, loops, length, time and position are read from
 * the back end on each call.
 */
#include "plat/media/AudioSource.h"

#include "plat/media/_internal/NativeAudioSource.h"
#include "plat/media/AudioBuffer.h"
#include "runtime/ClassBuilder.h"

namespace plat::media {

using plat::media::_internal::NativeAudioSource;

AudioSource::AudioSource(rt::Ref<AudioBuffer> buffer, std::int32_t offset, std::optional<std::int32_t> length,
                         std::int32_t loops)
    : onComplete(rt::make<app::Event<>>()), buffer(std::move(buffer)), offset(offset) {
    backend_ = NativeAudioSource::take_(this);
    // A missing length and a length of 0 both leave the back end's own value in place; set_length,
    // by contrast, passes 0 on.
    if (length && *length != 0) backend_->setLength(*length);
    backend_->setLoops(loops);
    // this-> is needed because plain buffer names the parameter, which has already been moved
    // from. Length and loops are set by the time init runs. Without a buffer init is not called
    // here.
    if (this->buffer) init();
}

// The back end keeps a plain pointer to its owner; it must not call back once the owner is gone.
AudioSource::~AudioSource() {
    // Ownership passes to park_, so the back end is not destroyed along with this object.
    if (backend_) NativeAudioSource::park_(std::move(backend_));
}

void AudioSource::init() { backend_->init(); }
void AudioSource::play() { backend_->play(); }
void AudioSource::pause() { backend_->pause(); }
void AudioSource::stop() { backend_->stop(); }
// backend_ stays set after this, so later calls still have an object to reach.
void AudioSource::dispose() { backend_->dispose(); }

std::int32_t AudioSource::get_currentTime() { return backend_->getCurrentTime(); }
// The setters return the back end's answer, which callers should use instead of assuming their
// value was stored unchanged.
std::int32_t AudioSource::set_currentTime(std::int32_t value) { return backend_->setCurrentTime(value); }
double AudioSource::get_gain() { return backend_->getGain(); }
double AudioSource::set_gain(double value) { return backend_->setGain(value); }
std::int32_t AudioSource::get_length() { return backend_->getLength(); }
std::int32_t AudioSource::set_length(std::int32_t value) { return backend_->setLength(value); }
std::int32_t AudioSource::get_loops() { return backend_->getLoops(); }
std::int32_t AudioSource::set_loops(std::int32_t value) { return backend_->setLoops(value); }
double AudioSource::get_pitch() { return backend_->getPitch(); }
double AudioSource::set_pitch(double value) { return backend_->setPitch(value); }
// Writing to components through this reference does not go through setPosition; use set_position
// for a change the back end must handle.
math::Vector4& AudioSource::get_position() { return backend_->getPosition(); }
math::Vector4& AudioSource::set_position(const math::Vector4& value) { return backend_->setPosition(value); }

void AudioSource::registerClass() {
    rt::ClassBuilder<AudioSource> b("plat.media.AudioSource");
    b.field("buffer", &AudioSource::buffer)
        .property("currentTime", &AudioSource::get_currentTime, &AudioSource::set_currentTime)
        .property("gain", &AudioSource::get_gain, &AudioSource::set_gain)
        .property("length", &AudioSource::get_length, &AudioSource::set_length)
        .property("loops", &AudioSource::get_loops, &AudioSource::set_loops)
        .property("pitch", &AudioSource::get_pitch, &AudioSource::set_pitch)
        .field("offset", &AudioSource::offset)
        .method("play", &AudioSource::play)
        .method("pause", &AudioSource::pause)
        .method("stop", &AudioSource::stop)
        .method("dispose", &AudioSource::dispose);
}

}  // namespace plat::media
