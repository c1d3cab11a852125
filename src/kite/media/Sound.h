#pragma once
// A playable sound: one platform audio buffer, shared, never copied, from which `play` starts channels.
// Each play makes its own audio source with the start offset, repeats, gain and stereo position taken
// from a transform combined with the mixer's. Loads report "complete" or "ioError" on the sound.
#include <cstdint>
#include <optional>
#include <vector>

#include "kite/events/EventDispatcher.h"
#include "kite/media/SoundLoaderContext.h"
#include "kite/net/URLRequest.h"
#include "plat/media/AudioBuffer.h"

namespace plat::app {
class Future;
}

namespace kite::utils {
class ByteArrayData;
}

namespace kite::media {

class ID3Info;
class SoundChannel;
class SoundTransform;

class Sound : public events::EventDispatcher {
public:
    explicit Sound(rt::Ref<net::URLRequest> request = nullptr, rt::Ref<SoundLoaderContext> loadOptions = nullptr);
    void constructed_() override;

    int32_t bytesLoaded = 0;
    int32_t bytesTotal = 0;
    bool isBuffering = false;
    rt::String url;
    rt::Ref<plat::media::AudioBuffer> buffer_;

    rt::Ref<ID3Info> get_id3() const;
    // Whole milliseconds of the buffer; counts are 64-bit, so long buffers give their true length.
    int32_t get_length() const;

    void load(const rt::Ref<net::URLRequest>& request, const rt::Ref<SoundLoaderContext>& loadOptions = nullptr);
    // A negative or non-positive length, or one beyond the bytes after the position, is an "ioError"
    // that keeps the buffer; bytes that do not decode give "ioError" and no buffer.
    void loadCompressedDataFromByteArray(const rt::Ref<utils::ByteArrayData>& data, int32_t dataLength);
    // Raw samples; "float" samples are converted to 16 bits, the widest the audio sources play.
    void loadPCMFromByteArray(const rt::Ref<utils::ByteArrayData>& data, int32_t sampleCount,
                              const rt::String& sampleFormat = rt::String("float"), bool twoChannels = true,
                              double rate = 44100);
    rt::Ref<SoundChannel> play(double startOffset = 0, int32_t loopCount = 0,
                               const rt::Ref<SoundTransform>& transform = nullptr);
    void close() { buffer_ = nullptr; }
    void AudioBuffer_onURLLoad(const rt::Ref<plat::media::AudioBuffer>& buffer);

    static rt::Ref<Sound> fromAudioBuffer(const rt::Ref<plat::media::AudioBuffer>& buffer);
    static rt::Ref<Sound> fromFile(const rt::String& path);
    static rt::Ref<plat::app::Future> loadFromFile(const rt::String& path);
    static rt::Ref<plat::app::Future> loadFromFiles(const std::vector<rt::String>& paths);

    static void registerClass();

private:
    void dispatchResult_(bool ok);
    rt::Ref<net::URLRequest> pendingRequest_;
    rt::Ref<SoundLoaderContext> pendingOptions_;
};

}  // namespace kite::media
