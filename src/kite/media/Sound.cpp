/*
 * Holds one audio buffer and turns it into playing channels. File loads finish through
 * AudioBuffer_onURLLoad, while the byte array loads finish inside the call; both report through
 * dispatchResult_. The static factories wrap a buffer in a new Sound and dispatch no event. play
 * reads the channel limit and global transform from SoundMixer, sets up a source, and leaves
 * starting and registering to the SoundChannel it returns.
 */
#include "kite/media/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kite/events/Event.h"
#include "kite/events/IOErrorEvent.h"
#include "kite/media/ID3Info.h"
#include "kite/media/SoundChannel.h"
#include "kite/media/SoundLoaderContext.h"
#include "kite/media/SoundMixer.h"
#include "kite/media/SoundTransform.h"
#include "kite/net/URLRequest.h"
#include "kite/utils/ByteArrayData.h"
#include "plat/app/Future.h"
#include "plat/media/AudioBuffer.h"
#include "plat/media/AudioSource.h"
#include "plat/utils/Bytes.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::media {

namespace {

// The `count` bytes after the array's position, or null when the count is negative or passes the end.
// The array itself serves when it holds exactly those bytes from position 0.
rt::Ref<plat::utils::Bytes> takeBytes(utils::ByteArrayData& data, int64_t count) {
    // A negative position counts as 0, and one past the end leaves 0 bytes. With length 100 and
    // position 20, 80 bytes are available, so a count of 81 gives null. The position itself is not
    // moved.
    int64_t position = std::max<int64_t>(data.position, 0);
    int64_t available = std::max<int64_t>(int64_t(data.length) - position, 0);
    if (count < 0 || count > available) return nullptr;
    if (position == 0 && data.length == count) return rt::Ref<plat::utils::Bytes>(&data);
    auto copy = plat::utils::Bytes::alloc(static_cast<int32_t>(count));
    if (count > 0) std::memcpy(copy->getData(), data.getData() + position, static_cast<size_t>(count));
    return copy;
}

// 32-bit float samples (native byte order) as 16-bit ones, clipped to full scale.
rt::Ref<plat::utils::Bytes> floatTo16(const plat::utils::Bytes& in) {
    int32_t samples = in.length / 4;
    auto out = plat::utils::Bytes::alloc(samples * 2);
    const uint8_t* src = in.getData();
    uint8_t* dst = out->getData();
    for (int32_t i = 0; i < samples; ++i) {
        float f;
        std::memcpy(&f, src + 4 * size_t(i), 4);
        // NaN becomes silence here because the clamp would let it through to lround. 0.5 gives
        // 16383.5, rounded to 16384; -1 gives -32767, so -32768 is never written.
        double v = std::isnan(f) ? 0.0 : std::clamp(double(f), -1.0, 1.0);
        auto s = static_cast<int16_t>(std::lround(v * 32767));
        std::memcpy(dst + 2 * size_t(i), &s, 2);
    }
    return out;
}

}  // namespace

Sound::Sound(rt::Ref<net::URLRequest> request, rt::Ref<SoundLoaderContext> loadOptions)
    : pendingRequest_(std::move(request)), pendingOptions_(std::move(loadOptions)) {}

// A load hands out references to this sound, so it waits for the finished object.
void Sound::constructed_() {
    if (!pendingRequest_) return;
    rt::Ref<net::URLRequest> request = std::move(pendingRequest_);
    load(request, std::move(pendingOptions_));
}

// Each read gives a new object, so values written to an earlier one are not seen again.
rt::Ref<ID3Info> Sound::get_id3() const { return rt::make<ID3Info>(); }

// Raw samples are measured by their bytes: 176400 bytes of 2 channels at 16 bits and 44100 Hz give
// 1000. Without raw data the Vorbis file's sample total is used, and with neither the length is 0.
int32_t Sound::get_length() const {
    if (!buffer_) return 0;
    const plat::media::AudioBuffer& b = *buffer_;
    if (b.data) {
        double bits = double(b.channels) * double(b.bitsPerSample);
        if (bits <= 0 || b.sampleRate <= 0) return 0;
        double bytes = double(b.data->byteLength);
        return rt::num::truncToInt32(bytes * 8 / bits / double(b.sampleRate) * 1000);
    }
    if (b.srcVorbisFile_ && b.sampleRate > 0)
        return rt::num::truncToInt32(double(b.srcVorbisFile_->pcmTotal()) / double(b.sampleRate) * 1000);
    return 0;
}

