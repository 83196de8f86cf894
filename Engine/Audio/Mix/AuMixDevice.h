/*
 * Joins two sides in one object: callers steer channels, groups, sources and effect units through
 * the IAudioDevice overrides, while RenderOutput fills a buffer of frames for the IAuRenderSource
 * side. A channel pointer is turned into an entry of a fixed slot table by Lookup, and changes
 * travel to the render side as commands in a ring, sent with Push and PushVoice. A slot passes
 * through a retiring state as well as playing and free, and objects taken out of use are parked as
 * Garbage with an epoch for CollectGarbage.
 */
#pragma once
// The engine's own sound-output device: the mixer behind IAudioDevice.

#include "Core/Basics/StrGuid.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/Mix/AuMixInternal.h"
#include "Engine/Audio/Mix/AuMixRender.h"
#include "Engine/Audio/Mix/AuMixStream.h"
#include "Engine/Audio/Mix/AuOutput.h"

class CAuMixDevice : public IAudioDevice, public IAuRenderSource {
public:
    // Just the member initialisers run here: the pointers to the voice table, output, renderer and
    // command ring are null and m_initialized is false, so a new device is not yet ready to play.
    CAuMixDevice() = default;
    ~CAuMixDevice() override;

    bool CreateCategory(const char16_t* name, AuSoundGroup** out) override;
    bool CreateChannel(const char16_t* name, AuSource* source, AuChannelGroup* group, AuChannel** outChannel,
                       int* outError) override;
    bool CreateDSP(AuDspUnit** out, int type, IAuDspObject* object, const char16_t* name, int numParams) override;
    bool CreatePlaylist(const char16_t* path, AuPlaylist** out) override;
    bool CreateSubMix(const char16_t* name, AuChannelGroup** out) override;
    bool CreateSource(const char16_t* path, uint32_t flags, AuSource** out) override;
    bool CreateSource(const char16_t* name, const void* data, uint32_t length, uint32_t flags, uint8_t format,
                      AuSource** out) override;

    void DiscoverValidDrivers() override;
    void GetCPUUsage(float* dsp, float* stream, float* update) override;
    Guid GetDriver() override;
    int GetDriverCount() override;
    bool GetDriverInfo(int index, AudioDriverInfo* info) override;
    AuDspUnit* GetDspCTU() override;
    bool GetDspEffects(AuDspUnit** out) override;
    bool GetDspHead(AuChannelGroup* group, AuDspUnit** out) override;
    AuDspUnit* GetDspHead() override;
    int GetDspNumParams(AuDspUnit* unit) override;
    bool GetMasterSubMix(AuChannelGroup** out) override;
    int GetSoftwareChannels() override { return m_softwareChannels; }
    uint32_t GetMemoryUsed(AuSource* source) override;
    void GetMemoryUsed(uint32_t* out) override;
    int GetNumPlayingChannels() override;
    void GetOutputFormat(int* sampleRate, int* numChannels) override;
    int GetSpeakerMode() override { return m_speakerMode; }
    void GetSpectrumAverage(float* values, int count) override;
    bool GetWaveData(float* values, int count, int channel) override;
    bool Initialize(const Guid& driverGuid, int quality, bool enableProfiler, int softwareChannels) override;
    bool IsOutputTypeNoSound() override;
    void SetDopplerScale(float scale) override;
    void SetDriver(const Guid& guid) override;
    void SetListenerData(const AuVector& position, const AuVector& velocity, const AuVector& forward,
                         const AuVector& up) override;
    void SetReverb(const AuReverbProperties& reverb) override;
    void ShutDown() override;
    void Update() override;

