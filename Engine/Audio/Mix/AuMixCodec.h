#pragma once
// Decoders of compressed sound data held in memory: MP3 (libmpg123) and Ogg
// Vorbis (libvorbisfile). The bytes come from outside: every decoder bounds
// what it reads by the given length and fails cleanly on damaged data.

#include <cstdint>

class IAuDecoder {
public:
    virtual ~IAuDecoder() = default;
    virtual unsigned Channels() const = 0;
    virtual unsigned SampleRate() const = 0;
    // Frames in the data, 0 when unknown.
    virtual uint64_t TotalFrames() const = 0;
    // Interleaved floats; fewer than asked at the end, 0 at the end or on error.
    virtual unsigned Read(float* out, unsigned frames) = 0;
    virtual bool Seek(uint64_t frame) = 0;
    virtual bool Failed() const = 0;
};

// Channels the mixer accepts from a decoder; rates from 8 to 192 kHz.
constexpr unsigned AU_MAX_SOURCE_CHANNELS = 8;
constexpr unsigned AU_MIN_SOURCE_RATE = 8000;
constexpr unsigned AU_MAX_SOURCE_RATE = 192000;

// Null when the data does not open as the format (format 1 MP3, else Vorbis).
// The data must outlive the decoder. accurate asks for an exact length.
IAuDecoder* AuDecoderOpen(const void* data, uint32_t length, uint8_t format, bool accurate);
void AuDecoderClose(IAuDecoder* decoder);