// A null request still reaches the loader, with a null path. Both callbacks capture a reference,
// so the sound stays alive while they are held even if the caller drops it. The options are not
// read.
void Sound::load(const rt::Ref<net::URLRequest>& request, const rt::Ref<SoundLoaderContext>&) {
    url = request ? request->url : rt::String();
    rt::Ref<Sound> self(this);
    plat::media::AudioBuffer::loadFromFile(url)
        ->onComplete([self](rt::Dynamic v) { self->AudioBuffer_onURLLoad(v.as<plat::media::AudioBuffer>()); })
        ->onError([self](rt::Dynamic) { self->AudioBuffer_onURLLoad(nullptr); });
}

void Sound::AudioBuffer_onURLLoad(const rt::Ref<plat::media::AudioBuffer>& buffer) {
    // A failed load arrives as null and leaves the earlier buffer playable.
    if (buffer) buffer_ = buffer;
    dispatchResult_(static_cast<bool>(buffer));
}

void Sound::dispatchResult_(bool ok) {
    if (ok) {
        events::Event event(events::Event::COMPLETE);
        dispatchEvent(event);
    } else {
        events::IOErrorEvent event(events::IOErrorEvent::IO_ERROR);
        dispatchEvent(event);
    }
}

void Sound::loadCompressedDataFromByteArray(const rt::Ref<utils::ByteArrayData>& data, int32_t dataLength) {
    if (!data || dataLength <= 0) return dispatchResult_(false);
    rt::Ref<plat::utils::Bytes> bytes = takeBytes(*data, dataLength);
    if (!bytes) return dispatchResult_(false);
    buffer_ = plat::media::AudioBuffer::fromBytes(bytes);
    dispatchResult_(static_cast<bool>(buffer_));
}

// sampleCount is per channel: 1000 stereo float samples take 1000 * 2 * 4 = 8000 bytes and become
// 4000 after conversion. A null format counts as float, and text other than "float" as 16-bit. A
// refused call keeps the old buffer.
void Sound::loadPCMFromByteArray(const rt::Ref<utils::ByteArrayData>& data, int32_t sampleCount,
                                 const rt::String& sampleFormat, bool twoChannels, double rate) {
    if (!data) return dispatchResult_(false);
    bool isFloat = sampleFormat.isNull() || sampleFormat == "float";
    int32_t channels = twoChannels ? 2 : 1;
    // Widened before multiplying, since 300000000 stereo float samples need 2400000000 bytes, more
    // than a signed 32-bit integer holds. A negative sampleCount stays negative and is refused by
    // takeBytes.
    int64_t count = int64_t(sampleCount) * channels * (isFloat ? 4 : 2);
    rt::Ref<plat::utils::Bytes> bytes = takeBytes(*data, count);
    if (!bytes) return dispatchResult_(false);
    if (isFloat) bytes = floatTo16(*bytes);
    auto buffer = rt::make<plat::media::AudioBuffer>();
    buffer->bitsPerSample = 16;
    buffer->channels = channels;
    buffer->data = plat::utils::UInt8Array::fromBytes(bytes, 0, bytes->length);
    buffer->sampleRate = std::isnan(rate) ? 44100 : rt::num::truncToInt32(rate);
    buffer_ = buffer;
    dispatchResult_(true);
}

