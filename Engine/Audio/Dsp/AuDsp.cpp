/*
 * Carries effect units from creation to release. AuDspCreate takes a device effect from a fixed
 * pool or builds one of the engine's own units, and Init asks the device for a matching unit and
 * sets up the ramps. SetParam aims the ramps and Update moves them, passing values to the device
 * or into the atomic words that own units read while rendering. Destroy gives up the device unit
 * and one reference; an own unit lives on until OnRelease drops the device's reference too.
 */
#include "Engine/Audio/Dsp/AuDsp.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/Dsp/AuDspCatalog.h"
#include "Engine/Audio/Dsp/AuDspCustom.h"

namespace {

// A device effect: the device processes it, so the object only carries the
// ramps and the base block copy.
class AuDspBuiltin final : public AuDsp {
public:
    AuDspBuiltin() = default;
};

}  // namespace

struct AuDspPoolAccess {
    static bool& Pooled(AuDsp* dsp) { return dsp->m_pooled; }
    // Makes a used unit look new. The type must go back to none because Init asserts that a unit
    // is untyped or already of the requested type. m_pooled is left alone: it says where the
    // object lives, and Release relies on it.
    static void Clear(AuDsp* dsp) {
        dsp->m_refCount.Reset(1);
        dsp->m_id = 0;
        dsp->m_type = AU_DSP_TYPE_NONE;
        dsp->m_dsp = nullptr;
        dsp->m_fades.Clear();
        dsp->m_created = false;
        dsp->m_destroyOnRelease = false;
        dsp->m_deviceReference = false;
        dsp->m_firstRead = false;
        dsp->m_inChannels = 0;
        dsp->m_blockCounter = 0;
        dsp->m_lastIncrement = 0;
        dsp->m_formatSet = false;
    }
};

namespace {

struct DspPool {
    CCriticalSection lock;
    AuDspBuiltin units[AU_DSP_POOL_UNITS];
    AuDspBuiltin* free[AU_DSP_POOL_UNITS];
    unsigned freeCount = 0;

    DspPool() {
        for (unsigned i = 0; i < AU_DSP_POOL_UNITS; ++i) {
            AuDspPoolAccess::Pooled(&units[i]) = true;
            // Filled backwards so that the stack hands out units from the front: free[63] holds
            // units[0], which DspPoolTake pops first.
            free[i] = &units[AU_DSP_POOL_UNITS - 1 - i];
        }
        freeCount = AU_DSP_POOL_UNITS;
    }
};

// The pool lives to the end of the process, past every static that may
// still return a unit while it is destroyed.
DspPool& DspPoolGet() {
    static DspPool* const s_pool = MemNew<DspPool>(MemCategoryGetAudio());
    return *s_pool;
}

AuDsp* DspPoolTake() {
    DspPool& pool = DspPoolGet();
    CCriticalSectionScope scope(pool.lock);
    if (!pool.freeCount)
        return nullptr;
    AuDspBuiltin* unit = pool.free[--pool.freeCount];
    AuDspPoolAccess::Clear(unit);
    return unit;
}

void DspPoolGive(AuDsp* dsp) {
    DspPool& pool = DspPoolGet();
    CCriticalSectionScope scope(pool.lock);
    ASSERT(pool.freeCount < AU_DSP_POOL_UNITS);
    // The cast holds because m_pooled is set on the pool's own units alone, and Release comes here
    // just for those.
    pool.free[pool.freeCount++] = static_cast<AuDspBuiltin*>(dsp);
}

// Copies without changing the character width and cuts the name at chars - 1 to leave room for the
// closing zero, so chars must be at least 1.
void DspNarrowTypeName(int type, char16_t* out, unsigned chars) {
    const char16_t* name = AuDspCatalogTypeName(type);
    unsigned i = 0;
    for (; name[i] && i + 1 < chars; ++i)
        out[i] = name[i];
    out[i] = 0;
}

}  // namespace

AuDsp::~AuDsp() = default;

void AuDsp::Release() {
    if (!m_refCount.Release())
        return;
    if (m_pooled) {
        ASSERTMSG(m_type != AU_DSP_TYPE_NONE, "m_type != NUM_DSP_TYPES");
        ASSERTMSG(!m_dsp, "!m_dsp");
        DspPoolGive(this);
        return;
    }
    MemDelete(this);
}

unsigned AuDsp::GetParamCount() const {
    if (m_fades.Count())
        return m_fades.Count();
    // Without ramps, before Init or after Destroy, the catalogue answers by type; an unset type
    // gives 0.
    const int count = AuDspCatalogParamCount(m_type);
    return count > 0 ? static_cast<unsigned>(count) : 0;
}

