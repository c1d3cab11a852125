#pragma once
// A block of decoded PCM samples with its format, or, for a streamed sound, an open Ogg Vorbis decoder
// read while it plays. Sources upload `data` once into an OpenAL buffer kept in srcBuffer_ and shared by
// every later source of the buffer.
#include <cstdint>
#include <vector>

#include "plat/media/vorbis/VorbisFile.h"
#include "plat/utils/TypedArray.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/String.h"

namespace plat::utils {
class Bytes;
}
namespace plat::app {
class Future;
}

namespace plat::media {

class AudioBuffer : public rt::Object {
public:
    std::int32_t bitsPerSample = 0;
    std::int32_t channels = 0;
    utils::UInt8Array data;
    std::int32_t sampleRate = 0;
    rt::Dynamic srcAudio_;
    std::uint32_t srcBuffer_ = 0;  // an OpenAL buffer name; 0 is none. Never deleted.
    rt::Dynamic srcCustom_;
    rt::Dynamic srcHowl_;
    rt::Dynamic srcSound_;
    rt::Ref<vorbis::VorbisFile> srcVorbisFile_;

    rt::Dynamic get_src() const;
    // Stores the value when it is a VorbisFile, else null; returns what was stored.
    rt::Dynamic set_src(const rt::Dynamic& value);

    // Does nothing: the shared OpenAL buffer outlives the audio buffer's users.
    void dispose() {}

    static rt::Ref<AudioBuffer> fromBytes(const rt::Ref<utils::Bytes>& bytes);
    static rt::Ref<AudioBuffer> fromFile(const rt::String& path);
    // Only what follows the last "," is decoded, so a data-URL header is dropped.
    static rt::Ref<AudioBuffer> fromBase64(const rt::String& base64);
    // The first path that decodes, tried in order; null paths are skipped.
    static rt::Ref<AudioBuffer> fromFiles(const std::vector<rt::String>& paths);
    static rt::Ref<AudioBuffer> fromVorbisFile(const rt::Ref<vorbis::VorbisFile>& vorbisFile);
    // Reads the file through the audio request and decodes it on the main thread; a file that reads
    // but does not decode fails with "", one that cannot be read with the request's error.
    static rt::Ref<app::Future> loadFromFile(const rt::String& path);
    // Decodes on a worker thread; the future completes on the main thread with the buffer or null.
    static rt::Ref<app::Future> loadFromFiles(const std::vector<rt::String>& paths);
    // The MIME type from the first bytes; "Unsupported sound format" through Log.error otherwise.
    static rt::String getCodec_(const rt::Ref<utils::Bytes>& bytes);

    static void registerClass();
};

}  // namespace plat::media