    void AddDSP(AuChannelGroup* group, AuDspUnit* unit) override;
    void AddDSP(AuChannel* channel, AuDspUnit* unit) override;
    uint32_t GetPosition(AuChannel* channel, bool inSamples) override;
    int GetStatus(AuSource* source) override;
    int GetStatus(AuChannel* channel) override;
    bool IsPaused(AuChannel* channel) override;
    void Play(AuChannel* channel) override;
    bool SetCurrentTime(AuChannel* channel, float seconds) override;
    void SetDelayEnd(AuChannel* channel, float seconds) override;
    void SetDoppler(AuChannel* channel, float level) override;
    void SetLoopCount(AuChannel* channel, int count) override;
    void SetLoopMode(AuChannel* channel, int mode) override;
    void SetLoopPoints(AuChannel* channel, uint32_t a, uint32_t b) override;
    void SetPan(AuChannel* channel, float pan) override;
    void SetPan3D(AuChannel* channel, float level) override;
    void SetPaused(AuChannel* channel, bool paused) override;
    void SetPitch(AuChannel* channel, float pitch) override;
    void SetChannelPosition(AuChannel* channel, const AuVector& position) override;
    void SetPositional(AuChannel* channel, bool positional) override;
    void SetPositionMode(AuChannel* channel, int mode) override;
    void SetPriority(AuChannel* channel, int priority) override;
    void SetChannelReverb(AuChannel* channel, float direct, float room) override;
    // The 8 in the parameter is not enforced by the language, since an array parameter is a plain
    // pointer. The caller must supply eight readable floats.
    void SetSpeakerMix(AuChannel* channel, const float levels[8]) override;
    void SetSpread3D(AuChannel* channel, float spread) override;
    void SetStartOffset(AuChannel* channel, float seconds) override;
    void SetVelocity(AuChannelGroup* group, const AuVector& velocity) override;
    void SetVelocity(AuChannel* channel, const AuVector& velocity) override;
    void SetChannelFrame(AuChannel* channel, const AuChannelFrame& frame) override;
    void SetVolume(AuSoundGroup* group, float volume) override;
    void SetVolume(AuChannelGroup* group, float volume) override;
    void SetVolume(AuChannel* channel, const float levels[8]) override;
    // Pass a float, not a literal 0: the integer 0 converts equally well to the pointer of the
    // overload above and to this float, so such a call is ambiguous. 0.0f picks this one.
    void SetVolume(AuChannel* channel, float volume) override;
    void Stop(AuChannel* channel) override;

    int GetFileCount(AuPlaylist* playlist) override;
    void GetFile(AuPlaylist* playlist, int index, char16_t* out, unsigned outChars) override;
    void Release(AuDspUnit* unit) override;
    void Release(AuSoundGroup* group) override;
    void Release(AuChannelGroup* group) override;
    void Release(AuSource* source) override;
    void Release(AuPlaylist* playlist) override;
    int WaitForSource(AuSource* source) override;
    void SetCategory(AuSource* source, AuSoundGroup* group) override;
    void SetCustomRolloff(AuSource* source) override;
    void AddSubmix(AuChannelGroup* parent, AuChannelGroup* child) override;
    int GetNumChannels(AuChannelGroup* group) override;
    float GetVolume(AuChannelGroup* group) override;
    void SetPosition(AuChannelGroup* group, const AuVector& position) override;
    int GetNumPlaying(AuSoundGroup* group) override;
    void SetMaxAudible(AuSoundGroup* group, int count) override;
    void SetMaxAudibleBehavior(AuSoundGroup* group, int behavior) override;
    void SetMuteFadeSpeed(AuSoundGroup* group, float seconds) override;
    void AddInput(AuDspUnit* target, AuDspUnit* input) override;
    void DisconnectAll(AuDspUnit* unit, bool inputs, bool outputs) override;
    void DisconnectFrom(AuDspUnit* unit, AuDspUnit* other) override;
    int GetNumOutputs(AuDspUnit* unit) override;
    bool GetOutput(AuDspUnit* unit, int index, AuDspUnit** out) override;
    void SetDspParameter(AuDspUnit* unit, int index, float value) override;

    void RenderOutput(float* out, unsigned frames, bool waitStreams) override;

    // What the device chose at Initialize: the resampler and the driver index.
    uint8_t GetInterpolation() const { return m_interpolation; }
    // Gives -1 while no driver has been chosen, so check it before using it as an index.
    int GetDriverIndex() const { return m_driver; }
    bool IsInitialized() const { return m_initialized; }

private:
    enum SlotState : uint8_t { SLOT_FREE, SLOT_PLAYING, SLOT_RETIRING };
    // The control side's record of one voice. m_slots, m_voiceTable->voices and m_faders have the
    // same length, AU_MIX_VOICES, so a slot index is in range for each of them.
    struct Slot {
        SlotState state = SLOT_FREE;
        // Wraps to 0 after 65535, so two uses of a slot exactly 65,536 steps apart carry the same
        // value.
        uint16_t generation = 0;
        uint64_t lastCommand = 0;  // the ring's written count after this slot's last command
        AuSource* source = nullptr;
        AuStream* stream = nullptr;
        AuSoundGroup* soundGroup = nullptr;
        AuChannelGroup* group = nullptr;
        AuVoiceParams params;  // what was sent
        // The channel's own level, with 1 as unity. It is kept apart from params, which hold what
        // was sent, so the level can be combined with others again without losing the caller's
        // value.
        float channelVolume = 1.0f;
        bool paused = true;
        // Separate from paused and channelVolume, so lifting a group mute does not disturb what
        // the caller set on the channel.
        bool groupMuted = false;
        int priority = 128;
        uint64_t order = 0;
        uint64_t seekBase = 0;
        AuDspUnit* head = nullptr;
        // The whole millibels behind params.reverbDirect and reverbRoom, so
        // an unchanged level is not converted again.
        int reverbMillibels[2] = {INT32_MIN, INT32_MIN};
    };
    // Something waiting to be freed. Unlike Slot, the members have no default values: fill an
    // entry with braces, which nulls the pointers left out, because a plain declaration leaves
    // them indeterminate.
    struct Garbage {
        uint64_t epoch;
        AuSource* source;
        AuStream* stream;
        AuDspUnit* unit;
        AuChannelGroup* group;
        // An array of unit pointers, held apart from unit so that an input array can be given up
        // while its unit stays in use.
        AuDspUnit** inputBlock;
    };

