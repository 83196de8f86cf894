#include "Engine/Video/Video.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

uint32_t s_noDecoderLogged = 0;

}  // namespace

CVideo* VideoCreate() { return MemNew<CVideo>(MemCategoryGetVideo()); }

void CVideo::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (!--m_refCount)
        Destroy(true);
}

void CVideo::Destroy(bool free) {
    Close();
    if (free)
        MemDelete(this);
}

bool CVideo::Open(const char16_t* fileName, uint32_t soundTrack, GrTexture** y, GrTexture** cr, GrTexture** cb,
                  GrTexture** a, uint32_t flags) {
    ASSERTMSG(!m_open, "!m_bink");
    (void)fileName, (void)soundTrack;
    m_flags = flags;
    *y = *cr = *cb = *a = nullptr;
    // The decoder library is not part of this build; a library shipped in
    // the archive is never loaded, since nothing could vouch for its code.
    if (!AtomicExchange(&s_noDecoderLogged, 1u))
        LogPrintfA(LOG_ERROR, "video: no video decoder in this build; videos are not shown");
    return false;
}

void CVideo::Close() {
    m_finished = false;
    m_open = false;
}

bool CVideo::Advance() {
    ASSERTMSG(m_open, "m_bink");
    return false;
}

void CVideo::GetBufferSize(uint32_t* width, uint32_t* height) const {
    ASSERTMSG(m_open, "m_bink");
    *width = *height = 0;
}

void CVideo::GetSize(uint32_t* width, uint32_t* height) const {
    ASSERTMSG(m_open, "m_bink");
    *width = *height = 0;
}

void CVideo::Pause(bool paused) {
    ASSERTMSG(m_open, "m_bink");
    (void)paused;
}

void CVideo::Seek(float seconds) {
    ASSERTMSG(m_open, "m_bink");
    (void)seconds;
}

void CVideo::SetVolume(float volume) {
    ASSERTMSG(m_open, "m_bink");
    (void)volume;
}

void CVideo::Restart() {
    ASSERTMSG(m_open, "m_bink");
}
