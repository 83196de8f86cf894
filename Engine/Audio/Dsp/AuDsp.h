#pragma once
// AuDsp: one effect unit of the device with smoothed parameters. A unit is
// made by AuDspCreate (type, the creator's id), which hands the creator one
// reference; Init creates the device unit, one ramp per device parameter
// starting at the parameter's default, and Update moves the ramps once per
// audio frame. Device effects (types 0 to 15) come from a fixed pool and the
// device processes them itself: Update writes every parameter to the device
// unit. The engine's own units (VOICE, ENV_ECHO, NOISE: 128 to 130) are
// their own classes; the device's render thread runs them through Read, and
// they see the ramps through one atomic word per parameter.
//
// Audio thread, except Read and what it calls (the render thread), and
// AddRef/Release (any thread).

#include <atomic>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/RefCount.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuUtil.h"

constexpr unsigned AU_DSP_CUSTOM_PARAMS = 4;
// The type of a unit not yet set, and the answer for an unknown name.
constexpr int AU_DSP_TYPE_NONE = 131;
// Device-effect units in the fixed pool.
constexpr unsigned AU_DSP_POOL_UNITS = 64;

class AuDsp : public IAuDspObject {
public:
    virtual ~AuDsp();
    AuDsp(const AuDsp&) = delete;
    AuDsp& operator=(const AuDsp&) = delete;

    void AddRef() { m_refCount.AddRef(); }
    // At 0 a pooled unit returns to the pool, another is deleted.
    void Release();
    unsigned GetRefCount() const { return m_refCount.Count(); }

    // Creates the device unit (this object as its user data) and the ramps.
    void Init(int type, int id);
    int GetType() const { return m_type; }
    int GetId() const { return m_id; }
    bool IsCreated() const { return m_created; }
    AuDspUnit* GetUnit() const { return m_dsp; }
    unsigned GetParamCount() const;
    // Ramps parameter id to value over fade seconds; ids past the count are
    // ignored.
    void SetParam(int id, float value, float fade);
    // At once (the unit's own defaults, tests).
    void SetParam(int id, float value);
    // The ramp's current value for a device effect; for the engine's own
    // units the word the render thread reads (VOICE writes its level there).
    // 0 past the count.
    float GetParam(int id) const;
    // Once per audio frame.
    void Update();
    void AddToGroup(AuChannelGroup* group);
    void AddToChannel(AuChannel* channel);
    // Releases the device unit and the ramps and drops the creator's
    // reference.
    void Destroy();

    // The device's read of one block (render thread): on the first read and
    // whenever the input channel count changes the unit is prepared again;
    // a block whose input and output channel counts differ writes nothing.
    void Read(const float* in, float* out, unsigned length, int inChannels, int outChannels);
    uint64_t GetBlockCounter() const { return m_blockCounter; }
    uint32_t GetLastIncrement() const { return m_lastIncrement; }

    // The stream format, once known (before any block is processed).
    void SetFormat(unsigned sampleRate, unsigned channels);
    // Back to the defaults.
    virtual void Reset() {}
    void SetDestroyOnRelease(bool destroy) { m_destroyOnRelease = destroy; }

    // IAuDspObject: the device's calls.
    void OnCreate(AuDspUnit* unit) override;
    void OnRelease(AuDspUnit* unit) override;
    void Process(const float* in, float* out, unsigned length, int inChannels, int outChannels) final {
        Read(in, out, length, inChannels, outChannels);
    }

protected:
    AuDsp() = default;
    explicit AuDsp(int type) : m_type(type) {}
    // After the format is known (allocations belong here, on the audio
    // thread; again later it must not allocate).
    virtual void AfterInit() {}
    // Before the first block and after a change of input channels.
    virtual void Prepare() {}
    // length frames of channels interleaved floats; the base copies them.
    virtual void ProcessBlock(const float* in, float* out, unsigned length, unsigned channels);
    // The render side's parameter words.
    float ReadParam(unsigned index) const { return m_params[index].load(std::memory_order_relaxed); }
    void StoreParam(unsigned index, float value) { m_params[index].store(value, std::memory_order_relaxed); }

    unsigned m_rate = 48000;
    unsigned m_channels = 2;
    bool m_formatSet = false;

private:
    friend struct AuDspPoolAccess;
    bool IsOwn() const { return m_type >= AU_DSP_CUSTOM && m_type < AU_DSP_TYPE_NONE; }

    CRefCount m_refCount{1};
    std::atomic<float> m_params[AU_DSP_CUSTOM_PARAMS] = {};
    int m_id = 0;
    int m_type = AU_DSP_TYPE_NONE;
    AuDspUnit* m_dsp = nullptr;
    TArray<AuFade> m_fades{10};
    bool m_created = false;
    bool m_pooled = false;
    bool m_destroyOnRelease = false;
    bool m_deviceReference = false;
    // Render side.
    bool m_firstRead = false;
    int m_inChannels = 0;
    uint64_t m_blockCounter = 0;
    uint32_t m_lastIncrement = 0;
};

// A unit of the type with one reference for the caller, initialised; null
// when the pool of device effects is exhausted or the type is unknown.
AuDsp* AuDspCreate(int type, int id);
// Units of the pool in use (reports, tests).
unsigned AuDspPoolInUse();