    // The index is an optional second result. The default null means the caller wants the slot
    // alone.
    Slot* Lookup(AuChannel* channel, unsigned* slotIndex = nullptr);
    void Push(const AuMixCommand& command);
    // The defaults suit a field that fits in b. Fields made of floats pass f together with the
    // number of values in count.
    void PushVoice(unsigned slot, uint32_t field, uint32_t b, const float* f = nullptr, unsigned count = 0);
    void ReapEnded();
    void Retire(unsigned slot);
    void CollectGarbage(bool all);
    unsigned TakeFreeSlot();
    bool Steal(int newPriority, AuSoundGroup* within);
    void ApplyEffectiveVolume(unsigned slot);
    void Connect(AuDspUnit* from, AuDspUnit* to);
    // Sends the render side twice the room for a unit's inputs.
    void GrowInputRoom(AuDspUnit* unit);
    void Disconnect(AuDspUnit* from, AuDspUnit* to);
    AuDspUnit* NewUnit(uint8_t kind, int type, const char* name);
    void FreeUnit(AuDspUnit* unit);
    void FreeSource(AuSource* source);
    bool SetupGraph();
    void Teardown();
    void UpdateGroupMutes();

    struct AuVoiceTable {
        AuVoice voices[AU_MIX_VOICES];
        // Atomic, so that one thread can raise the count while another reads it without a lock.
        std::atomic<uint32_t> ended{0};
    };
    // Slot states change only through this, which keeps the counts below.
    void SetSlotState(Slot& slot, SlotState state);
    void ClearSlots();

    bool m_initialized = false;
    AuVoiceTable* m_voiceTable = nullptr;
    IAuOutput* m_output = nullptr;
    CAuMixRenderer* m_renderer = nullptr;
    CAuMixStreamer m_streamer;
    AuCommandRing* m_commands = nullptr;
    AuVoice* m_voices = nullptr;
    Slot m_slots[AU_MIX_VOICES];
    AuDspUnit* m_faders[AU_MIX_VOICES] = {};
    // Being 64 bits wide, this will not wrap in practice, so order values taken from it can be
    // compared directly.
    uint64_t m_order = 0;
    // Slots playing and retiring, the voice table's ended count when the
    // slots were last looked through, and no free slot below m_freeFrom:
    // channel set-up does not walk every slot each time.
    unsigned m_playingSlots = 0;
    unsigned m_retiringSlots = 0;
    // While this equals the table's ended count, no voice has ended since the last look and the
    // walk over the slots can be skipped. Compare for equality, not for size, so that the 32-bit
    // wrap does no harm.
    uint32_t m_endedSeen = 0;
    // A lower bound, not necessarily a free slot. With slots 0 to 2 playing, it may be 3 and a
    // search can start there; if slot 1 then becomes free, it must drop to 1 or less, or the
    // search would miss that slot.
    unsigned m_freeFrom = 0;
    AuDspUnit* m_head = nullptr;
    AuDspUnit* m_target = nullptr;
    AuDspUnit* m_reverb = nullptr;
    AuChannelGroup* m_master = nullptr;
    TArray<Garbage> m_garbage;
    TArray<AuSource*> m_sources;
    TArray<AuChannelGroup*> m_groups;
    // Effect units made by CreateDSP and not yet released: a teardown frees them.
    TArray<AuDspUnit*> m_effects;
    TArray<AuOutputDevice> m_drivers;
    TArray<uint32_t> m_driverValidity;
    int m_validDriverCount = 0;
    int m_driver = -1;
    // Room for 255 char16_t units and the terminator.
    char16_t m_driverName[256] = {};
    // Kept apart from AU_MIX_VOICES, which sizes the slot and voice arrays. Changing this number
    // does not resize them.
    int m_softwareChannels = 100;
    int m_speakerMode = SPEAKER_MODE_STEREO;
    uint8_t m_interpolation = AU_INTERP_CUBIC;
    float m_updatePercent = 0.0f;
};
