// MP3 and Ogg Vorbis decoding from memory.

#include "Engine/Audio/Mix/AuMixCodec.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuDevice.h"

namespace {

// A read cursor over the caller's bytes.
struct MemoryCursor {
    const uint8_t* data = nullptr;
    uint64_t length = 0;
    uint64_t position = 0;

    size_t Read(void* out, size_t bytes) {
        const uint64_t left = length - position;
        if (bytes > left)
            bytes = static_cast<size_t>(left);
        std::memcpy(out, data + position, bytes);
        position += bytes;
        return bytes;
    }
    int64_t Seek(int64_t offset, int whence) {
        int64_t base = 0;
        if (whence == SEEK_CUR)
            base = static_cast<int64_t>(position);
        else if (whence == SEEK_END)
            base = static_cast<int64_t>(length);
        const int64_t target = base + offset;
        if (target < 0 || static_cast<uint64_t>(target) > length)
            return -1;
        position = static_cast<uint64_t>(target);
        return target;
    }
};

bool FormatAcceptable(unsigned channels, unsigned rate) {
    return DATA_CHECK_OK(channels >= 1 && channels <= AU_MAX_SOURCE_CHANNELS, "audio data: %u channels", channels) &&
           DATA_CHECK_OK(rate >= AU_MIN_SOURCE_RATE && rate <= AU_MAX_SOURCE_RATE, "audio data: rate %u", rate);
}

// ---- Ogg Vorbis ----

size_t VorbisRead(void* out, size_t size, size_t count, void* source) {
    if (size == 0)
        return 0;
    return static_cast<MemoryCursor*>(source)->Read(out, size * count) / size;
}
int VorbisSeek(void* source, ogg_int64_t offset, int whence) {
    return static_cast<MemoryCursor*>(source)->Seek(offset, whence) < 0 ? -1 : 0;
}
long VorbisTell(void* source) { return static_cast<long>(static_cast<MemoryCursor*>(source)->position); }

class CAuVorbisDecoder final : public IAuDecoder {
public:
    bool Open(const void* data, uint32_t length) {
        m_cursor = {static_cast<const uint8_t*>(data), length, 0};
        const ov_callbacks callbacks = {VorbisRead, VorbisSeek, nullptr, VorbisTell};
        if (!DATA_CHECK_OK(ov_open_callbacks(&m_cursor, &m_file, nullptr, 0, callbacks) == 0,
                           "vorbis: not an Ogg Vorbis stream (%u bytes)", length))
            return false;
        m_open = true;
        const vorbis_info* info = ov_info(&m_file, -1);
        if (!info || !FormatAcceptable(static_cast<unsigned>(info->channels), static_cast<unsigned>(info->rate)))
            return false;
        m_channels = static_cast<unsigned>(info->channels);
        m_rate = static_cast<unsigned>(info->rate);
        const ogg_int64_t total = ov_pcm_total(&m_file, -1);
        m_total = total > 0 ? static_cast<uint64_t>(total) : 0;
        return true;
    }
    ~CAuVorbisDecoder() override {
        if (m_open)
            ov_clear(&m_file);
    }
    unsigned Channels() const override { return m_channels; }
    unsigned SampleRate() const override { return m_rate; }
    uint64_t TotalFrames() const override { return m_total; }
    bool Failed() const override { return m_failed; }

    unsigned Read(float* out, unsigned frames) override {
        unsigned done = 0;
        while (done < frames && !m_failed) {
            float** pcm = nullptr;
            int section = 0;
            const long got = ov_read_float(&m_file, &pcm, static_cast<int>(frames - done), &section);
            if (got == OV_HOLE)
                continue;
            if (got < 0) {
                m_failed = !DATA_CHECK_OK(false, "vorbis: damaged stream (%i)", static_cast<int>(got));
                break;
            }
            if (got == 0)
                break;
            // A chained stream may change its layout; the mixer keeps the first.
            const vorbis_info* info = ov_info(&m_file, section);
            const unsigned channels = info ? static_cast<unsigned>(info->channels) : 0;
            for (long f = 0; f < got; ++f)
                for (unsigned c = 0; c < m_channels; ++c)
                    out[(done + f) * m_channels + c] = c < channels ? pcm[c][f] : 0.0f;
            done += static_cast<unsigned>(got);
        }
        return done;
    }
    bool Seek(uint64_t frame) override {
        if (m_failed)
            return false;
        return ov_pcm_seek(&m_file, static_cast<ogg_int64_t>(frame)) == 0;
    }

private:
    MemoryCursor m_cursor;
    OggVorbis_File m_file{};
    bool m_open = false;
    bool m_failed = false;
    unsigned m_channels = 0;
    unsigned m_rate = 0;
    uint64_t m_total = 0;
};

// ---- MP3 ----

ssize_t Mp3Read(void* handle, void* out, size_t bytes) {
    return static_cast<ssize_t>(static_cast<MemoryCursor*>(handle)->Read(out, bytes));
}
off_t Mp3Seek(void* handle, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<MemoryCursor*>(handle)->Seek(offset, whence));
}

