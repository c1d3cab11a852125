/*
 * Encodes mono samples as a Vorbis stream in Ogg pages, all in memory. Samples pass through the
 * analysis buffer into blocks, blocks become packets, and packets are gathered into pages that are
 * appended to the result. The header packets must come before any audio. Encoder owns the library
 * state and releases it on return or on a throw.
 */
#include "demo/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <stdexcept>

namespace demo {

namespace {

struct Encoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    // Set once dsp, block and stream are initialised; until then the destructor must leave those
    // three alone.
    bool analysing = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        // Torn down in reverse order of setup, with info last because dsp refers to it.
        if (analysing) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

// A page only points into the stream's own memory, so its bytes are copied before the next libogg
// call on that stream.
void appendPage(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<std::uint8_t> encodeOggVorbis(const std::vector<float>& samples, int sampleRate, float quality) {
    Encoder e;
    if (vorbis_encode_init_vbr(&e.info, 1, sampleRate, quality) != 0)
        throw std::runtime_error("the Vorbis encoder refused the rate or quality");
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    ogg_stream_init(&e.stream, 0x766f7270);
    e.analysing = true;

    std::vector<std::uint8_t> out;
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &id, &comments, &codebooks);
    ogg_stream_packetin(&e.stream, &id);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &codebooks);
    // Flushing forces the headers out even if the page is not full, so audio starts on a fresh
    // page as Vorbis requires.
    ogg_page page;
    while (ogg_stream_flush(&e.stream, &page)) appendPage(out, page);

    constexpr std::size_t chunk = 1024;
    for (std::size_t at = 0;; at += chunk) {
        // 33075 samples make 32 full chunks, one of 307 and a final pass with n = 0; empty input
        // goes straight to that pass.
        std::size_t n = at < samples.size() ? std::min(chunk, samples.size() - at) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) buffer[0][i] = samples[at + i];
        }
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));  // 0 marks the end of the stream
        // One write may complete no block or several, so the blocks are drained before more
        // samples go in.
        while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
            // No packet is taken here because the bitrate manager hands them out below.
            vorbis_analysis(&e.block, nullptr);
            vorbis_bitrate_addblock(&e.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&e.dsp, &packet)) {
                ogg_stream_packetin(&e.stream, &packet);
                while (ogg_stream_pageout(&e.stream, &page)) appendPage(out, page);
            }
        }
        // Leaving only now lets the end mark push out the last blocks first.
        if (n == 0) break;
    }
    while (ogg_stream_flush(&e.stream, &page)) appendPage(out, page);
    return out;
}

}  // namespace demo
