/*
 * Plays a video through the kit and copies the frames it shows into plane textures. Open installs
 * the memory, I/O and sound hooks, opens the stream, has MakePlanes create and lock the decode
 * planes, registers them and starts the first decode. Advance waits for the pending decode, starts
 * the next one and updates the display textures. Seek and Restart only leave a request that a
 * later Advance carries out. Close shuts the kit's stream before it frees the planes, and a shared
 * count of open streams decides when the background threads start and stop.
 */
#include "Engine/Video/Video.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Basics/StrFormat.h"
#include "Engine/Audio/AuPcmStream.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Video/VideoAssetIo.h"

namespace {

// The kit's blocks are aligned to 32 bytes; the raw block's address is kept
// in the word just below the returned one.
constexpr uintptr_t VIDEO_MEM_ALIGNMENT = 32;
constexpr uintptr_t VIDEO_MEM_ALIGN_MASK = VIDEO_MEM_ALIGNMENT - 1;
// The stream's open flags: the client chooses the sound tracks, supplies
// the frame buffers and reads through its own I/O.
constexpr uint32_t VIDEO_OPEN_FLAGS = 0x2104400;
// Decode planes are CPU-side and lockable, display planes device textures;
// neither has mip levels.
constexpr uint32_t DECODE_PLANE_FLAGS = GR_TEXTURE_CPU_ONLY | GR_TEXTURE_DISABLE_MIP_MAPPING;
constexpr uint32_t DISPLAY_PLANE_FLAGS = GR_TEXTURE_DISABLE_MIP_MAPPING;
constexpr uint8_t VIDEO_TEXTURE_TAG = 1;

// Counts the streams whose kit open succeeded and that are not closed yet. The step from 0 to 1
// starts the kit's threads and the step back to 0 stops them, so each increment in Open needs its
// one decrement in Close. It is a plain integer, so both must stay on one thread.
uint32_t s_openStreams = 0;

// A played track's sound: a stream of the audio engine's mixer.
class CVideoSoundOut final : public IVideoKitSoundOut {
public:
    explicit CVideoSoundOut(int stream) : m_stream(stream) {}
    void Write(const int16_t* frames, uint32_t frameCount) override { AuPcmStreamWrite(m_stream, frames, frameCount); }
    // The kit's scale has 32768 as full volume, so a level of 16384 reaches the mixer as 0.5.
    void SetVolume(int32_t volume) override { AuPcmStreamSetVolume(m_stream, static_cast<float>(volume) / 32768.0f); }
    void SetPaused(bool paused) override { AuPcmStreamSetPaused(m_stream, paused); }
    void Flush() override { AuPcmStreamFlush(m_stream); }
    // Frees the object along with the mixer stream, so the pointer is dead after this call.
    void Close() override {
        AuPcmStreamClose(m_stream);
        MemDelete(this);
    }

private:
    friend struct ::MemAccess;
    ~CVideoSoundOut() = default;
    int m_stream;
};

// Returns null when the mixer answers with a negative handle. The longest name, with a ten-digit
// track, takes 23 of the 32 characters including the terminator.
IVideoKitSoundOut* OpenSoundOut(void*, uint32_t track) {
    char16_t name[32];
    StrPrintf(name, 32, u"video track %u", track);
    const int stream = AuPcmStreamOpen(name);
    return stream < 0 ? nullptr : MemNew<CVideoSoundOut>(MemCategoryGetVideo(), stream);
}

// Asks for one alignment step more than needed, because the returned address lies up to 32 bytes
// above the raw one. A raw block at 0x1008 gives 0x1020, which leaves 24 bytes below it for the
// saved address.
void* VideoMemAlloc(size_t bytes) {
    auto* raw = static_cast<uint8_t*>(MemAlloc(1, bytes + VIDEO_MEM_ALIGNMENT, 0, false, __FILE__, __LINE__,
                                               MemCategoryGetVideo()));
    if (!raw)
        return nullptr;
    uintptr_t address = (reinterpret_cast<uintptr_t>(raw) + VIDEO_MEM_ALIGN_MASK) & ~VIDEO_MEM_ALIGN_MASK;
    // A raw block that is already aligned, say at 0x1000, must still move up to 0x1020, or the
    // saved address would be written in front of the allocation.
    if (address == reinterpret_cast<uintptr_t>(raw))
        address += VIDEO_MEM_ALIGNMENT;
    // The engine's blocks are at least 8-aligned, so the word fits below.
    ASSERTMSG(address - reinterpret_cast<uintptr_t>(raw) >= sizeof(void*), "room for the block's address");
    auto* block = reinterpret_cast<uint8_t*>(address);
    std::memcpy(block - sizeof(void*), &raw, sizeof(void*));
    ASSERTMSG(!(reinterpret_cast<uintptr_t>(block) & VIDEO_MEM_ALIGN_MASK), "!((unsigned_ptr)mem & BINK2_MEM_ALIGN_MASK)");
    return block;
}

// Takes only blocks made by VideoMemAlloc, since it frees the address found in the word below the
// block. Null is ignored. The asserts check that this address lies 1 to 32 bytes below, which can
// reveal a foreign block or an overwritten word.
void VideoMemFree(void* block) {
    if (!block)
        return;
    uint8_t* raw = nullptr;
    std::memcpy(&raw, static_cast<uint8_t*>(block) - sizeof(void*), sizeof(void*));
    ASSERTMSG(raw < block, "allocPtr < ptr");
    ASSERTMSG(reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(raw) <= VIDEO_MEM_ALIGNMENT,
              "(unsigned_ptr)ptr - (unsigned_ptr)allocPtr <= BINK2_MEM_ALIGNMENT");
    MemFree(raw, __FILE__, __LINE__);
}

void ReleasePlane(GrTexture** plane) {
    if (*plane)
        (*plane)->Release();
    *plane = nullptr;
}

}  // namespace

