/*
 * Wraps a device source in a cached object and looks after what the source depends on. Init binds
 * the device source after Create, and HoldData may then attach the sound data it reads. Status
 * queries do more than report: GetStatus and IsReleasable both end a temporary data hold once
 * loading is over. The stream count is shared by all sources and has no lock.
 */
#include "Engine/Audio/AuSoundSource.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuThreads.h"

namespace Audio {

namespace {

constexpr uint32_t SOURCE_ROLLOFF = 0x1;
constexpr uint32_t SOURCE_COUNTED = 0x2;
constexpr uint32_t SOURCE_HOLD_UNTIL_LOADED = 0x4;
unsigned s_countedStreams = 0;

}  // namespace

CSoundSource* CSoundSource::Create() {
    AU_ASSERT_AUDIO_THREAD();
    return MemNew<CSoundSource>(MemCategoryGetAudio());
}

CSoundSource::~CSoundSource() {
    if (m_source) {
        SetCounted(false);
        IAudioDevice* device = AudioDeviceGet();
        // The device may still be reading the held bytes, so it is waited for and released before
        // m_data is dropped.
        device->WaitForSource(m_source);
        device->Release(m_source);
    }
    if (m_data)
        m_data->Release();
}

void CSoundSource::HoldData(CCachedAudioObject* data, bool untilLoaded) {
    // The new reference is taken before the old one is dropped, so passing the object already held
    // cannot destroy it.
    if (data)
        data->AddRef();
    if (m_data)
        m_data->Release();
    m_data = data;
    m_flags = untilLoaded && data ? m_flags | SOURCE_HOLD_UNTIL_LOADED : m_flags & ~SOURCE_HOLD_UNTIL_LOADED;
}

// Any status other than loading ends the hold, a failed load included.
void CSoundSource::EndLoadHold(int status) {
    if (!(m_flags & SOURCE_HOLD_UNTIL_LOADED) || status == SOURCE_STATUS_LOADING)
        return;
    m_flags &= ~SOURCE_HOLD_UNTIL_LOADED;
    if (m_data) {
        m_data->Release();
        m_data = nullptr;
    }
}

void CSoundSource::Destroy() {
    AU_ASSERT_AUDIO_THREAD();
    MemDelete(this);
}

void CSoundSource::Init(const char16_t* name, Token64 pool, Token64 owner, uint32_t discriminator, uint32_t flags,
                        AuSource* source) {
    if (AudioCachePoolExists(pool))
        SetPool(pool);
    // This replaces all flags, so Init must come before HoldData and SetCounted; a later Init
    // would forget their bits.
    m_flags = flags & SOURCE_ROLLOFF;
    SetKey(AU_CACHE_KIND_SOURCE, name, owner, discriminator);
    m_source = source;
    if (source)
        SetCounted(true);
}

int CSoundSource::GetStatus() {
    if (!m_source)
        return SOURCE_STATUS_NONE;
    IAudioDevice* device = AudioDeviceGet();
    const int status = device->GetStatus(m_source);
    EndLoadHold(status);
    // A figure of 0 counts as not yet known, so the device is asked again on the next ready
    // status.
    if (status == SOURCE_STATUS_READY && !m_memory)
        m_memory = device->GetMemoryUsed(m_source);
    return status;
}

// The flag makes repeated calls harmless: counting the same source twice adds one.
void CSoundSource::SetCounted(bool counted) {
    if (counted && !(m_flags & SOURCE_COUNTED)) {
        ++s_countedStreams;
        m_flags |= SOURCE_COUNTED;
    } else if (!counted && (m_flags & SOURCE_COUNTED)) {
        s_countedStreams = s_countedStreams ? s_countedStreams - 1 : 0;
        m_flags &= ~SOURCE_COUNTED;
    }
}

void CSoundSource::ApplyCustomRolloff() {
    if (!m_source || (m_flags & SOURCE_ROLLOFF))
        return;
    AudioDeviceGet()->SetCustomRolloff(m_source);
    m_flags |= SOURCE_ROLLOFF;
}

bool CSoundSource::IsReleasable() {
    if (!m_source)
        return true;
    const int status = AudioDeviceGet()->GetStatus(m_source);
    EndLoadHold(status);
    return status != SOURCE_STATUS_LOADING;
}

void CSoundSource::GetName(char16_t* out, unsigned chars) const {
    StrPrintf(out, chars, u"Sound Source, %s", Key().name);
}

unsigned CSoundSource::GetCountedStreams() { return s_countedStreams; }

}  // namespace Audio