rt::Ref<SoundChannel> Sound::play(double startOffset, int32_t loopCount, const rt::Ref<SoundTransform>& transform) {
    // A channel adds itself to this list when constructed, so with 32 listed no further one starts
    // until one leaves.
    if (!buffer_ || SoundMixer::soundChannels_.size() >= size_t(SoundMixer::MAX_ACTIVE_CHANNELS)) return nullptr;
    // A copy, so later changes to the caller's transform do not reach this playback. It keeps the
    // unmixed values, which the channel combines afresh when the mixer's transform changes.
    rt::Ref<SoundTransform> own = transform ? transform->clone() : rt::make<SoundTransform>();
    const SoundTransform& mixer = *SoundMixer::get_soundTransform();
    // Clamped because applyPan_ takes the square root of 1 - pan * pan: 0.8 + 0.5 becomes 1, not
    // 1.3.
    double pan = std::max(std::min(own->pan + mixer.pan, 1.0), -1.0);
    auto source = rt::make<plat::media::AudioSource>(buffer_, 0, std::nullopt, 0);
    source->offset = rt::num::truncToInt32(startOffset);
    // Loops are the repeats after the first pass, so a loopCount of 3 sets 2; 0 and 1 both play
    // once.
    if (loopCount > 1) source->set_loops(loopCount - 1);
    // Gain and pan are set before the channel is made, because its creation starts the source.
    source->set_gain(own->volume * mixer.volume);
    SoundChannel::applyPan_(*source, pan);
    return rt::make<SoundChannel>(source, own);
}

// A null buffer is accepted; such a sound has length 0 and its play returns null.
rt::Ref<Sound> Sound::fromAudioBuffer(const rt::Ref<plat::media::AudioBuffer>& buffer) {
    auto sound = rt::make<Sound>();
    sound->buffer_ = buffer;
    return sound;
}

rt::Ref<Sound> Sound::fromFile(const rt::String& path) { return fromAudioBuffer(plat::media::AudioBuffer::fromFile(path)); }

namespace {
rt::Ref<plat::app::Future> soundOf(rt::Dynamic v) {
    return plat::app::Future::withValue(rt::Dynamic(Sound::fromAudioBuffer(v.as<plat::media::AudioBuffer>())));
}
}  // namespace

rt::Ref<plat::app::Future> Sound::loadFromFile(const rt::String& path) {
    return plat::media::AudioBuffer::loadFromFile(path)->then(soundOf);
}

// The whole list yields one Sound, not one per path.
rt::Ref<plat::app::Future> Sound::loadFromFiles(const std::vector<rt::String>& paths) {
    return plat::media::AudioBuffer::loadFromFiles(paths)->then(soundOf);
}

void Sound::registerClass() {
    rt::ClassBuilder<Sound, events::EventDispatcher>("kite.media.Sound")
        .constructor<rt::Ref<net::URLRequest>, rt::Ref<SoundLoaderContext>>(
            rt::defaults(rt::Ref<net::URLRequest>(), rt::Ref<SoundLoaderContext>()))
        .field("bytesLoaded", &Sound::bytesLoaded)
        .field("bytesTotal", &Sound::bytesTotal)
        .field("isBuffering", &Sound::isBuffering)
        .field("url", &Sound::url)
        .field("__buffer", &Sound::buffer_)
        .property("id3", &Sound::get_id3, rt::accessors)
        .property("length", &Sound::get_length, rt::accessors)
        .method("load", &Sound::load, rt::defaults(rt::Ref<SoundLoaderContext>()))
        .method("loadCompressedDataFromByteArray", &Sound::loadCompressedDataFromByteArray)
        .method("loadPCMFromByteArray", &Sound::loadPCMFromByteArray,
                rt::defaults(rt::String("float"), true, 44100.0))
        .method("play", &Sound::play, rt::defaults(0.0, int32_t(0), rt::Ref<SoundTransform>()))
        .method("close", &Sound::close)
        .method("AudioBuffer_onURLLoad", &Sound::AudioBuffer_onURLLoad)
        .staticMethod("fromAudioBuffer", &Sound::fromAudioBuffer)
        .staticMethod("fromFile", &Sound::fromFile)
        .staticMethod("loadFromFile", &Sound::loadFromFile)
        .staticMethod("loadFromFiles", [](const rt::Ref<rt::Array>& paths) {
            // A null entry becomes a null string and keeps its place; a null array gives an empty
            // list.
            std::vector<rt::String> list;
            if (paths)
                for (const rt::Dynamic& p : paths->items) list.push_back(p.isNull() ? rt::String() : p.toString());
            return loadFromFiles(list);
        });
}

}  // namespace kite::media