CVideo* VideoCreate() {
    CVideo* video = MemNew<CVideo>(MemCategoryGetVideo());
    ASSERTMSG(!video->m_stream, "!m_bink");
    return video;
}

uint32_t VideoGetOpenCount() { return s_openStreams; }

void CVideo::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (!--m_refCount)
        Destroy(true);
}

// Closes the stream whatever the reference count says. With free false the object stays and can be
// opened again.
void CVideo::Destroy(bool free) {
    Close();
    if (free)
        MemDelete(this);
}

// Writes the address and pitch of each decode plane into m_buffers for the kit. Frame 0 alone
// decides whether there is an alpha plane, both for the other decode frames and for the display
// set. On failure the textures made so far stay in the members, and Open calls Close to release
// them.
bool CVideo::MakePlanes() {
    const Coord2u ya{m_buffers.yaWidth, m_buffers.yaHeight};
    const Coord2u crcb{m_buffers.crcbWidth, m_buffers.crcbHeight};
    const int category = MemCategoryGetVideo();
    const bool alpha = m_buffers.frames[0].a.allocate != 0;
    for (uint32_t f = 0; f < m_buffers.frameCount; ++f) {
        VideoKitFramePlanes& planes = m_buffers.frames[f];
        VideoKitPlane* kitPlanes[PLANES] = {&planes.y, &planes.cr, &planes.cb, &planes.a};
        for (uint32_t p = 0; p < PLANES; ++p) {
            if (p == PLANE_A && !alpha)
                continue;
            // A takes the size of Y, while cR and cB share their own.
            const Coord2u dims = p == PLANE_Y || p == PLANE_A ? ya : crcb;
            m_decode[f][p] = GrTex2dCreateCpu(GR_FORMAT_A_8, dims, 1, DECODE_PLANE_FLAGS, category, VIDEO_TEXTURE_TAG);
            if (!m_decode[f][p])
                return false;
            int32_t pitch = 0;
            // The lock is held until Close, because the kit writes to this address from its own
            // threads while the stream is open.
            kitPlanes[p]->buffer = static_cast<uint8_t*>(GrTextureLock(m_decode[f][p], &pitch, nullptr, nullptr));
            kitPlanes[p]->pitch = static_cast<uint32_t>(pitch);
            if (!kitPlanes[p]->buffer)
                return false;
        }
    }
    for (uint32_t p = 0; p < PLANES; ++p) {
        if (p == PLANE_A && !alpha)
            continue;
        const Coord2u dims = p == PLANE_Y || p == PLANE_A ? ya : crcb;
        m_display[p] = GrTex2dCreate(GR_FORMAT_A_8, dims, 1, DISPLAY_PLANE_FLAGS, category, VIDEO_TEXTURE_TAG);
        if (!m_display[p])
            return false;
    }
    return true;
}

