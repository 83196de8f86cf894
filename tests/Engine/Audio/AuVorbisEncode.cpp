// The Ogg Vorbis encoder of the audio tests, benchmarks and fuzz seeds, and
// of the tools that write sound content (the audio demo, vl2-mapgen):
// libvorbisenc, a link of tests and tools only.

#include "tests/Engine/Audio/AuVorbisEncode.h"

#include <vorbis/vorbisenc.h>

namespace AuTest {

// Encodes interleaved floats into a complete Ogg stream held in memory. The three header packets
// go out first, then the samples are fed in pieces of at most 1024 frames, and after each piece
// the encoder is drained from blocks to packets to pages, which are copied to the result. The
// library states build on one another, so they are cleared in the reverse order of their setup.
std::vector<uint8_t> EncodeVorbis(const std::vector<float>& pcm, unsigned channels, unsigned rate, float quality,
                                  int serial) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Zero channels are caught here because the frame count below divides by them.
    if (channels == 0 ||
        vorbis_encode_init_vbr(&info, static_cast<long>(channels), static_cast<long>(rate), quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // A page points into the stream's own memory, which later calls reuse, so its bytes are copied
    // at once.
    auto append = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    // Vorbis wants audio to begin on a fresh page, so the headers are flushed out rather than left
    // to share one.
    while (ogg_stream_flush(&stream, &page))
        append(page);
    // A trailing partial frame is dropped: 7 floats in 2 channels make 3 frames.
    const unsigned frames = static_cast<unsigned>(pcm.size() / channels);
    unsigned done = 0;
    bool eos = false;
    while (!eos) {
        const unsigned chunk = frames - done < 1024 ? frames - done : 1024;
        if (chunk) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (unsigned n = 0; n < chunk; ++n)
                for (unsigned c = 0; c < channels; ++c)
                    buffer[c][n] = pcm[(done + n) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        } else {
            // Writing 0 samples tells the encoder that the input has ended, so its last packet
            // carries the end mark.
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    append(page);
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
        // Ends the loop even when no page with the end mark came out, after flushing what the
        // stream still holds.
        if (!chunk && !eos) {
            while (ogg_stream_flush(&stream, &page))
                append(page);
            eos = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace AuTest
