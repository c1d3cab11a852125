/*
 * Opens Ogg Vorbis decoders and passes queries, seeks and reads to the native decoder behind
 * stream_. Each way of opening also records its source, the path or the bytes, which is what
 * reopen needs to build an independent decoder. The decoder calls expect an instance made by one
 * of these functions, since a default-constructed one has no stream.
 */
#include "plat/media/vorbis/VorbisFile.h"

#include "plat/_internal/backend/native/AudioDecode.h"
#include "runtime/ClassBuilder.h"

namespace plat::media::vorbis {

namespace native = plat::_internal::backend::native;

rt::Ref<VorbisFile> VorbisFile::fromFile(const rt::String& path) {
    if (path.isNull()) return nullptr;
    native::VorbisStreamHandle handle = native::plat_vorbis_file_open_file(std::string(path.view()));
    if (!handle) return nullptr;
    auto file = rt::make<VorbisFile>();
    file->stream_ = std::move(handle);
    file->path_ = path;
    return file;
}

rt::Ref<VorbisFile> VorbisFile::fromBytes(std::span<const std::uint8_t> bytes) {
    // The copy frees the caller to drop its span at once. It is shared and constant, so decoders
    // made by reopen use the same bytes without copying them again.
    auto copy = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    native::VorbisStreamHandle handle = native::plat_vorbis_file_open_bytes(copy);
    if (!handle) return nullptr;
    auto file = rt::make<VorbisFile>();
    file->stream_ = std::move(handle);
    file->bytes_ = std::move(copy);
    return file;
}

rt::Ref<VorbisFile> VorbisFile::reopen() const {
    // Set bytes mark a decoder opened from memory; otherwise the file is opened again by path, so
    // it must still be there.
    if (bytes_) {
        native::VorbisStreamHandle handle = native::plat_vorbis_file_open_bytes(bytes_);
        if (!handle) return nullptr;
        auto file = rt::make<VorbisFile>();
        file->stream_ = std::move(handle);
        file->bytes_ = bytes_;
        return file;
    }
    return fromFile(path_);
}

VorbisInfo VorbisFile::info(std::int32_t bitstream) const {
    native::VorbisStreamInfo i = native::plat_vorbis_file_info(stream_.get(), bitstream);
    // A rate that does not fit 32 bits, such as 3000000000, or a negative one is reported as 0, so
    // callers check for 0 before dividing by it.
    return {i.channels, i.rate > INT32_MAX || i.rate < 0 ? 0 : static_cast<std::int32_t>(i.rate)};
}
std::int64_t VorbisFile::pcmTotal(std::int32_t bitstream) const {
    return native::plat_vorbis_file_pcm_total(stream_.get(), bitstream);
}
std::int64_t VorbisFile::pcmTell() const { return native::plat_vorbis_file_pcm_tell(stream_.get()); }
double VorbisFile::timeTell() const { return native::plat_vorbis_file_time_tell(stream_.get()); }
std::int32_t VorbisFile::timeSeek(double seconds) { return native::plat_vorbis_file_time_seek(stream_.get(), seconds); }
std::int64_t VorbisFile::read(std::span<std::uint8_t> target, bool bigEndian, std::int32_t wordSize, bool isSigned) {
    return native::plat_vorbis_file_read(stream_.get(), target, bigEndian, wordSize, isSigned);
}

void VorbisFile::registerClass() {
    rt::ClassBuilder<VorbisFile> b("plat.media.vorbis.VorbisFile");
    b.method("pcmTell", &VorbisFile::pcmTell)
        .method("timeTell", &VorbisFile::timeTell)
        .method("timeSeek", &VorbisFile::timeSeek);
}

}  // namespace plat::media::vorbis