bool CVideo::Open(const char16_t* fileName, uint32_t soundTrack, GrTexture** y, GrTexture** cr, GrTexture** cb,
                  GrTexture** a, uint32_t flags) {
    ASSERTMSG(!m_stream, "!m_bink");
    m_flags = flags;
    m_state = flags & VIDEO_FLAG_LOOP ? uint32_t{STATE_LOOP} : 0u;
    m_seekFrame = 0;
    m_soundTrack = soundTrack;
    *y = *cr = *cb = *a = nullptr;
    // The kit is part of the program: nothing is loaded out of the archive.
    VideoKitSetMemory(&VideoMemAlloc, &VideoMemFree);
    VideoKitSetIo(&VideoAssetIoOpen);
    const VideoKitSoundSystem sound = {&OpenSoundOut, nullptr, AuPcmStreamRate(), 2};
    VideoKitSetSoundSystem(&sound);
    // Track 0 plays together with the chosen one, whose number is shifted by one: soundTrack 2
    // selects tracks 0 and 3. SetVolume addresses the same pair.
    const uint32_t tracks[2] = {0, soundTrack + 1};
    VideoKitSetSoundTrack(2, tracks);
    m_stream = VideoKitOpen(fileName, VIDEO_OPEN_FLAGS);
    // The stream is not counted and no plane exists yet, so there is nothing for Close to undo.
    if (!m_stream)
        return false;
    // Index of the second background thread. It is 0 with a single processor, where thread 0 is
    // then passed to the kit for both roles.
    m_secondThread = ThreadGetProcessorCount() >= 2 ? 1u : 0u;
    if (!s_openStreams) {
        VideoKitStartAsyncThread(0, 0);
        if (m_secondThread)
            VideoKitStartAsyncThread(m_secondThread, 0);
    }
    ++s_openStreams;
    VideoKitGetFrameBuffersInfo(m_stream, &m_buffers);
    ASSERTMSG(m_buffers.frameCount <= 2, "decodeBufferFrameCount <= 2");
    ASSERTMSG(m_buffers.frames[0].y.allocate, "m_binkFrameBuffers.Frames[0].YPlane.Allocate");
    ASSERTMSG(m_buffers.frames[0].cr.allocate, "m_binkFrameBuffers.Frames[0].cRPlane.Allocate");
    ASSERTMSG(m_buffers.frames[0].cb.allocate, "m_binkFrameBuffers.Frames[0].cBPlane.Allocate");
    // The stream is open and counted by now, so a failure has to go through Close, which also
    // stops the threads if no other stream is open.
    if (!MakePlanes()) {
        LogPrintfA(LOG_ERROR, "video: the %ux%u planes could not be made", m_buffers.yaWidth, m_buffers.yaHeight);
        Close();
        return false;
    }
    // Registration must follow MakePlanes, which supplies the addresses and pitches. The decode
    // started next writes into the registered planes, and the first Advance waits for it.
    VideoKitRegisterFrameBuffers(m_stream, &m_buffers);
    VideoKitDoFrameAsync(m_stream, 0, m_secondThread);
    GrTexture** outs[PLANES] = {y, cr, cb, a};
    for (uint32_t p = 0; p < PLANES; ++p) {
        // The caller's own reference keeps its textures alive after Close. Without alpha the
        // display entry is null, and so is the caller's pointer.
        if (m_display[p])
            m_display[p]->AddRef();
        *outs[p] = m_display[p];
    }
    return true;
}

// Also handles a stream that is closed or only partly set up, since the stream and each texture
// are tested for null. The kit's stream goes first because its decoding writes into the planes
// released further down.
void CVideo::Close() {
    m_finished = false;
    if (m_stream) {
        VideoKitClose(m_stream);
        m_stream = nullptr;
        if (!--s_openStreams) {
            // Both threads are asked to stop before either is waited for, so they can wind down at
            // the same time.
            VideoKitRequestStopAsyncThread(0);
            if (m_secondThread)
                VideoKitRequestStopAsyncThread(m_secondThread);
            VideoKitWaitStopAsyncThread(0);
            if (m_secondThread)
                VideoKitWaitStopAsyncThread(m_secondThread);
        }
    }
    for (auto& planes : m_decode)
        for (GrTexture*& plane : planes) {
            if (plane)
                GrTextureUnlock(plane, 0, 0);
            ReleasePlane(&plane);
        }
    for (GrTexture*& plane : m_display)
        ReleasePlane(&plane);
    m_buffers = {};
}