void Mp3LibraryInit() {
    static std::once_flag s_once;
    std::call_once(s_once, [] { mpg123_init(); });
}

class CAuMp3Decoder final : public IAuDecoder {
public:
    bool Open(const void* data, uint32_t length, bool accurate) {
        Mp3LibraryInit();
        m_cursor = {static_cast<const uint8_t*>(data), length, 0};
        int error = 0;
        m_handle = mpg123_new(nullptr, &error);
        if (!m_handle)
            return false;
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        mpg123_param(m_handle, MPG123_RESYNC_LIMIT, 65536, 0.0);
        mpg123_format_none(m_handle);
        for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
            mpg123_format(m_handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        if (mpg123_replace_reader_handle(m_handle, Mp3Read, Mp3Seek, nullptr) != MPG123_OK ||
            !DATA_CHECK_OK(mpg123_open_handle(m_handle, &m_cursor) == MPG123_OK, "mp3: cannot open (%u bytes)", length))
            return false;
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (!DATA_CHECK_OK(mpg123_getformat(m_handle, &rate, &channels, &encoding) == MPG123_OK,
                           "mp3: no MPEG frame in %u bytes", length) ||
            !FormatAcceptable(static_cast<unsigned>(channels), static_cast<unsigned>(rate)))
            return false;
        mpg123_format_none(m_handle);
        mpg123_format(m_handle, rate, channels, MPG123_ENC_FLOAT_32);
        m_channels = static_cast<unsigned>(channels);
        m_rate = static_cast<unsigned>(rate);
        if (accurate)
            mpg123_scan(m_handle);
        const off_t total = mpg123_length(m_handle);
        m_total = total > 0 ? static_cast<uint64_t>(total) : 0;
        return true;
    }
    ~CAuMp3Decoder() override {
        if (m_handle) {
            mpg123_close(m_handle);
            mpg123_delete(m_handle);
        }
    }
    unsigned Channels() const override { return m_channels; }
    unsigned SampleRate() const override { return m_rate; }
    uint64_t TotalFrames() const override { return m_total; }
    bool Failed() const override { return m_failed; }

    unsigned Read(float* out, unsigned frames) override {
        unsigned done = 0;
        while (done < frames && !m_failed && !m_ended) {
            size_t bytes = 0;
            const size_t want = static_cast<size_t>(frames - done) * m_channels * sizeof(float);
            const int result = mpg123_read(m_handle, out + done * m_channels, want, &bytes);
            done += static_cast<unsigned>(bytes / (m_channels * sizeof(float)));
            if (result == MPG123_DONE)
                m_ended = true;
            else if (result == MPG123_NEW_FORMAT)
                m_failed = !DATA_CHECK_OK(false, "mp3: the stream changes its format");
            else if (result != MPG123_OK)
                m_failed = !DATA_CHECK_OK(false, "mp3: damaged stream (%i)", result);
            else if (bytes == 0)
                m_ended = true;
        }
        return done;
    }
    bool Seek(uint64_t frame) override {
        if (m_failed)
            return false;
        m_ended = false;
        return mpg123_seek(m_handle, static_cast<off_t>(frame), SEEK_SET) >= 0;
    }

private:
    MemoryCursor m_cursor;
    mpg123_handle* m_handle = nullptr;
    bool m_failed = false;
    bool m_ended = false;
    unsigned m_channels = 0;
    unsigned m_rate = 0;
    uint64_t m_total = 0;
};

}  // namespace

IAuDecoder* AuDecoderOpen(const void* data, uint32_t length, uint8_t format, bool accurate) {
    if (!data || length == 0)
        return nullptr;
    if (format == SOURCE_FORMAT_MP3) {
        CAuMp3Decoder* decoder = MemNew<CAuMp3Decoder>(MemCategoryGetAudioFMOD());
        if (!decoder->Open(data, length, accurate)) {
            MemDelete(decoder);
            return nullptr;
        }
        return decoder;
    }
    CAuVorbisDecoder* decoder = MemNew<CAuVorbisDecoder>(MemCategoryGetAudioFMOD());
    if (!decoder->Open(data, length)) {
        MemDelete(decoder);
        return nullptr;
    }
    return decoder;
}

void AuDecoderClose(IAuDecoder* decoder) { MemDelete(decoder); }