void AuDsp::Init(int type, int id) {
    ASSERT(m_type == AU_DSP_TYPE_NONE || m_type == type);
    ASSERT((type >= 0 && type < AU_DSP_TYPES) || (type >= AU_DSP_CUSTOM && type < AU_DSP_TYPE_NONE));
    m_id = id;
    m_type = type;
    IAudioDevice* device = AudioDeviceGet();
    // At most 32 characters, the device's limit for a unit's name.
    char16_t name[33];
    DspNarrowTypeName(type, name, 33);
    const int count = AuDspCatalogParamCount(type);
    AuDspUnit* unit = nullptr;
    if (device->CreateDSP(&unit, type, this, name, count) && unit) {
        m_dsp = unit;
        m_created = true;
        if (IsOwn()) {
            // The device calls this object until it lets go of the unit.
            AddRef();
            // OnRelease gives this reference back. Without it, Destroy could drop the last one
            // while the device still calls the object.
            m_deviceReference = true;
        }
    } else {
        AuTraceText("AuDsp: the device made no unit of type %d", type);
        // The object stays usable without a device unit: the ramps are sized from the catalogue,
        // and AddToGroup and AddToChannel do nothing.
        Reset();
    }
    // The device's count wins over the catalogue's when there is a unit. A device effect's
    // parameter that the catalogue lacks starts at 0.
    const int params = m_dsp ? device->GetDspNumParams(m_dsp) : count;
    m_fades.Clear();
    for (int i = 0; i < params; ++i) {
        // Each ramp starts where the parameter stands, so the first update
        // writes back the defaults rather than a placeholder.
        AuFade fade;
        AuDspParamInfo info;
        if (IsOwn())
            fade.SetValue(static_cast<unsigned>(i) < AU_DSP_CUSTOM_PARAMS ? ReadParam(static_cast<unsigned>(i)) : 0.0f);
        else
            fade.SetValue(AuDspCatalogParamInfo(type, i, &info) ? info.defaultValue : 0.0f);
        m_fades.Add(fade);
    }
    // Skipped when OnCreate has already set the format. 48000 and 2 stand if the device leaves
    // them unchanged.
    if (!m_formatSet) {
        int rate = 48000;
        int channels = 2;
        device->GetOutputFormat(&rate, &channels);
        SetFormat(static_cast<unsigned>(rate), static_cast<unsigned>(channels));
    }
}

void AuDsp::SetParam(int id, float value, float fade) {
    ASSERT(id >= 0);
    if (id < 0 || static_cast<unsigned>(id) >= m_fades.Count())
        return;
    m_fades[static_cast<unsigned>(id)].Start(value, fade);
    // The word gets the ramp's present value, not the target; Update carries it the rest of the
    // way.
    if (IsOwn() && static_cast<unsigned>(id) < AU_DSP_CUSTOM_PARAMS)
        StoreParam(static_cast<unsigned>(id), m_fades[static_cast<unsigned>(id)].current);
}

void AuDsp::SetParam(int id, float value) {
    ASSERT(id >= 0);
    if (id >= 0 && static_cast<unsigned>(id) < m_fades.Count())
        m_fades[static_cast<unsigned>(id)].SetValue(value);
    // Needs no ramp, so a unit can store its defaults before Init has made them.
    if (id >= 0 && static_cast<unsigned>(id) < AU_DSP_CUSTOM_PARAMS)
        StoreParam(static_cast<unsigned>(id), value);
}

float AuDsp::GetParam(int id) const {
    ASSERT(id >= 0);
    if (id < 0)
        return 0.0f;
    const unsigned index = static_cast<unsigned>(id);
    if (IsOwn() || !m_fades.Count())
        return index < AU_DSP_CUSTOM_PARAMS && index < GetParamCount() ? ReadParam(index) : 0.0f;
    return index < m_fades.Count() ? m_fades[index].current : 0.0f;
}

void AuDsp::Update() {
    IAudioDevice* device = m_created && !IsOwn() ? AudioDeviceGet() : nullptr;
    for (unsigned i = 0; i < m_fades.Count(); ++i) {
        AuFade& fade = m_fades[i];
        fade.AdvanceFrame();
        // A device effect is sent its values each frame, moving or not. An own unit's word is
        // written just when its ramp changed; otherwise an idle ramp would overwrite the level
        // that AuDspVoice reports through word 0.
        if (device)
            device->SetDspParameter(m_dsp, static_cast<int>(i), fade.current);
        else if (IsOwn() && fade.HasChanged() && i < AU_DSP_CUSTOM_PARAMS)
            StoreParam(i, fade.current);
    }
}