// Shows at most one frame per call. It returns false while the kit says to wait, while the decode
// is unfinished, or when the call was spent on a seek; the display textures then keep their last
// picture.
bool CVideo::Advance() {
    ASSERTMSG(m_stream, "m_bink");
    if (VideoKitWait(m_stream))
        return false;
    if (!VideoKitDoFrameAsyncWait(m_stream, 1000))
        return false;
    // Frames the kit wants dropped are stepped over without being copied. Each pass starts the
    // next decode and waits on it, because the steps below continue from a decoded frame.
    while (VideoKitShouldSkip(m_stream)) {
        VideoKitNextFrame(m_stream);
        VideoKitDoFrameAsync(m_stream, 0, m_secondThread);
        VideoKitDoFrameAsyncWait(m_stream, -1);
    }
    // A restart turns into a seek to frame 1 and replaces any seek still pending.
    if (m_state & STATE_RESTART) {
        m_state &= ~STATE_RESTART;
        m_seekFrame = 1;
    }
    bool newFrame = false;
    // Must be read before the stream moves on, since the end test below concerns the frame being
    // shown in this call.
    const uint32_t shown = VideoKitGetFrameNum(m_stream);
    // A jump shows nothing by itself: the target's decode is started below and a later call copies
    // it. Zero means that no seek is pending.
    if (m_seekFrame) {
        VideoKitGoto(m_stream, m_seekFrame, 0);
        m_seekFrame = 0;
    } else {
        VideoKitNextFrame(m_stream);
        newFrame = true;
    }
    VideoKitDoFrameAsync(m_stream, 0, m_secondThread);
    if (newFrame) {
        GrTexture* const* decoded = m_decode[m_buffers.lastDecoded];
        for (uint32_t p = 0; p < PLANES; ++p)
            if (m_display[p] && decoded[p])
                GrTex2dCopy(m_display[p], decoded[p]);
        VideoKitSummary summary;
        VideoKitGetSummary(m_stream, &summary);
        // The stream has finished once its last frame is shown (or its
        // decoding failed).
        if (shown == summary.frameCount || VideoKitIsFailed(m_stream)) {
            // Stays set until Close, even for a looping stream that plays on.
            m_finished = true;
            // A looping stream continues past its last frame, but a failed one is paused whether
            // it loops or not.
            if (!(m_state & STATE_LOOP) || VideoKitIsFailed(m_stream))
                Pause(true);
        }
    }
    return newFrame;
}

// Gives the size of the Y and A textures, while GetSize gives the size in the kit's summary; the
// two come from different records and need not agree.
void CVideo::GetBufferSize(uint32_t* width, uint32_t* height) const {
    ASSERTMSG(m_stream, "m_bink");
    *width = m_buffers.yaWidth;
    *height = m_buffers.yaHeight;
}

void CVideo::GetSize(uint32_t* width, uint32_t* height) const {
    ASSERTMSG(m_stream, "m_bink");
    VideoKitSummary summary;
    VideoKitGetSummary(m_stream, &summary);
    *width = summary.width;
    *height = summary.height;
}

// Passes on only real changes, so pausing a stream that Advance has already paused at its end does
// not reach the kit again.
void CVideo::Pause(bool paused) {
    ASSERTMSG(m_stream, "m_bink");
    if (paused == ((m_state & STATE_PAUSED) != 0))
        return;
    VideoKitPause(m_stream, paused);
    if (paused)
        m_state |= STATE_PAUSED;
    else
        m_state &= ~STATE_PAUSED;
}

void CVideo::Seek(float seconds) {
    ASSERTMSG(m_stream, "m_bink");
    VideoKitSummary summary;
    VideoKitGetSummary(m_stream, &summary);
    // With a rate of 30000 over 1001, 10 seconds give 299.7, which becomes frame 299. A divisor of
    // 0 is treated as 1.
    const double frame = static_cast<double>(summary.frameRate) * seconds / std::max<uint32_t>(summary.frameRateDiv, 1);
    // Zero, negative, infinite and NaN times all give frame 1, because 0 would mean no seek. Large
    // values are capped before the cast, which would otherwise be undefined.
    m_seekFrame = std::isfinite(frame) && frame > 1 ? static_cast<uint32_t>(std::min<double>(frame, 0xFFFFFFFFu)) : 1u;
}

void CVideo::SetVolume(float volume) {
    ASSERTMSG(m_stream, "m_bink");
    // NaN and infinities become silence, and the clamp keeps the level within 0 to 32768; 0.5
    // gives 16384.
    const float clamped = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    const auto level = static_cast<int32_t>(clamped * 32768.0f);
    VideoKitSetVolume(m_stream, 0, level);
    VideoKitSetVolume(m_stream, m_soundTrack + 1, level);
}

// Only sets a flag, so nothing changes until an Advance gets past its waits.
void CVideo::Restart() {
    ASSERTMSG(m_stream, "m_bink");
    m_state |= STATE_RESTART;
}

uint32_t CVideo::GetOpenFlag10() const {
    ASSERTMSG(m_stream, "m_bink");
    return VideoKitGetOpenFlags(m_stream) & 0x10;
}
