#pragma once
// A video stream: one video file of the data archive played into plane
// textures (Y, cR, cB and an optional A) that the caller draws with its own
// shader. Callers create a stream, open it, advance it once a frame and
// release it, on the client thread.
//
// The video kit (Kit/VideoKit.h) decodes on its background threads into
// CPU-side plane textures that stay locked while the stream is open; each
// new frame is copied into the display textures. The kit reads the file out
// of the archive through VideoAssetIo.h. A video that does not open leaves
// nothing allocated, and callers play on without it.

#include <cstdint>

#include "Engine/Video/Kit/VideoKit.h"

class GrTexture;

enum : uint32_t {
    VIDEO_FLAG_LOOP = 0x1,
    VIDEO_FLAG_PRESET = 0x10,  // chooses the second pair of material presets
};

class CVideo {
public:
    CVideo(const CVideo&) = delete;
    CVideo& operator=(const CVideo&) = delete;

    void Release();
    void AddRef() { ++m_refCount; }
    uint32_t GetRefCount() const { return m_refCount; }
    // Closes the stream, and frees the object when asked.
    void Destroy(bool free);
    // Opens the file with the sound track; on success the four display
    // textures, each with a reference for the caller (A null without an
    // alpha plane). False leaves nothing allocated.
    bool Open(const char16_t* fileName, uint32_t soundTrack, GrTexture** y, GrTexture** cr, GrTexture** cb,
              GrTexture** a, uint32_t flags);
    void Close();
    bool IsFinished() const { return m_finished; }
    bool IsOpen() const { return m_stream != nullptr; }
    // The flags the stream was opened with.
    uint32_t GetFlags() const { return m_flags; }

    // Only for an open stream.
    // A new frame reached the display textures.
    bool Advance();
    void GetBufferSize(uint32_t* width, uint32_t* height) const;
    void GetSize(uint32_t* width, uint32_t* height) const;
    void Pause(bool paused);
    // Seeks to the frame at the time; the first frame is frame 1.
    void Seek(float seconds);
    void SetVolume(float volume);
    // The next Advance goes back to the first frame.
    void Restart();
    // Bit 0x10 of the flags the stream was opened with (0 or 0x10).
    uint32_t GetOpenFlag10() const;

private:
    friend struct MemAccess;
    friend CVideo* VideoCreate();
    CVideo() = default;
    ~CVideo() = default;

    enum : uint32_t { PLANE_Y, PLANE_CR, PLANE_CB, PLANE_A, PLANES };
    enum : uint32_t { STATE_LOOP = 0x1, STATE_RESTART = 0x4, STATE_PAUSED = 0x8 };
    // Makes and locks the planes the kit decodes into, and the display set.
    bool MakePlanes();

    uint32_t m_refCount = 1;  // client thread only
    GrTexture* m_decode[VIDEO_KIT_MAX_DECODE_FRAMES][PLANES] = {};
    GrTexture* m_display[PLANES] = {};
    VideoKitFrameBuffers m_buffers = {};
    VideoKitStream* m_stream = nullptr;
    uint32_t m_secondThread = 0;
    bool m_finished = false;
    uint32_t m_flags = 0;  // the caller's open flags
    uint32_t m_state = 0;
    uint32_t m_seekFrame = 0;
    uint32_t m_soundTrack = 0;
};

// A closed stream with one reference.
CVideo* VideoCreate();

// The streams open now (tests).
uint32_t VideoGetOpenCount();
