/*
 * Turns encoded sound into AudioBuffer objects. Raw bytes and file paths go to the native decoder,
 * and fromDecoded makes a buffer, or null, from its optional result; base64 text is first turned
 * into bytes and then joins that path. An open Vorbis file takes another route: the buffer gets
 * its format and a reference to the decoder, while data stays empty. The two asynchronous loaders
 * wrap this work in futures and differ in how they report a sound that does not decode.
 */
#include "plat/media/AudioBuffer.h"

#include "plat/_internal/backend/native/AudioDecode.h"
#include "plat/_internal/format/Base64.h"
#include "plat/app/Future.h"
#include "plat/media/HTTPRequest_plat_media_AudioBuffer.h"
#include "plat/media/vorbis/VorbisFile.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/BytesData.h"
#include "plat/utils/Log.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

#include <cstring>
#include <optional>

namespace plat::media {

namespace native = plat::_internal::backend::native;

namespace {

// Takes its argument by value so the samples can be moved out of it. Null means the sound could
// not be decoded, and the loaders hand that null on to their callers.
rt::Ref<AudioBuffer> fromDecoded(std::optional<native::DecodedAudio> decoded) {
    if (!decoded) return nullptr;
    auto buffer = rt::make<AudioBuffer>();
    buffer->bitsPerSample = decoded->bitsPerSample;
    buffer->channels = decoded->channels;
    buffer->sampleRate = decoded->sampleRate;
    // The decoder caps its output below 2^31 bytes, so the count fits the array's length.
    // The decoded samples become the buffer's storage as they are, without a second copy.
    auto n = static_cast<std::int32_t>(decoded->data.size());
    // The count is taken before this line because decoded->data no longer holds the samples once
    // it has been moved.
    auto bytes = rt::make<utils::Bytes>(n, rt::make<utils::BytesData>(std::move(decoded->data)));
    buffer->data = utils::UInt8Array::fromBytes(bytes);
    return buffer;
}

// The span borrows the memory of bytes, so that object must stay alive while the span is in use. A
// negative length becomes an empty span; cast directly to size_t it would turn into a huge count.
std::span<const std::uint8_t> bytesOf(const utils::Bytes& bytes) {
    return {bytes.getData(), static_cast<std::size_t>(bytes.length < 0 ? 0 : bytes.length)};
}

}  // namespace

rt::Dynamic AudioBuffer::get_src() const { return rt::Dynamic(srcVorbisFile_); }

rt::Dynamic AudioBuffer::set_src(const rt::Dynamic& value) {
    srcVorbisFile_ = value.as<vorbis::VorbisFile>();
    return rt::Dynamic(srcVorbisFile_);
}

rt::Ref<AudioBuffer> AudioBuffer::fromBytes(const rt::Ref<utils::Bytes>& bytes) {
    if (!bytes) return nullptr;
    // getCodec_ is not consulted here: the decoder receives the bytes whatever their signature.
    return fromDecoded(native::plat_audio_load_bytes(bytesOf(*bytes)));
}

rt::Ref<AudioBuffer> AudioBuffer::fromFile(const rt::String& path) {
    if (path.isNull()) return nullptr;
    return fromDecoded(native::plat_audio_load_file(path.str()));
}

rt::Ref<AudioBuffer> AudioBuffer::fromBase64(const rt::String& base64) {
    if (base64.isNull()) return nullptr;
    std::string_view text = base64.view();
    // For "data:audio/ogg;base64,T2dn" the text left to decode is "T2dn". Text without a comma is
    // decoded whole, which is safe to tell apart because the base64 alphabet has no comma.
    std::size_t comma = text.rfind(',');
    if (comma != std::string_view::npos) text = text.substr(comma + 1);
    return fromBytes(plat::_internal::format::Base64::decode(rt::String(text)));
}

rt::Ref<AudioBuffer> AudioBuffer::fromFiles(const std::vector<rt::String>& paths) {
    // An entry that does not decode is passed over, so null means the list was empty or no entry
    // worked. loadFromFiles runs this loop away from the main thread, so keep main-thread state
    // out of it.
    for (const rt::String& path : paths) {
        if (path.isNull()) continue;
        if (rt::Ref<AudioBuffer> buffer = fromFile(path)) return buffer;
    }
    return nullptr;
}

rt::Ref<AudioBuffer> AudioBuffer::fromVorbisFile(const rt::Ref<vorbis::VorbisFile>& vorbisFile) {
    if (!vorbisFile) return nullptr;
    // No samples are read here, just the format. The sample width is set to 16 bits rather than
    // taken from the info, so a stereo file has 2 × 2 = 4 bytes per frame.
    vorbis::VorbisInfo info = vorbisFile->info();
    auto buffer = rt::make<AudioBuffer>();
    buffer->channels = info.channels;
    buffer->sampleRate = info.rate;
    buffer->bitsPerSample = 16;
    // The reference is shared, not copied: two buffers made from the same VorbisFile use one
    // decoder object.
    buffer->srcVorbisFile_ = vorbisFile;
    return buffer;
}

rt::Ref<app::Future> AudioBuffer::loadFromFile(const rt::String& path) {
    // The callback may turn a completed request into a failure: a value that is not an
    // AudioBuffer, null included, becomes an error. Code waiting on the returned future therefore
    // receives a real buffer when it succeeds.
    return rt::make<net::HTTPRequest_plat_media_AudioBuffer>()->load(path)->then([](rt::Dynamic v) {
        return v.as<AudioBuffer>() ? app::Future::withValue(v) : app::Future::withError(rt::String(""));
    });
}

rt::Ref<app::Future> AudioBuffer::loadFromFiles(const std::vector<rt::String>& paths) {
    // paths is captured by value because the work can run after this call has returned and the
    // caller's list is gone. When nothing decodes, the null is an ordinary result and not an
    // error, so callers must check it.
    return rt::make<app::Future>(app::Future::Work([paths]() { return rt::Dynamic(fromFiles(paths)); }), true);
}

rt::String AudioBuffer::getCodec_(const rt::Ref<utils::Bytes>& bytes) {
    // Short data takes the unsupported path below instead of reading past its end.
    std::span<const std::uint8_t> b = bytes ? bytesOf(*bytes) : std::span<const std::uint8_t>();
    // The size test comes first, so memcmp stays inside the data. The "WAVE" test at position 8
    // thus needs at least 12 bytes.
    auto at = [&](std::size_t pos, const char* sig) {
        return b.size() >= pos + 4 && std::memcmp(b.data() + pos, sig, 4) == 0;
    };
    if (at(0, "OggS")) return "audio/ogg";
    if (at(0, "RIFF") && at(8, "WAVE")) return "audio/wav";
    if (at(0, "fLaC")) return "audio/flac";
    // Four bytes are more than the three indexes below need. After a leading 255 just the listed
    // second bytes count: 255, 251 is taken as MP3, while 255, 242 falls through to the error.
    if (b.size() >= 4) {
        if (b[0] == 73 && b[1] == 68 && b[2] == 51) return "audio/mp3";
        if (b[0] == 255 && (b[1] == 251 || b[1] == 250 || b[1] == 243)) return "audio/mp3";
    }
    // The position is filled in by hand so the log entry carries the registered names,
    // "__getCodec" among them, instead of the C++ ones.
    rt::PosInfos pos;
    pos.fileName = "plat/media/AudioBuffer.cpp";
    pos.lineNumber = __LINE__;
    pos.className = "plat.media.AudioBuffer";
    pos.methodName = "__getCodec";
    utils::Log::error("Unsupported sound format", pos);
    return rt::String();
}

void AudioBuffer::registerClass() {
    rt::ClassBuilder<AudioBuffer> b("plat.media.AudioBuffer");
    b.constructor<>()
        .field("bitsPerSample", &AudioBuffer::bitsPerSample)
        .field("channels", &AudioBuffer::channels);
    // By name the samples are their UInt8Array view; an OpenAL buffer name of 0 reads as null.
    b.property(
        "data", [](AudioBuffer& o) { return o.data.view; },
        [](AudioBuffer& o, const rt::Dynamic& v) {
            auto view = v.as<utils::ArrayBufferView>();
            bool bytes = view && view->type == utils::UInt8Array::TYPE;
            o.data = bytes ? utils::UInt8Array(view) : utils::UInt8Array();
        },
        rt::listed);
    b.field("sampleRate", &AudioBuffer::sampleRate)
        .property("src", &AudioBuffer::get_src, &AudioBuffer::set_src)
        .field("__srcAudio", &AudioBuffer::srcAudio_);
    // Readable but not writable by name, since no setter is given.
    b.property("__srcBuffer", [](AudioBuffer& o) {
        std::uint32_t name = o.srcBuffer_;
        return name ? rt::Dynamic(static_cast<double>(name)) : rt::Dynamic();
    }, nullptr, rt::listed);
    b.field("__srcCustom", &AudioBuffer::srcCustom_)
        .field("__srcHowl", &AudioBuffer::srcHowl_)
        .field("__srcSound", &AudioBuffer::srcSound_)
        .field("__srcVorbisFile", &AudioBuffer::srcVorbisFile_)
        .method("dispose", &AudioBuffer::dispose);
    b.staticMethod("fromBytes", &AudioBuffer::fromBytes);
    b.staticMethod("fromFile", &AudioBuffer::fromFile);
    b.staticMethod("fromBase64", &AudioBuffer::fromBase64);
    b.staticMethod("fromFiles", &AudioBuffer::fromFiles);
    b.staticMethod("fromVorbisFile", &AudioBuffer::fromVorbisFile);
    b.staticMethod("loadFromFile", &AudioBuffer::loadFromFile);
    b.staticMethod("loadFromFiles", &AudioBuffer::loadFromFiles);
    b.staticMethod("__getCodec", &AudioBuffer::getCodec_);
}

}  // namespace plat::media
