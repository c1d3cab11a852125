/*
 * Drives one OpenAL source for an audio source, with init choosing between a buffer uploaded whole
 * and a stream fed from a decoder. Play, seek, stop and repeat go through setCurrentTime, which
 * positions the source and, while playing is set, starts it and arms the completion timer. That
 * timer runs timer_onRun, which repeats the sound or stops it and dispatches onComplete. The order
 * is take_, init, play, dispose, park_: without init there is no handle to play, and park_ refuses
 * a back end whose handle is still set.
 */
#include "plat/media/_internal/NativeAudioSource.h"

#include "plat/_internal/backend/native/AlPlayback.h"
#include "plat/app/Timer.h"
#include "plat/media/AudioBuffer.h"
#include "plat/media/AudioSource.h"
#include "plat/media/vorbis/VorbisFile.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

#include <algorithm>

namespace plat::media::_internal {

using namespace ::plat::_internal::backend::native;

namespace {

std::int32_t trunc32(double d) { return rt::num::truncToInt32(d); }

// A view into the array's own storage, not a copy, so it is good only while the array lives.
// Adding byteOffset makes a view into a larger buffer start at its own first byte; a null array
// gives an empty span.
std::span<std::uint8_t> byteSpan(const utils::UInt8Array& a) {
    if (!a) return {};
    return {a.view->buffer->b->bytes.data() + a.view->byteOffset, static_cast<std::size_t>(a.get_length())};
}

}  // namespace

NativeAudioSource::NativeAudioSource(media::AudioSource* parent) : parent(parent) {}

namespace {

constexpr std::size_t kMaxParked = 32;

// Never destroyed: a back end left here at exit has nothing to release.
std::vector<rt::Ref<NativeAudioSource>>& parked() {
    static auto* list = new std::vector<rt::Ref<NativeAudioSource>>();
    return *list;
}

}  // namespace

// The last one parked is the first taken. park_ has already reset it, so only the parent is set
// here, and init must still run to give it an OpenAL source.
rt::Ref<NativeAudioSource> NativeAudioSource::take_(media::AudioSource* parent) {
    std::vector<rt::Ref<NativeAudioSource>>& list = parked();
    if (list.empty() || !rt::detail::onMainThread()) return rt::make<NativeAudioSource>(parent);
    rt::Ref<NativeAudioSource> backend = std::move(list.back());
    list.pop_back();
    backend->parent = parent;
    return backend;
}

void NativeAudioSource::park_(rt::Ref<NativeAudioSource> backend) {
    // Cleared ahead of the checks, so a back end that is not kept loses its owner too.
    backend->parent = nullptr;
    // The argument is itself one reference, so a count of 1 means nothing else holds the back end.
    // A caller that passes a copy and keeps its own makes it 2, and the back end is not parked.
    if (backend->refCount_() != 1 || backend->handle != 0 || backend->timer || backend->streamTimer ||
        !rt::detail::onMainThread())
        return;
    std::vector<rt::Ref<NativeAudioSource>>& list = parked();
    if (list.size() >= kMaxParked) return;
    backend->reset_();
    list.push_back(std::move(backend));
}

// Forgets the OpenAL names without releasing them, so dispose has to come first. onTimer_ stays
// because it is bound to this object, not to the parent, and so serves the next owner as well.
void NativeAudioSource::reset_() {
    buffers.clear();
    bufferTimeBlocks.clear();
    completed = false;
    dataLength = 0;
    format = 0;
    handle = 0;
    length.reset();
    loops = 0;
    playing = false;
    position = math::Vector4();
    samples = 0;
    stream = false;
    stopTimer(streamTimer);
    stopCompletionTimer();
    vorbisFile = nullptr;
    atStart_ = gainDefault_ = pitchDefault_ = positionDefault_ = positionStale_ = false;
    heldBuffer_ = 0;
}

// Timers hold this source only weakly; a running one left behind does nothing once it is gone.
NativeAudioSource::~NativeAudioSource() {
    if (timer) timer->stop();
    if (streamTimer) streamTimer->stop();
}

// Emptying the reference matters as much as stopping: park_ reads a set timer as one still
// running.
void NativeAudioSource::stopTimer(rt::Ref<app::Timer>& t) {
    if (!t) return;
    t->stop();
    t = nullptr;
}

// The timer keeps nothing of the play it ended, so the next one restarts it: the same place on the
// running list and the same first firing as a new timer.
void NativeAudioSource::stopCompletionTimer() {
    if (!timer) return;
    timer->stop();
    spareTimer_ = std::move(timer);
}

// Takes milliseconds of real time. Callers run stopCompletionTimer first, which moves a running
// timer to the spare; assigning over it here would let go of it without stopping it.
void NativeAudioSource::startCompletionTimer(std::int32_t remaining) {
    // While completed is set, getCurrentTime answers with the full length, so it has to be cleared
    // as soon as a new end is scheduled.
    completed = false;
    if (!onTimer_) onTimer_ = rt::bind(this, &NativeAudioSource::timer_onRun);
    if (spareTimer_) {
        timer = std::move(spareTimer_);
        timer->restart_(static_cast<double>(remaining));
        if (!(timer->run == onTimer_)) timer->run = onTimer_;
        return;
    }
    timer = rt::make<app::Timer>(static_cast<double>(remaining));
    timer->run = onTimer_;
}

void NativeAudioSource::init() {
    const rt::Ref<media::AudioBuffer>& buffer = parent->buffer;
    dataLength = 0;
    format = 0;
    atStart_ = false;
    if (!buffer) return;
    format = plat_al_format(buffer->channels, buffer->bitsPerSample);
    if (buffer->srcVorbisFile_) {
        initStream();
    } else {
        // The upload happens once per AudioBuffer, and later sources of the same buffer reuse the
        // name. If no name could be made it stays 0, and the next init tries again.
        if (buffer->srcBuffer_ == 0) {
            buffer->srcBuffer_ = plat_al_gen_buffer();
            if (buffer->srcBuffer_ != 0 && buffer->data)
                plat_al_buffer_data(buffer->srcBuffer_, format, byteSpan(buffer->data), buffer->sampleRate);
        }
        dataLength = buffer->data ? buffer->data.get_length() : 0;
        takeSource(buffer->srcBuffer_);
        atStart_ = handle != 0;
    }
    // True for a pooled source too, since takeSource has put gain and pitch back. Its position may
    // still be the old one, but it is reported as the origin because startPlayback moves it there
    // before it is heard.
    gainDefault_ = pitchDefault_ = positionDefault_ = handle != 0;
    std::int64_t frameBits = static_cast<std::int64_t>(buffer->channels) * buffer->bitsPerSample;
    // Sample frames, not single samples: 176400 bytes of 16-bit stereo are 176400 * 8 / 32 =
    // 44100. A buffer with no channels or no bits per sample gives 0 instead of a division by
    // zero.
    samples = frameBits > 0 ? dataLength * 8 / frameBits : 0;
}

// A stopped source from the pool, or a new one, made to look new: full gain and normal pitch put back
// at once, the position when play begins unless it is set before (a sound's play always places it).
void NativeAudioSource::takeSource(unsigned buffer) {
    AlParkedSource source = plat_al_take_source();
    handle = source.name;
    heldBuffer_ = 0;
    positionStale_ = false;
    if (handle == 0) return;
    // A pooled source that still holds this same buffer skips the attach; dispose hands over
    // heldBuffer_ so that this can be told.
    if (source.buffer != buffer) plat_al_sourcei(handle, AlParam::Buffer, static_cast<std::int32_t>(buffer));
    heldBuffer_ = buffer;
    if (source.gainSet) plat_al_sourcef(handle, AlParam::Gain, 1);
    if (source.pitchSet) plat_al_sourcef(handle, AlParam::Pitch, 1);
    positionStale_ = source.positionSet;
}

void NativeAudioSource::startPlayback() {
    if (positionStale_) {
        plat_al_source3f(handle, AlParam::Position, 0, 0, 0);
        positionStale_ = false;
    }
    plat_al_source_play(handle);
}

void NativeAudioSource::initStream() {
    const rt::Ref<media::AudioBuffer>& buffer = parent->buffer;
    stream = true;
    // Each source reads its own decoder, so seeks of one play do not move another.
    vorbisFile = buffer->srcVorbisFile_->reopen();
    std::int64_t total = vorbisFile ? vorbisFile->pcmTotal(-1) : 0;
    if (total < 0) total = 0;
    // Frames to bytes: 441000 frames of 16-bit stereo are 441000 * 2 * 2 = 1764000. When the
    // decoder did not reopen or its total is negative, this is 0.
    dataLength = total * buffer->channels * (buffer->bitsPerSample / 8);
    buffers.clear();
    bufferTimeBlocks.clear();
    for (std::int32_t i = 0; i < STREAM_NUM_BUFFERS; ++i) {
        buffers.push_back(plat_al_gen_buffer());
        bufferTimeBlocks.push_back(0);
    }
    // A streaming source is made new and later deleted, never taken from the pool or parked there.
    handle = plat_al_gen_source();
}

void NativeAudioSource::play() {
    if (playing || handle == 0) return;
    // Set before setCurrentTime, which starts the source and the completion timer only while this
    // is true.
    playing = true;
    if (stream) {
        setCurrentTime(getCurrentTime());
        stopTimer(streamTimer);
        // The interval is in milliseconds. One 48000-byte buffer of 16-bit stereo at 44100 Hz
        // lasts about 272 ms, so a check every 100 ms finds a played buffer while others are still
        // queued.
        streamTimer = rt::make<app::Timer>(static_cast<double>(STREAM_TIMER_FREQUENCY));
        streamTimer->run = rt::bind(this, &NativeAudioSource::streamTimer_onRun);
        return;
    }
    // After a finished play the current time reads as the full length, and starting from there
    // would end at once, hence the 0.
    setCurrentTime(completed ? 0 : getCurrentTime());
}

void NativeAudioSource::pause() {
    playing = false;
    if (handle == 0) return;
    // A paused source stands somewhere inside the sound, so its offset has to be asked from OpenAL
    // again.
    atStart_ = false;
    plat_al_source_pause(handle);
    stopTimer(streamTimer);
    stopCompletionTimer();
}

void NativeAudioSource::stop() {
    // For a whole buffer the rewind of setCurrentTime(0) below stops the source by itself.
    const bool rewinds = !stream && parent && parent->buffer;
    if (playing && handle != 0 && !rewinds &&
        plat_al_get_sourcei(handle, AlParam::SourceState) == plat_al_state_value(AlSourceState::Playing))
        plat_al_source_stop(handle);
    // Must be false before the rewind below, or setCurrentTime would start the sound again.
    playing = false;
    stopTimer(streamTimer);
    stopCompletionTimer();
    setCurrentTime(0);
}

void NativeAudioSource::dispose() {
    if (handle == 0) return;
    // A stop without its rewind or refill: deleting the source stops it and lets go of its buffers.
    playing = false;
    stopTimer(streamTimer);
    stopCompletionTimer();
    if (stream) {
        plat_al_delete_source(handle);
    } else {
        // Parking rewinds, which stops it; the next play of a whole buffer takes it back.
        plat_al_park_source({handle, heldBuffer_, !gainDefault_, !pitchDefault_, !positionDefault_ || positionStale_});
        positionStale_ = false;
    }
    // The source goes first because OpenAL does not delete a buffer still attached to one. For a
    // whole buffer this list is empty, and the shared upload stays with the AudioBuffer.
    for (unsigned b : buffers) plat_al_delete_buffer(b);
    buffers.clear();
    vorbisFile = nullptr;
    handle = 0;
}

// Milliseconds counted from parent->offset, not from the start of the sound.
std::int32_t NativeAudioSource::getCurrentTime() {
    if (completed) return getLength();
    if (handle == 0) return 0;
    std::int32_t time;
    if (stream) {
        double first = bufferTimeBlocks.empty() ? 0 : bufferTimeBlocks.front();
        // SecOffset counts from the oldest queued buffer, so that buffer's own start is added. A
        // start of 1.5 s, an offset of 0.25 s and a parent offset of 500 give 1500 + 250 - 500 =
        // 1250.
        time = trunc32(first * 1000) + trunc32(plat_al_get_sourcef(handle, AlParam::SecOffset) * 1000) - parent->offset;
    } else {
        const rt::Ref<media::AudioBuffer>& buffer = parent->buffer;
        double rate = buffer ? buffer->sampleRate : 0;
        double byteOffset = atStart_ ? 0 : plat_al_get_sourcei(handle, AlParam::ByteOffset);
        // The share of bytes played, scaled to the duration: byte 88200 of 176400 in a one-second
        // sound is 500 ms, less the parent's offset.
        time = trunc32(static_cast<double>(samples) / rate * (byteOffset / static_cast<double>(dataLength)) * 1000) -
               parent->offset;
    }
    // After init the source stands at 0, so a parent offset of 500 gives -500. The clamp makes it
    // 0, and play then seeks to the offset.
    return time < 0 ? 0 : time;
}

// Takes milliseconds from parent->offset and returns the value as given, even where the seek
// itself was clamped. When not playing it only moves the position.
std::int32_t NativeAudioSource::setCurrentTime(std::int32_t value) {
    const rt::Ref<media::AudioBuffer>& buffer = parent->buffer;
    if (handle != 0 && stream) {
        // OpenAL unqueues only processed buffers, and stopping the source marks the whole queue as
        // processed.
        plat_al_source_stop(handle);
        if (vorbisFile) vorbisFile->timeSeek((static_cast<double>(value) + parent->offset) / 1000);
        // Every queued buffer comes off, however many the last refill managed to queue.
        plat_al_source_unqueue_buffers(handle, STREAM_NUM_BUFFERS);
        refillBuffers(&buffers);
        if (playing) plat_al_source_play(handle);
    } else if (handle != 0 && buffer) {
        if (!atStart_) plat_al_source_rewind(handle);
        double seconds = (static_cast<double>(value) + parent->offset) / 1000;
        double totalSeconds = static_cast<double>(samples) / buffer->sampleRate;
        seconds = std::min(std::max(seconds, 0.0), totalSeconds);
        // A seek to 0.5 s in a two-second sound of 352800 bytes gives 0.25 * 352800 = 88200. An
        // empty sound gives 0 / 0, a NaN, which fails the comparison with itself below and becomes
        // 0.
        double bytes = seconds / totalSeconds * static_cast<double>(dataLength);
        // A rewound source already starts at 0.
        const std::int32_t at = bytes == bytes ? trunc32(bytes) : 0;
        if (at != 0) plat_al_sourcei(handle, AlParam::ByteOffset, at);
        atStart_ = at == 0;
        if (playing) {
            startPlayback();
            // Once it plays, the offset moves, so the next seek must really rewind and the next
            // time query must ask OpenAL.
            atStart_ = false;
        }
    }
    if (playing) {
        stopCompletionTimer();
        // Pitch changes how fast the sound is used up: with length 3000, value 1000 and pitch 2,
        // the end comes in 1000 ms.
        std::int32_t remaining = trunc32(static_cast<double>(getLength() - value) / getPitch());
        // Less than a millisecond left ends play at the next update through the timer, so that a repeat
        // or one onComplete follows as at any other end of play.
        startCompletionTimer(std::max(remaining, 0));
    }
    return value;
}

std::int32_t NativeAudioSource::getLength() {
    // A length set by the caller is used as it is; only the natural length has the parent's offset
    // taken off.
    if (length) return *length;
    const rt::Ref<media::AudioBuffer>& buffer = parent->buffer;
    double rate = buffer ? buffer->sampleRate : 0;
    return trunc32(static_cast<double>(samples) / rate * 1000) - parent->offset;
}

std::int32_t NativeAudioSource::setLength(std::int32_t value) {
    // Only a running play needs its end moved; otherwise the next play reads the new length. A
    // length already passed gives a negative rest, which is raised to 0 and ends play at the next
    // update.
    if (playing && (!length || *length != value)) {
        stopCompletionTimer();
        std::int32_t remaining = trunc32(static_cast<double>(value - getCurrentTime()) / getPitch());
        startCompletionTimer(std::max(remaining, 0));
    }
    length = value;
    return value;
}

double NativeAudioSource::getGain() {
    return handle != 0 && !gainDefault_ ? plat_al_get_sourcef(handle, AlParam::Gain) : 1;
}

double NativeAudioSource::setGain(double value) {
    // Most plays are at full volume, which a new source already has.
    if (handle != 0 && !(gainDefault_ && static_cast<float>(value) == 1.0f)) {
        // Once anything was sent, a later 1 must be sent as well, and dispose reports the gain as
        // changed so that takeSource restores it. Without a source the value is not kept.
        plat_al_sourcef(handle, AlParam::Gain, value);
        gainDefault_ = false;
    }
    return value;
}

double NativeAudioSource::getPitch() {
    return handle != 0 && !pitchDefault_ ? plat_al_get_sourcef(handle, AlParam::Pitch) : 1;
}

double NativeAudioSource::setPitch(double value) {
    if (playing && value != getPitch()) {
        stopCompletionTimer();
        // Divides by the new pitch, since the source still has the old one here: 2000 ms left at
        // pitch 0.5 take 4000 ms.
        std::int32_t remaining = trunc32(static_cast<double>(getLength() - getCurrentTime()) / value);
        startCompletionTimer(std::max(remaining, 0));
    }
    if (handle != 0) {
        plat_al_sourcef(handle, AlParam::Pitch, value);
        pitchDefault_ = false;
    }
    return value;
}

// Refreshes and returns this object's own vector, so a later call overwrites what the reference
// shows. w is left alone, as an OpenAL position has three parts.
math::Vector4& NativeAudioSource::getPosition() {
    if (handle != 0 && positionDefault_) {
        position.x = position.y = position.z = 0;
    } else if (handle != 0) {
        std::array<double, 3> p = plat_al_get_source3f(handle, AlParam::Position);
        position.x = p[0];
        position.y = p[1];
        position.z = p[2];
    }
    return position;
}

math::Vector4& NativeAudioSource::setPosition(const math::Vector4& value) {
    position.x = value.x;
    position.y = value.y;
    position.z = value.z;
    position.w = value.w;
    if (handle != 0) {
        // The distance model belongs to the OpenAL context, not to this source, so this turns off
        // distance attenuation for the other sources as well.
        plat_al_distance_model_none();
        plat_al_source3f(handle, AlParam::Position, position.x, position.y, position.z);
        positionDefault_ = positionStale_ = false;
    }
    return position;
}

void NativeAudioSource::timer_onRun() {
    if (loops > 0) {
        // play returns at once while this is set, so it is cleared first. loops counts repeats
        // after the first play: 2 means three plays in all.
        playing = false;
        --loops;
        setCurrentTime(0);
        play();
        return;
    }
    rt::Ref<NativeAudioSource> keep(this);  // a listener may drop the owner
    stop();
    // Set before the dispatch, so a listener that asks for the time gets the full length, not the
    // rewound 0.
    completed = true;
    if (parent) {
        rt::Ref<media::AudioSource> owner(parent);
        owner->onComplete->dispatch();
    }
}

void NativeAudioSource::streamTimer_onRun() { refillBuffers(nullptr); }

// A seek passes the whole ring, already unqueued; the stream timer passes null, and the buffers
// played so far are looked up here.
void NativeAudioSource::refillBuffers(const std::vector<unsigned>* list) {
    const rt::Ref<media::AudioBuffer>& buffer = parent->buffer;
    if (!vorbisFile || !buffer) return;
    std::int64_t frameBytes = static_cast<std::int64_t>(buffer->channels) * (buffer->bitsPerSample / 8);
    // The decoder's position in bytes, comparable with dataLength, so filling stops at the real end.
    auto bytePosition = [&] { return std::max<std::int64_t>(vorbisFile->pcmTell(), 0) * frameBytes; };
    std::vector<unsigned> unqueued;
    std::int64_t position = 0;
    bool asked = false;
    if (!list) {
        std::int32_t processed = plat_al_get_sourcei(handle, AlParam::BuffersProcessed);
        if (processed > 0) {
            position = bytePosition();
            asked = true;
            // With the decoder at its end nothing is unqueued: what is queued plays out and the
            // completion timer ends the play.
            if (position < dataLength) {
                unqueued = plat_al_source_unqueue_buffers(handle, processed);
                list = &unqueued;
            }
        }
    }
    if (!list) return;
    if (!asked) position = bytePosition();
    std::vector<unsigned> filled;
    for (unsigned b : *list) {
        // With 100000 bytes to go, two buffers take 48000 each and the third takes the last 4000,
        // after which the loop ends.
        if (dataLength - position >= STREAM_BUFFER_SIZE) {
            utils::UInt8Array data = readVorbisFileBuffer(*vorbisFile, STREAM_BUFFER_SIZE);
            plat_al_buffer_data(b, format, byteSpan(data), buffer->sampleRate);
            position += STREAM_BUFFER_SIZE;
            filled.push_back(b);
        } else if (position < dataLength) {
            utils::UInt8Array data = readVorbisFileBuffer(*vorbisFile, static_cast<std::int32_t>(dataLength - position));
            plat_al_buffer_data(b, format, byteSpan(data), buffer->sampleRate);
            filled.push_back(b);
            break;
        }
    }
    // Only freshly filled buffers are queued; one left over would play its old sound again.
    plat_al_source_queue_buffers(handle, filled);
    // A source that runs out of queued buffers stops by itself, so after a late refill it has to
    // be started again.
    if (playing && handle != 0 &&
        plat_al_get_sourcei(handle, AlParam::SourceState) == plat_al_state_value(AlSourceState::Stopped))
        plat_al_source_play(handle);
}

utils::UInt8Array NativeAudioSource::readVorbisFileBuffer(media::vorbis::VorbisFile& file, std::int32_t length) {
    utils::UInt8Array data(length);
    // Drops the oldest start time and adds this fill's, taken before reading moves the decoder: 0,
    // 0.27, 0.54 becomes 0.27, 0.54, 0.81.
    for (std::size_t i = 0; i + 1 < bufferTimeBlocks.size(); ++i) bufferTimeBlocks[i] = bufferTimeBlocks[i + 1];
    if (!bufferTimeBlocks.empty()) bufferTimeBlocks.back() = file.timeTell();
    std::span<std::uint8_t> bytes = byteSpan(data);
    std::int32_t total = 0;
    while (total < length) {
        std::int32_t count = std::min(4096, length - total);
        std::int64_t n = file.read(bytes.subspan(static_cast<std::size_t>(total), static_cast<std::size_t>(count)));
        // One read may return less than was asked, so the loop goes on until the array is full. An
        // end or an error leaves it early, and the array keeps its full length.
        if (n <= 0) break;
        total += static_cast<std::int32_t>(n);
    }
    return data;
}

void NativeAudioSource::registerClass() {
    // The registered name differs from the C++ namespace, so a lookup by name has to use this one.
    rt::ClassBuilder<NativeAudioSource> b("plat._internal.backend.native.NativeAudioSource");
    b.field("completed", &NativeAudioSource::completed)
        .field("format", &NativeAudioSource::format)
        .field("loops", &NativeAudioSource::loops)
        .field("playing", &NativeAudioSource::playing)
        .field("stream", &NativeAudioSource::stream)
        .method("play", &NativeAudioSource::play)
        .method("pause", &NativeAudioSource::pause)
        .method("stop", &NativeAudioSource::stop)
        .method("dispose", &NativeAudioSource::dispose);
    rt::Registry::addResetHook([] { parked().clear(); });
    b.staticConstant("STREAM_BUFFER_SIZE", STREAM_BUFFER_SIZE);
    b.staticConstant("STREAM_NUM_BUFFERS", STREAM_NUM_BUFFERS);
    b.staticConstant("STREAM_TIMER_FREQUENCY", STREAM_TIMER_FREQUENCY);
}

}  // namespace plat::media::_internal
