#pragma once
// The OpenAL back end of one audio source: one OpenAL source bound to the shared upload of its audio
// buffer, or, for a streamed buffer, a ring of buffers refilled from its own Ogg Vorbis decoder. Playback
// ends, repeats and refills are kept by main-loop timers; OpenAL's own end of play is never polled.
#include <cstdint>
#include <optional>
#include <vector>

#include "plat/app/Timer.h"
#include "plat/math/Vector4.h"
#include "plat/media/vorbis/VorbisFile.h"
#include "plat/utils/TypedArray.h"
#include "runtime/Object.h"

namespace plat::media {
class AudioSource;
}

namespace plat::media::_internal {

class NativeAudioSource : public rt::Object {
public:
    static constexpr std::int32_t STREAM_BUFFER_SIZE = 48000;
    static constexpr std::int32_t STREAM_NUM_BUFFERS = 3;
    static constexpr std::int32_t STREAM_TIMER_FREQUENCY = 100;

    explicit NativeAudioSource(media::AudioSource* parent);
    ~NativeAudioSource() override;

    // A back end for a new source: one parked by a released source, or a new one. Plays come and go many
    // times a second, and a parked back end brings its completion timer and callback along.
    static rt::Ref<NativeAudioSource> take_(media::AudioSource* parent);
    // Called by a source going away: the back end no longer calls back to it, and is kept for the next
    // source when nothing else holds it and it holds nothing (no OpenAL source, no timer running). Only on
    // the main thread; the pool holds a few and is emptied by the registry's reset.
    static void park_(rt::Ref<NativeAudioSource> backend);

    std::vector<unsigned> buffers;        // the stream's ring; empty otherwise
    std::vector<double> bufferTimeBlocks; // decoder seconds at which each queued fill began, oldest first
    bool completed = false;
    std::int64_t dataLength = 0;  // bytes of PCM; 64-bit so long sounds keep their length
    std::int32_t format = 0;
    unsigned handle = 0;          // the OpenAL source; 0 is none
    std::optional<std::int32_t> length;
    std::int32_t loops = 0;
    media::AudioSource* parent;   // the owner, which outlives its back end's use
    bool playing = false;
    math::Vector4 position;
    std::int64_t samples = 0;
    bool stream = false;
    rt::Ref<app::Timer> streamTimer;
    rt::Ref<app::Timer> timer;
    rt::Ref<media::vorbis::VorbisFile> vorbisFile;  // this source's own decoder over the stream

    void init();
    void play();
    void pause();
    void stop();
    void dispose();
    std::int32_t getCurrentTime();
    std::int32_t setCurrentTime(std::int32_t value);
    std::int32_t getLength();
    std::int32_t setLength(std::int32_t value);
    std::int32_t getLoops() const { return loops; }
    std::int32_t setLoops(std::int32_t value) { return loops = value; }
    double getGain();
    double setGain(double value);
    double getPitch();
    double setPitch(double value);
    math::Vector4& getPosition();
    math::Vector4& setPosition(const math::Vector4& value);

    void timer_onRun();
    void streamTimer_onRun();
    void refillBuffers(const std::vector<unsigned>* list);
    utils::UInt8Array readVorbisFileBuffer(media::vorbis::VorbisFile& file, std::int32_t length);

    static void registerClass();

private:
    // What this side knows of the OpenAL source without asking it (each AL call takes the context's
    // lock): rewound, at offset 0 with no other offset pending; and gain, pitch and position still at
    // OpenAL's defaults (1, 1 and the origin), never set since the source was made.
    bool atStart_ = false;
    bool gainDefault_ = false;
    bool pitchDefault_ = false;
    bool positionDefault_ = false;
    // A source taken back from the pool may still sit where its last play placed it; it is put back at
    // the origin when play begins, unless a position is set first.
    bool positionStale_ = false;
    unsigned heldBuffer_ = 0;  // the OpenAL buffer a whole-buffer source holds, kept with it when parked
    // What the completion timer runs, made once; a stopped completion timer is kept here and restarted
    // by the next play instead of making a new one.
    rt::Callback<void()> onTimer_;
    rt::Ref<app::Timer> spareTimer_;

    // Every field above back to its value in a new back end, the completion timer kept as a spare; a
    // field added to this class is reset here too.
    void reset_();
    void stopTimer(rt::Ref<app::Timer>& t);
    void stopCompletionTimer();
    void startCompletionTimer(std::int32_t remaining);
    void initStream();
    void takeSource(unsigned buffer);
    void startPlayback();
};

}  // namespace plat::media::_internal
