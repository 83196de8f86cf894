#pragma once
// A video stream: one video file of the data archive played into plane
// textures (Y, cR, cB and an optional A) that the caller draws with its own
// shader. Callers create a stream, open it, advance it once a frame and
// release it, on the client thread.
//
// Decoding needs the video decoder library, which this build does not
// have: Open fails (said once in the log) and callers play on without the
// video, as they do for a video that does not open. The decoder would read
// its file through VideoAssetIo.h.

#include <cstdint>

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
    bool IsOpen() const { return m_open; }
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

private:
    friend struct MemAccess;
    friend CVideo* VideoCreate();
    CVideo() = default;
    ~CVideo() = default;

    uint32_t m_refCount = 1;  // client thread only
    uint32_t m_flags = 0;
    bool m_open = false;
    bool m_finished = false;
};

// A closed stream with one reference.
CVideo* VideoCreate();