void AuDsp::AddToGroup(AuChannelGroup* group) {
    if (m_dsp)
        AudioDeviceGet()->AddDSP(group, m_dsp);
}

void AuDsp::AddToChannel(AuChannel* channel) {
    if (m_dsp)
        AudioDeviceGet()->AddDSP(channel, m_dsp);
}

void AuDsp::Destroy() {
    m_created = false;
    m_fades.Clear();
    // Read before the device call, since OnRelease may clear the flag during it.
    const bool deviceHolds = m_deviceReference;
    if (m_dsp) {
        AuDspUnit* unit = m_dsp;
        // Cleared before the device is called, so a callback no longer finds the unit. Release
        // also asserts this for pooled units.
        m_dsp = nullptr;
        AudioDeviceGet()->Release(unit);
    }
    // While the device may still run the unit, its state is the render
    // thread's: it goes with the device's reference instead.
    if (!deviceHolds)
        Reset();
    // Comes last because it may delete this object.
    Release();
}

void AuDsp::Read(const float* in, float* out, unsigned length, int inChannels, int outChannels) {
    // The first read has no earlier channel count to compare with, so it records one and prepares
    // without the Reset that a later change brings.
    if (!m_firstRead) {
        m_firstRead = true;
        m_inChannels = inChannels;
        Prepare();
    } else if (inChannels != m_inChannels) {
        Reset();
        AfterInit();
        Prepare();
        m_inChannels = inChannels;
    }
    // Tested after the preparation, so a mismatched block still updates the recorded input count
    // but leaves the counters alone.
    if (inChannels != outChannels || inChannels <= 0)
        return;
    ASSERTMSG(m_firstRead, "m_firstRead");
    // Multiplied in 64 bits before the division: 48000 × 1024 × 2 / 1000 gives 98304, but 48000 ×
    // 8192 × 16 would already overflow 32 bits.
    const uint32_t increment =
        static_cast<uint32_t>(static_cast<uint64_t>(m_rate) * length * static_cast<unsigned>(inChannels) / 1000);
    m_blockCounter += increment;
    m_lastIncrement = increment;
    ProcessBlock(in, out, length, static_cast<unsigned>(inChannels));
}

void AuDsp::ProcessBlock(const float* in, float* out, unsigned length, unsigned channels) {
    // An in-place block needs no copy, and memcpy does not allow overlapping buffers.
    if (in != out)
        std::memcpy(out, in, sizeof(float) * length * channels);
}

void AuDsp::SetFormat(unsigned sampleRate, unsigned channels) {
    // Zeros are replaced because units divide by the rate and size buffers from both values.
    // AfterInit runs just on the first call; later calls change the two numbers alone.
    m_rate = sampleRate ? sampleRate : 48000;
    m_channels = channels ? channels : 2;
    if (!m_formatSet) {
        m_formatSet = true;
        AfterInit();
    }
}

void AuDsp::OnCreate(AuDspUnit*) {
    Reset();
    int rate = 48000;
    int channels = 2;
    AudioDeviceGet()->GetOutputFormat(&rate, &channels);
    SetFormat(static_cast<unsigned>(rate), static_cast<unsigned>(channels));
}

void AuDsp::OnRelease(AuDspUnit*) {
    if (m_deviceReference) {
        // The flag is cleared first, as Release may delete the object.
        m_deviceReference = false;
        Release();
    } else if (m_destroyOnRelease) {
        MemDelete(this);
    }
}

AuDsp* AuDspCreate(int type, int id) {
    AuDsp* dsp = nullptr;
    if (type >= 0 && type < AU_DSP_TYPES)
        dsp = DspPoolTake();
    else if (type >= AU_DSP_CUSTOM && type < AU_DSP_TYPE_NONE)
        dsp = AuDspCustomCreate(type);
    // A type in neither range ends here just like an empty pool, so the caller sees null for both.
    if (!dsp) {
        AuTraceText("AuDsp: no unit of type %d (the pool holds %u)", type, AU_DSP_POOL_UNITS);
        return nullptr;
    }
    dsp->Init(type, id);
    return dsp;
}

unsigned AuDspPoolInUse() {
    DspPool& pool = DspPoolGet();
    CCriticalSectionScope scope(pool.lock);
    return AU_DSP_POOL_UNITS - pool.freeCount;
}
