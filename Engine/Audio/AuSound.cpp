/*
 * Drives one sound of the audio engine from its request to its end, on the audio thread. Update is
 * the per-frame entry: it walks a state machine from loading the data, through making a device
 * source and a channel, to playing, where each frame's volumes, filters, pitch and position are
 * computed and the changed ones are sent. Suspend is both the parking place for looping sounds
 * that cannot be heard and the exit for failures; it gives up channel, source and data but keeps
 * the play timer running, so a sound can later load again or reach its planned end. Voice lines
 * may also wait for an answer from the game, matched by serial in a shared table.
 */
#include "Engine/Audio/AuSound.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuBank.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuMessage.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuObjectPool.h"
#include "Engine/Audio/AuSoundData.h"
#include "Engine/Audio/AuSoundSource.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/Dsp/AuDspCustom.h"

namespace Audio {

namespace {

// The least budget CreateSource asks the cache for (128 KiB) before it looks at the sound's real
// size. A refusal there suspends the sound without a device call.
constexpr float MIN_SAMPLE_BYTES = 131072.0f;
constexpr float SUSPEND_AFTER = 5.0f;     // seconds of play before a sound may be suspended
constexpr float RESUME_AFTER = 2.0f;      // seconds of suspension before it may come back
constexpr float DEFAULT_FADE_IN = 0.5f;   // a resumed sound fades in over this
constexpr float VOICE_END_DELAY = 0.25f;  // silence after a voice line
constexpr float STATUS_GRACE = 0.25f;     // play time before the channel status counts
// Linear gain, equal to -60 dB. A suspended sound needs at least this much volume to come back,
// and a sound without an emitter may be suspended at or below it.
constexpr float AUDIBLE = 0.001f;
// Factor on the maximum distance for suspending, while resuming uses the plain maximum. With a
// maximum of 50 a loop is suspended from 55 on and comes back at 50 or nearer, so one that hovers
// around the limit does not reload again and again.
constexpr float OUT_OF_RANGE = 1.1f;
constexpr float INAUDIBLE_REDUCTION = 0.99f;

// Atomic so that GetLiveCount, which asserts no thread, can read it. Relaxed order is enough
// because the number guards no other data.
std::atomic<unsigned> s_liveSounds{0};
// Sounds come and go every frame: their storage is pooled, slab by slab.
constinit TAuObjectPool<CSound, 64> s_soundPool;

// Both pointers own a reference, taken in UpdateStates when the request is sent and dropped in
// AuSoundAnswerRequest. An entry without these references could outlive the sound it names.
struct PendingRequest {
    CSound* sound;
    CSoundData* data;
};

// Built on first use. The table has no lock: entries are added under Update and removed in
// AuSoundAnswerRequest, and both assert the audio thread.
TDictionary<uint32_t, PendingRequest>& Requests() {
    static TDictionary<uint32_t, PendingRequest> s_requests{8};
    return s_requests;
}
// Requests travel by number instead of by pointer, so an answer whose entry is gone finds nothing
// in the table and is ignored.
uint32_t s_nextSerial = 1;

// The first test is written as a negation so that a NaN falls to the low bound; with value <= low
// it would pass through to the second test and come out as high.
float SoundClamp(float value, float low, float high) {
    if (!(value > low))
        return low;
    return value < high ? value : high;
}

float Length3(const AuVec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Smallest changes worth a device call.
constexpr float LEVEL_STEP = 0.001f;
// One millibel is a hundredth of a decibel.
constexpr float MILLIBEL_STEP = 1.0f;
// Measured on the 0 to 1 input of AuUnitToCutoff, before the conversion to a cutoff.
constexpr float CUTOFF_UNIT_STEP = 0.0001f;
constexpr float POSITION_STEP = 0.01f;

// Compares with the value last sent, not with last frame's, so slow drift still gets through. With
// 0.5 sent and a step of 0.001, 0.5006 is held back and 0.5012 is sent and becomes the new
// reference. A true result has already stored the value, so the caller must pass it on to the
// device or the two will disagree.
bool Changed(float* sent, float value, float step) {
    if (std::fabs(*sent - value) <= step)  // false for a NaN sent value
        return false;
    *sent = value;
    return true;
}

}  // namespace

CSound* CSound::Create() {
    AU_ASSERT_AUDIO_THREAD();
    return s_soundPool.New();
}

unsigned CSound::GetLiveCount() { return s_liveSounds.load(std::memory_order_relaxed); }

// The memory tally counts the object's own size, and the destructor takes off the same amount; the
// two must stay a pair.
CSound::CSound() {
    s_liveSounds.fetch_add(1, std::memory_order_relaxed);
    AuSoundMemoryAdd(static_cast<float>(sizeof(CSound)));
}

CSound::~CSound() {
    s_liveSounds.fetch_sub(1, std::memory_order_relaxed);
    AuSoundMemoryAdd(-static_cast<float>(sizeof(CSound)));
}

// Every release but the last stops at the count, and the thread assert applies to the last one
// alone. The category is told first, while the object is still whole. The channel goes before the
// source and data because it plays from them.
void CSound::Release() {
    if (!m_refCount.Release())
        return;
    AU_ASSERT_AUDIO_THREAD();
    if (m_params.category)
        m_params.category->RemoveSound(this);
    ReleaseChannel();
    ReleaseResources();
    s_soundPool.Delete(this);
}

// Picks the curve for one parameter. The metasound's curves win when it has them and its flags
// claim either the whole set or this parameter's bit; otherwise the category's curves serve. A
// metasound that claims only the reverb bit therefore takes its reverb curve from itself and its
// low-pass curve from the category.
const DynamicParamData* CSound::Attenuation(uint32_t bit, const DynamicParamData AttenuationData::*member) const {
    const MetaSoundData* meta = m_params.metaSound;
    if (meta && meta->attenuation && (meta->flags & (AU_METASOUND_OWN_ATTENUATION | bit)))
        return &(meta->attenuation->*member);
    const CategoryData* category = m_params.category ? m_params.category->GetData() : nullptr;
    if (category && category->attenuation)
        return &(category->attenuation->*member);
    return nullptr;  // neither has curves: the parameter keeps its default
}

// Sets up everything that stays fixed for the sound's life, then starts the first load. Parent,
// metasound and category are required. Levels that do not move are read once here, and later
// frames touch only the moving ones.
void CSound::Initialize(const AuSoundParams& params, IAuSoundParent* parent, bool held) {
    AU_ASSERT_AUDIO_THREAD();
    ASSERTMSG(parent, "parent");
    ASSERTMSG(params.metaSound && params.category, "params");
    m_params = params;
    m_parent = parent;
    // The metasound is constant data: whether the sound loops with a play
    // length is asked every frame and answered from this copy.
    const MetaSoundData* meta = params.metaSound;
    m_loopsWithPlayLength = meta->loopMode != 0 && (meta->flags & AU_METASOUND_LOOP_FOREVER) &&
                            (meta->playLength.max > 0.0f || meta->playLength.min > 0.0f);
    m_emitter = parent->GetEmitter();
    // Bank voices and DSP streams have no file path, so the name is only a label for traces and
    // the device. It does not serve as a cache key for voices: their data is found by bank file
    // and voice id, and their sources stay out of the cache.
    if (params.voice || meta->playbackMode == AU_PLAYBACK_MODE_DSP_STREAM) {
        StrPrintf(m_name, 260, u"<Voice id: %d>", params.voiceId);
    } else {
        if (!params.file || !params.file->fileName || !params.file->fileName[0])
            return;
        AuResolveFilePath(params.file->fileName, m_name, 260, nullptr);
    }
    AuTraceText("CSound: Initializing sound %s (count=%d) (suspended=%s)", m_name, GetLiveCount(),
                held ? "true" : "false");
    const CategoryData* category = params.category->GetData();
    const float scale = parent->GetDistanceScale();
    if (category->attenuation) {
        const MetaSoundAttenuation own{meta->attenuation, meta->flags};
        m_maxDistance = AuAttenuationMaxDistance(&own, category->attenuation, scale);
    } else {
        m_maxDistance = meta->attenuation ? AuCategoryMaxDistance(meta->attenuation) : AU_MAX_AUDIBLE_DISTANCE;
    }
    // Keeps the limit above zero. With a limit of 0 the suspend test, distance >= 1.1 * limit,
    // would hold even at distance 0; with 0.001 the threshold is 0.0011 and a sound at the
    // listener passes.
    if (m_maxDistance < 0.001f)
        m_maxDistance = 0.001f;
    // Mode 2 places the sound around the listener. Without an emitter the source is not made
    // positional, GetDistance returns the length of the random offset, and UpdateChannel follows
    // the listener's position.
    if (meta->positionMode == 2)
        m_emitter = nullptr;
    if (m_emitter)
        m_emitter->AddSound();
    // The last argument is the neutral value for that level as ComputeLevels and UpdateChannel use
    // it: 1 for factors such as volume and reverb, 0 for the filters and the pans. A parameter
    // without a curve then changes nothing.
    m_param[LEVEL_VOLUME].Init(this, &meta->volume, 0.0f, 1.0f, 1.0f);
    m_param[LEVEL_PITCH].Init(this, &meta->pitch, 0.25f, 4.0f, 1.0f);
    m_param[LEVEL_PAN].Init(this, &meta->pan, -1.0f, 1.0f, 0.0f);
    m_param[LEVEL_LOW_PASS].Init(this, Attenuation(AU_METASOUND_OWN_LOW_PASS, &AttenuationData::lowPass), 0.0f, 1.0f,
                                 0.0f);
    m_param[LEVEL_HIGH_PASS].Init(this, Attenuation(AU_METASOUND_OWN_HIGH_PASS, &AttenuationData::highPass), 0.0f,
                                  1.0f, 0.0f);
    m_param[LEVEL_PAN_3D].Init(this, Attenuation(AU_METASOUND_OWN_PAN_3D, &AttenuationData::pan3D), 0.0f, 1.0f, 1.0f);
    m_param[LEVEL_REVERB].Init(this, Attenuation(AU_METASOUND_OWN_REVERB, &AttenuationData::reverb), 0.0f, 1.0f, 1.0f);
    m_param[LEVEL_SPREAD_3D].Init(this, Attenuation(AU_METASOUND_OWN_SPREAD_3D, &AttenuationData::spread3D), 0.0f,
                                  1.0f, 0.0f);
    m_param[LEVEL_VOLUME_A].Init(this, Attenuation(AU_METASOUND_OWN_VOLUME_A, &AttenuationData::volumeA), 0.0f, 1.0f,
                                 1.0f);
    m_param[LEVEL_VOLUME_B].Init(this, Attenuation(AU_METASOUND_OWN_VOLUME_B, &AttenuationData::volumeB), 0.0f, 1.0f,
                                 1.0f);
    // Remembered for sounds with flag bit 3, for which ComputeLevels replaces a distance-driven
    // volume A by 1.
    m_volumeAByDistance = m_param[LEVEL_VOLUME_A].IsDistanceEnvelope();
    m_movingCount = 0;
    // Builds the short list that AdvanceFrame walks. Each entry packs the level's index together
    // with a bit telling that it follows the distance, so the indices must stay below that bit.
    for (uint8_t level = 0; level < LEVEL_COUNT; ++level) {
        m_level[level] = m_param[level].GetValue();
        if (m_param[level].IsDynamic())
            m_moving[m_movingCount++] = level | (m_param[level].IsDistanceEnvelope() ? MOVING_BY_DISTANCE : 0);
    }
    m_pooled = parent->GetPoolSettings().poolOn;
    // Drawn once, so the sound keeps the same offset for its whole life, including after a
    // suspension.
    m_positionOffset = AuRandomOffset2D(meta->positionOffsetAngle, meta->positionRange);
    params.category->AddSound(this);
    if (held)
        m_flags |= SOUND_FLAG_HELD;
    // Flag bit 0 starts the sound suspended: nothing is loaded and the pool is not asked.
    // UpdateStates brings it in once the resume rules allow it.
    if (params.flags & 1) {
        Suspend();
        return;
    }
    if (!held && !SoundPoolMayStart(PoolSound()))
        return;
    // Moves bits 3 and 4 of the sound's flags to bits 0 and 1 of the loader flags: 8 gives 1, 16
    // gives 2, 24 gives 3. Unsuspend builds the same value.
    LoadData(((params.flags >> 3) & 1) | (((params.flags >> 4) & 1) << 1));
}

// The parent's pool settings plus this sound's own age and whether it is on its way out. A
// suspended sound reports itself as stopping, since it has no channel.
AuPoolSound CSound::PoolSound() const {
    AuPoolSound pool = m_parent ? m_parent->GetPoolSettings() : AuPoolSound{};
    pool.stopping = m_state == SOUND_STATE_SUSPENDED || (m_flags & SOUND_FLAG_STOPPING);
    pool.age = GetPlayTime();
    return pool;
}

namespace {

// A DSP stream's own samples are silence (its sound comes from the units on
// its channel). The device's stream thread reads it until the stream is
// collected, after the sound may be gone: one stateless producer serves all.
class CSilence final : public IAuPcmProducer {
public:
    void Fill(int, void* buffer, unsigned bytes) override { memset(buffer, 0, bytes); }
};
CSilence s_silence;

}  // namespace

// Starts a load from nothing, for the first start and for each return from suspension. The fade is
// set to 0 because StartChannel ramps up from there. A failure ends in Suspend, which is why the
// state is set before the work begins: Suspend does nothing in the suspended state.
void CSound::LoadData(uint32_t loaderFlags) {
    m_flags &= ~SOUND_FLAG_STOPPING;
    m_channelFade.SetValue(0.0f);
    m_loaderFlags = loaderFlags;
    const bool held = (m_flags & SOUND_FLAG_HELD) != 0;
    IAudioDevice* device = AudioDeviceGet();
    // These two kinds need no CSoundData. The source is made directly and the state skips ahead to
    // waiting for it.
    if (m_params.metaSound->playbackMode == AU_PLAYBACK_MODE_DSP_STREAM || m_params.fileSource == 1) {
        m_state = SOUND_STATE_CREATING_SOURCE;
        // A held sound gets no source. UpdateStates carries it on to the playing state, where only
        // its timer runs.
        if (held)
            return;
        AuSource* source = nullptr;
        const bool stream = m_params.metaSound->playbackMode == AU_PLAYBACK_MODE_DSP_STREAM;
        const bool made = stream ? device->CreateSource(m_name, static_cast<IAuPcmProducer*>(&s_silence), 0,
                                                        SOURCE_FLAG_DSP_STREAM, 0, &source)
                                 : device->CreateSource(m_name, SOURCE_FLAG_STREAMING, &source);
        if (!made) {
            AuTraceText("CSound: Could not create source %s. Device error", m_name);
            Suspend();
            return;
        }
        m_source = CSoundSource::Create();
        m_source->Init(m_name, m_parent->GetMemoryPool(), TOKEN64_INVALID, 0, 0, source);
        return;
    }
    m_state = SOUND_STATE_LOADING;
    const Token64 pool = m_parent->GetMemoryPool();
    const bool focus = m_parent->MayUseFocusPool();
    // Keeps the bank referenced until this function returns, which covers the cache lookup by its
    // file name and the load from it.
    TRef<CAudioBank> bank;
    if (m_params.voice) {
        bank = TRef<CAudioBank>::Adopt(
            AudioBankFind(m_params.voiceId, false, m_params.category->GetName(), held ? 1 : 0));
        if (bank)
            m_data = static_cast<CSoundData*>(AudioCacheFind(AU_CACHE_KIND_SOUND_DATA, bank->GetFileName(), m_params.voiceId));
    } else {
        // Plain files are keyed by their resolved path with id 0. Many voice lines share one bank
        // file, so their key above adds the voice id.
        m_data = static_cast<CSoundData*>(AudioCacheFind(AU_CACHE_KIND_SOUND_DATA, m_name, 0));
    }
    // Whichever way m_data is filled, it owns one reference, and ReleaseResources drops it.
    if (!m_data) {
        TRef<CSoundData> data = TRef<CSoundData>::Adopt(CSoundData::Create());
        const bool started = m_params.voice ? data->LoadVoFromBank(bank.Get(), pool, m_params.voiceId, focus)
                                            : data->Open(m_name, pool, (held ? 1u : 0u) | (focus ? 2u : 0u));
        if (!started) {
            Suspend();
            return;
        }
        // Added only after the load has started, so other sounds never find data whose load was
        // refused. On the refused path the TRef drops the object; here Detach hands its reference
        // to m_data.
        AudioCacheAdd(data.Get());
        m_data = data.Detach();
    }
}

// Needs m_data loaded. Checks the budget, chooses how the source is to be read, then reuses a
// cached source or makes one. False means that m_source was not set, and the caller suspends the
// sound.
bool CSound::CreateSource() {
    const MetaSoundData* meta = m_params.metaSound;
    Token64 pool = m_parent->GetMemoryPool();
    const bool focus = m_parent->MayUseFocusPool();
    // The pool is passed by address, so this call and the ones below may change it; the source is
    // created with whatever value they leave. Keep them ahead of Init.
    if (!AudioCacheCanAllocate(static_cast<uint32_t>(MIN_SAMPLE_BYTES), focus, &pool)) {
        AuTraceText("Script %s, Metasound %s, Sound %s can't allocate even min sample size %d", u"", u"", m_name,
                    static_cast<int>(MIN_SAMPLE_BYTES));
        return false;
    }
    m_sourceFlags = m_params.voice ? SOURCE_FLAG_BANK_VOICE : 0;
    // Loop mode 2 decodes the whole sound up front, so the budget is asked for the decoded size
    // and not for the size of the file.
    if (meta->loopMode == 2) {
        m_sourceFlags |= SOURCE_FLAG_UNCOMPRESSED;
        if (!AudioCacheCanAllocate(m_data->GetNumSamplesTimesTwo(), focus, &pool)) {
            AuTraceText("Script %s, Metasound %s, Sound %s can't allocate uncompressed sample size %d", u"", u"",
                        m_name, m_data->GetNumSamplesTimesTwo());
            return false;
        }
    } else if (m_data->GetFormat() == SOURCE_FORMAT_VORBIS) {
        AuTraceText("Script %s, Metasound %s, Sound %s is a Vorbis source", u"", u"", m_name);
        m_sourceFlags |= SOURCE_FLAG_UNCOMPRESSED;
        // The load mode decides between three outcomes for Vorbis: refused, which suspends the
        // sound; streamed, which adds the streaming flag to the uncompressed one; or decoded whole
        // with the uncompressed flag alone.
        const uint32_t mode = static_cast<uint32_t>(
            AuLoadModeForSize(m_data->GetDataSize(), ((m_flags & SOUND_FLAG_HELD) ? 1u : 0u) | (focus ? 2u : 0u), &pool));
        if (mode == AU_LOAD_REFUSED)
            return false;
        if (mode == AU_LOAD_STREAM)
            m_sourceFlags |= SOURCE_FLAG_STREAMING;
    }
    if (m_emitter)
        m_sourceFlags |= SOURCE_FLAG_POSITIONAL;

    // Streams and bank voices belong to one sound. Other sources are shared by name, category and
    // flags, so a file used both with and without an emitter gets two sources.
    const bool cacheable = !(m_sourceFlags & (SOURCE_FLAG_STREAMING | SOURCE_FLAG_BANK_VOICE));
    if (cacheable)
        if (CCachedAudioObject* cached = AudioCacheFindOwned(AU_CACHE_KIND_SOURCE, m_name, meta->category, m_sourceFlags)) {
            m_source = static_cast<CSoundSource*>(cached);
            return true;
        }
    const uint8_t* waveform = m_data->GetWaveform();
    AuSource* source = nullptr;
    // The bank-voice flag is this engine's own mark and is stripped before the device sees the
    // flags. A missing waveform takes the same failure path as a device error.
    if (!waveform || !AudioDeviceGet()->CreateSource(m_name, waveform, m_data->GetDataSize(),
                                                     m_sourceFlags & ~SOURCE_FLAG_BANK_VOICE, m_data->GetFormat(),
                                                     &source)) {
        AuTraceText("CSound: Could not create audio source from file %s", m_name);
        return false;
    }
    m_source = CSoundSource::Create();
    m_source->Init(m_name, pool, meta->category, m_sourceFlags, 0, source);
    // A source that reads the bytes where they lie keeps them alive; one
    // that decodes them whole reads them on the stream thread until its load
    // ends, and keeps them that long.
    const bool inPlace = !(m_sourceFlags & SOURCE_FLAG_UNCOMPRESSED) || (m_sourceFlags & SOURCE_FLAG_STREAMING);
    // A source with neither flag, or with the streaming flag, holds the data for good; one flagged
    // uncompressed without streaming holds it only until its load ends.
    m_source->HoldData(m_data, !inPlace);
    if (cacheable)
        AudioCacheAdd(m_source);
    return true;
}

// Marks the source and data as in use each frame, in every state, and reports pooled sounds to the
// pool before any state work, so the pool also hears of suspended ones.
void CSound::Update() {
    AU_ASSERT_AUDIO_THREAD();
    if (m_source && !m_source->TouchListed())
        AudioCacheTouch(m_source);
    if (m_data && !m_data->TouchListed())
        AudioCacheTouch(m_data);
    if (m_pooled)
        SoundPoolReport(PoolSound());
    IAudioDevice* device = AudioDeviceGet();
    // Most sounds play, neither held nor paused: that case is asked first,
    // and the other states' work stays out of this function's frame.
    if (m_state == SOUND_STATE_PLAYING && !(m_flags & (SOUND_FLAG_HELD | SOUND_FLAG_PAUSED)))
        UpdateChannel(device);
    else
        UpdateStates(device);
}

// The states are tested in the order a sound passes through them and each block falls into the
// next, so a sound whose parts are all ready can go from loading to playing in one call. Moving a
// block would cost a frame per step. A block that has to wait returns and is asked again next
// frame.
void CSound::UpdateStates(IAudioDevice* device) {
    const bool held = (m_flags & SOUND_FLAG_HELD) != 0;
    const bool paused = (m_flags & SOUND_FLAG_PAUSED) != 0;

    if (m_state == SOUND_STATE_STOPPED) {
        Suspend();
        return;
    }
    if (m_state == SOUND_STATE_LOADING) {
        if (m_data && m_data->Poll()) {
            m_state = SOUND_STATE_DATA_READY;
            // Only voice lines ask, and only while a handler is installed; others go on at once.
            // The payload carries the voice id, the data size and the serial that the answer must
            // bring back.
            if (m_params.voice && ContextGet().m_requestHandler.load(std::memory_order_acquire)) {
                // The request travels with a serial; the table holds the
                // sound and its data until the answer comes back.
                m_flags |= SOUND_FLAG_WAITING_ANSWER;
                m_requestSerial = s_nextSerial++;
                AddRef();
                m_data->AddRef();
                Requests().Add(m_requestSerial, PendingRequest{this, m_data});
                AuRequestPayload payload;
                payload.values[0] = m_params.voiceId;
                payload.values[1] = m_data->GetDataSize();
                payload.values[2] = m_requestSerial;
                ContextGet().m_audioToGame.Push(VARA_NOTIFY_REQUEST, AuMessageDataCreate(payload), nullptr);
            }
        } else if (!m_data || m_data->HasFailed()) {
            Suspend();
            return;
        } else {
            return;
        }
    }
    if (m_state == SOUND_STATE_DATA_READY) {
        // The sound stays here until AnswerRequest clears the flag. A refusal does not reach this
        // point again, because it suspends the sound.
        if (m_flags & SOUND_FLAG_WAITING_ANSWER)
            return;
        if (!m_data || !m_data->Poll()) {
            Suspend();
            return;
        }
        m_state = SOUND_STATE_CREATING_SOURCE;
        if (!held && !CreateSource()) {
            Suspend();
            return;
        }
    }
    if (m_state == SOUND_STATE_CREATING_SOURCE) {
        if (held) {
            m_state = SOUND_STATE_CHANNEL_READY;
        } else {
            // A missing source counts as an error. One that is neither ready nor failed is still
            // loading and is asked again next frame.
            const int status = m_source ? m_source->GetStatus() : SOURCE_STATUS_ERROR;
            if (status == SOURCE_STATUS_ERROR) {
                Suspend();
                return;
            }
            if (status != SOURCE_STATUS_READY)
                return;
            AuChannelGroup* group = MixerGetBussChannelGroup(m_params.category->GetData()->outputBussName);
            // The sound group goes onto the source before the channel is made, and the creation
            // can then fail because the category is at its limit.
            device->SetCategory(m_source->GetSource(), m_params.category->GetSoundGroup());
            int error = CHANNEL_ERROR_NONE;
            if (!device->CreateChannel(m_name, m_source->GetSource(), group, &m_channel, &error)) {
                // Suspend runs ReleaseChannel, which stops any channel that is not null, so the
                // pointer must be cleared after a failed creation.
                m_channel = nullptr;
                AuTraceText(error == CHANNEL_ERROR_MAX_AUDIBLE ? "CSound: Reached category limit with sound file %s"
                                                               : "CSound: Could not create audio channel from file %s",
                            m_name);
                Suspend();
                return;
            }
            device->SetPriority(m_channel, m_params.metaSound->channelPriority);
            m_state = SOUND_STATE_CHANNEL_READY;
        }
    }
    if (m_state == SOUND_STATE_CHANNEL_READY) {
        // A paused sound waits here with its channel made. StartChannel may also leave the state
        // as it is, when Play has not been called yet, and is then tried again next frame.
        if (paused)
            return;
        StartChannel();
        if (m_state != SOUND_STATE_PLAYING)
            return;
    }
    if (m_state == SOUND_STATE_PLAYING) {
        if (held) {
            if (!paused)
                m_playTimer.AdvanceFrame();
            return;
        }
        if (!paused)
            UpdateChannel(device);
        return;
    }
    if (m_state != SOUND_STATE_SUSPENDED || paused)
        return;
    // Time, fade and levels go on while suspended, so the sound ends when it would have ended and
    // the resume test sees this frame's volume.
    AdvanceFrame();
    ComputeVolumes();
    // Without a stop request the sound either runs past its planned end or comes back; over-full
    // categories and inaudible volumes keep it out. A sound stopped while suspended is not
    // resumed, it only waits for its silent fade to finish.
    if (!(m_flags & SOUND_FLAG_STOPPING)) {
        if (GetPlayTime() > m_plannedEnd) {
            EndNow();
            return;
        }
        if (MayResume() && !m_params.category->IsOverMaxAudible() && m_audibleVolume >= AUDIBLE)
            Unsuspend();
    } else if (m_channelFade.IsDone()) {
        EndNow();
    }
}

// Moves timers, fade and the changing levels forward by one frame. It must run before
// ComputeLevels, which reads the fade and the level table. Paused sounds do not come here, so
// their time stands still.
[[gnu::always_inline]] inline void CSound::AdvanceFrame() {
    const float dt = AuTimeGetDelta();
    m_playTimer.Advance(dt);
    // The replay timer counts only while suspended (Suspend restarts it).
    if (m_state == SOUND_STATE_SUSPENDED)
        m_replayTimer.Advance(dt);
    m_channelFade.Advance(dt);
    // The distance is read once, for the first envelope over it.
    float distance = 0.0f;
    bool distanceRead = false;
    for (unsigned i = 0; i < m_movingCount; ++i) {
        const uint8_t level = m_moving[i] & ~MOVING_BY_DISTANCE;
        AuDynamicParam& param = m_param[level];
        if (m_moving[i] & MOVING_BY_DISTANCE) {
            if (!distanceRead) {
                distance = GetDistance();
                distanceRead = true;
            }
            param.UpdateAt(distance);
        } else {
            param.Update();
        }
        m_level[level] = param.GetValue();
    }
}

void CSound::ComputeVolumes() { ComputeLevels(AudioContextAudioThread().GetMuteAll()); }

// Yields three volumes. The audible one leaves out the fade and decides resuming and priority; the
// channel one includes it and feeds IsAudible, SuspendCheck and the reverb; the voice one is sent
// to the device. The focus gain in the product is the one the previous UpdateChannel left, or 1
// after a start.
[[gnu::always_inline]] inline void CSound::ComputeLevels(bool mutedAll) {
    AuCategory* category = m_params.category;
    const bool notPositioned = (m_params.flags & 8) != 0;
    const float owner = m_parent->GetVolume((category->GetData()->flags & 1) != 0);
    const float volumeA = notPositioned && m_volumeAByDistance ? 1.0f : m_level[LEVEL_VOLUME_A];
    // As AuCategory::GetVolume: muted unless the sound takes the category's
    // volume even when muted (flag bit 2).
    const bool silenced = mutedAll && !(m_params.flags & 4);
    const float categoryVolume = silenced ? 0.0f : category->GetUnmutedVolume();
    const float own = m_level[LEVEL_VOLUME] * m_focusGain * volumeA * owner * m_level[LEVEL_VOLUME_B] * m_params.baseVolume;
    // With a category volume of 0.5, an own volume of 0.8 and a fade at 0.5, the audible volume is
    // 0.4 and the channel volume 0.2. With a sound group the voice volume is 0.5 * 0.8 = 0.4, and
    // the group's 0.5 brings it back to 0.2.
    m_audibleVolume = SoundClamp(categoryVolume * own, 0.0f, 1.0f);
    m_channelVolume = m_channelFade.current * m_audibleVolume;
    // The category's sound group carries the category volume to the voice;
    // giving it to the channel too would apply it twice. Without a group
    // (its creation failed) the channel carries it.
    const float voiceCategory = silenced ? 0.0f : (category->GetSoundGroup() ? 1.0f : categoryVolume);
    m_voiceVolume = m_channelFade.current * SoundClamp(voiceCategory * own, 0.0f, 1.0f);
    const int level = m_audibleVolume > 0.8f ? 4 : m_audibleVolume > 0.6f ? 3 : m_audibleVolume > 0.4f ? 2
                                                 : m_audibleVolume > 0.2f ? 1 : 0;
    const int important = m_emitter && m_emitter->IsImportant() ? 3 : 1;
    // Integer division. A channel priority of 3, a category priority of 4, an audible volume of
    // 0.7 (level 3, counted twice) and an ordinary emitter give (3 + 4 + 6 + 1) / 5 = 2. The
    // result is capped at 4.
    const int priority = (m_params.metaSound->channelPriority + category->GetData()->priority + 2 * level + important) / 5;
    m_priority = priority < 4 ? priority : 4;
}

// Prepares the channel and enters the playing state, but nothing is heard yet: the first
// UpdateChannel sends the levels and only then calls Play on the device. If Play was not requested
// the function returns with the state unchanged.
void CSound::StartChannel() {
    if (m_flags & SOUND_FLAG_HELD) {
        if (!m_playTimer.IsRunning())
            m_playTimer.StartOpen();
        m_state = SOUND_STATE_PLAYING;
        return;
    }
    if (!m_channel) {
        Suspend();
        return;
    }
    if (!(m_flags & SOUND_FLAG_PLAYING))
        return;
    IAudioDevice* device = AudioDeviceGet();
    const MetaSoundData* meta = m_params.metaSound;
    // A sound back from suspension keeps its running timer, so the time it was parked counts as
    // played.
    if (!m_playTimer.IsRunning())
        m_playTimer.StartOpen();
    m_focusGain = 1.0f;
    if (m_emitter && m_source)
        m_source->ApplyCustomRolloff();
    float fadeIn = meta->channelFadeIn;
    // The metasound's own fade-in wins. Without one, a resumed sound gets 0.5 seconds unless flag
    // bit 1 is set, and a first start gets none.
    if (fadeIn == 0.0f && (m_flags & SOUND_FLAG_FADE_IN_REQUESTED) && !(m_params.flags & 2))
        fadeIn = DEFAULT_FADE_IN;
    m_flags &= ~SOUND_FLAG_FADE_IN_REQUESTED;
    m_channelFade.SetValue(0.0f);
    m_channelFade.Start(1.0f, fadeIn);
    // The device counts repeats after the first pass, so a loop count of 3 is sent as 2, and -1
    // repeats forever.
    device->SetLoopCount(m_channel, (meta->flags & AU_METASOUND_LOOP_FOREVER) ? -1 : static_cast<int>(meta->loopCount) - 1);
    device->SetLoopMode(m_channel, meta->loopMode);
    if (m_data && m_data->HasLoop())
        device->SetLoopPoints(m_channel, m_data->GetLoopStart(), m_data->GetLoopEnd());
    // Flag bit 3 overrides the metasound's position mode with 1.
    const int mode = (m_params.flags & 8) ? 1 : meta->positionMode;
    device->SetPositionMode(m_channel, mode);
    device->SetPositional(m_channel, m_emitter != nullptr || mode != 0);
    if (m_emitter) {
        const DynamicParamData* doppler = nullptr;
        (void)doppler;
        // The same choice between metasound and category that Attenuation makes for the curves.
        const AttenuationData* a = meta->attenuation && (meta->flags & (AU_METASOUND_OWN_ATTENUATION | AU_METASOUND_OWN_DOPPLER))
                                       ? meta->attenuation
                                       : m_params.category->GetData()->attenuation;
        if (a)
            device->SetDoppler(m_channel, a->doppler);
    }
    if (meta->startTimeOffset.max > 0.0f || meta->startTimeOffset.min > 0.0f) {
        const float offset = AuRangeRandom(meta->startTimeOffset);
        // A failed seek is only traced; the sound still starts.
        if (!device->SetCurrentTime(m_channel, offset))
            AuTraceText("CSound: failed to set the time offset %f for file %s", offset, m_name);
    }
    if (m_params.voice) {
        AuDsp* voice = AuDspCustomCreate(AU_DSP_VOICE);
        // On success the unit owns the voice DSP, which is destroyed when ReleaseChannel releases
        // the unit. On failure no unit will do that, so it is destroyed here.
        if (device->CreateDSP(&m_voiceUnit, AU_DSP_VOICE, voice, u"VOICE", 1)) {
            voice->SetDestroyOnRelease(true);
            device->AddDSP(m_channel, m_voiceUnit);
        } else {
            AuDspCustomDestroy(voice);
        }
        device->SetDelayEnd(m_channel, VOICE_END_DELAY);
    }
    // Both filters are optional. UpdateChannel tests each unit before it sets a cutoff, so a sound
    // whose filter could not be made plays on without it.
    if (device->CreateDSP(&m_lowPassUnit, AU_DSP_LOWPASS_SIMPLE, nullptr, u"LOWPASS_SIMPLE", 1))
        device->AddDSP(m_channel, m_lowPassUnit);
    if (device->CreateDSP(&m_highPassUnit, AU_DSP_HIGHPASS_SIMPLE, nullptr, u"HIGHPASS_SIMPLE", 1))
        device->AddDSP(m_channel, m_highPassUnit);
    if (m_data && m_data->GetOffset() > 0.0f)
        device->SetStartOffset(m_channel, m_data->GetOffset());
    // Full level on every speaker but the fourth, which gets -13 dB, about 0.224 as a factor.
    const float mix[8] = {1.0f, 1.0f, 1.0f, AuDbToLinear(-13.0f), 1.0f, 1.0f, 1.0f, 1.0f};
    device->SetSpeakerMix(m_channel, mix);
    m_flags &= ~SOUND_FLAG_STARTED;
    // NaN differs from every value in Changed, so the first frame sends all levels. Starting from
    // 0 would hold back a first pan of 0.
    const float unsent = std::nanf("");
    m_sent = SentLevels{unsent, unsent, unsent, unsent, unsent, unsent, unsent, unsent, unsent, unsent, unsent, unsent};
    m_state = SOUND_STATE_PLAYING;
}

// One frame of a playing sound: end conditions first, then timers and levels, the suspend test,
// and last the device calls. ComputeLevels must come before SuspendCheck, which reads the channel
// volume of this frame.
void CSound::UpdateChannel(IAudioDevice* device) {
    const MetaSoundData* meta = m_params.metaSound;
    AuCategory* category = m_params.category;
    if (!m_channel) {
        Suspend();
        return;
    }
    if (!(m_flags & SOUND_FLAG_PLAYING)) {
        // Without a fade-out, Stop ends the sound at once and the channel is gone. With one, the
        // channel plays on and the rest of the frame must run, because AdvanceFrame drives the
        // fade.
        Stop();
        if (!m_channel)
            return;
    }
    if ((m_flags & SOUND_FLAG_LOOP_CANCELLED) && m_data &&
        device->GetPosition(m_channel, true) >= m_data->GetLoopEnd()) {
        m_flags &= ~SOUND_FLAG_LOOP_CANCELLED;
        m_parent->OnLoopCancelled();
    }
    const int status = device->GetStatus(m_channel);
    // The status counts only after the device's Play was called on this channel. It is read once,
    // so the check near the end of the function uses the same value.
    if ((m_flags & SOUND_FLAG_STARTED) && (status == CHANNEL_STATUS_GONE || status == CHANNEL_STATUS_ERROR)) {
        EndNow();
        return;
    }
    if (m_pooled && SoundPoolShouldStop(PoolSound())) {
        AuTraceText("CSound: Stopping sound %s because of sound pool limiter", m_name);
        Stop();
    }
    if ((m_flags & SOUND_FLAG_STOPPING) && m_channelFade.IsDone()) {
        EndNow();
        return;
    }
    AdvanceFrame();
    // The engine's switches are read once for the frame's levels.
    const CContextAudioThread& audio = AudioContextAudioThread();
    ComputeLevels(audio.GetMuteAll());
    if (SuspendCheck()) {
        Suspend();
        return;
    }
    // Every channel level of the frame goes to the device in one call; each
    // member is sent only when it moved past its threshold.
    AuChannelFrame frame;
    const bool positioned = (m_params.flags & 8) || meta->positionMode != 2;
    if (positioned && m_emitter) {
        const float g = category->GetNonFocusGain();
        // Blends from the category's non-focus gain to full: with g = 0.4, focus 0 gives 0.4,
        // focus 0.5 gives 0.7 and focus 1 gives 1. The next frame's ComputeLevels uses it.
        m_focusGain = m_emitter->GetFocus() * (1.0f - g) + g;
        const AuVec3 at = m_emitter->GetPosition(meta->offsetBone);
        SetPosition(&frame, at.x - m_positionOffset.x, at.y - m_positionOffset.y, at.z - m_positionOffset.z);
    } else if (meta->positionMode == 2) {
        float listener[9];
        AudioContextAudioThread().GetListenerFrame(listener, listener + 3, listener + 6);
        SetPosition(&frame, listener[0] - m_positionOffset.x, listener[1] - m_positionOffset.y,
                    listener[2] - m_positionOffset.z);
    }
    // Enters twice below, closing the low-pass and lowering the reverb. A low-pass input of 1
    // means fully open and each source scales it down: a category low-pass of 0.5 and a reduction
    // of 0.2, the rest at 0, give 0.5 * 0.8 = 0.4.
    const float reduction = m_parent->GetAudibilityReduction();
    // The cutoffs are kept as their unit inputs: the conversion runs only
    // when an input moved.
    const float lowUnit = (1.0f - category->GetLowPass()) * (1.0f - m_params.baseLowPass) *
                          (1.0f - m_level[LEVEL_LOW_PASS]) * (1.0f - m_parent->GetLowPass()) * (1.0f - reduction);
    if (m_lowPassUnit && Changed(&m_sent.lowCut, lowUnit, CUTOFF_UNIT_STEP))
        device->SetDspParameter(m_lowPassUnit, 0, AuUnitToCutoff(lowUnit));
    // Runs the other way from the low-pass: 0 filters nothing and each source pushes it up. Two
    // inputs of 0.5 give 1 - 0.5 * 0.5 = 0.75.
    const float highUnit = 1.0f - (1.0f - category->GetHighPass()) * (1.0f - m_level[LEVEL_HIGH_PASS]);
    if (m_highPassUnit && Changed(&m_sent.highCut, highUnit, CUTOFF_UNIT_STEP))
        device->SetDspParameter(m_highPassUnit, 0, AuUnitToCutoff(highUnit));
    // The focus debug switch mutes all sounds except those of important emitters.
    const bool debugSilent = audio.GetFocusDebug() && (!m_emitter || !m_emitter->IsImportant());
    if (Changed(&m_sent.volume, debugSilent ? 0.0f : m_voiceVolume, LEVEL_STEP)) {
        frame.fields |= AU_CHANNEL_FRAME_VOLUME;
        frame.volume = m_sent.volume;
    }
    // The offsets from 1 are added, not multiplied: 1.2, 1.1 and 1.0 give 1.3. The category's
    // scale is applied after the clamp, so the pitch sent can lie outside 0.25 to 4.
    const float pitch = SoundClamp((m_params.basePitch - 1.0f) + (m_level[LEVEL_PITCH] - 1.0f) +
                                       (m_parent->GetPitch() - 1.0f) + 1.0f,
                                   0.25f, 4.0f);
    if (Changed(&m_sent.pitch, category->GetPitchScale() * pitch, LEVEL_STEP)) {
        frame.fields |= AU_CHANNEL_FRAME_PITCH;
        frame.pitch = m_sent.pitch;
    }
    const float room = AuLinearToMillibel(m_level[LEVEL_REVERB] * m_channelVolume * (1.0f - reduction)) +
                       category->GetReverbRoom();
    // Tested in its own statement so that both reverb values are compared each frame; inside the
    // condition below, || could skip it. A change in either one sends both.
    const bool direct = Changed(&m_sent.direct, category->GetReverbDirect(), MILLIBEL_STEP);
    if (Changed(&m_sent.room, room, MILLIBEL_STEP) || direct) {
        frame.fields |= AU_CHANNEL_FRAME_REVERB;
        frame.reverbDirect = m_sent.direct;
        frame.reverbRoom = m_sent.room;
    }
    if (positioned) {
        if (Changed(&m_sent.pan3D, m_level[LEVEL_PAN_3D], LEVEL_STEP)) {
            frame.fields |= AU_CHANNEL_FRAME_PAN3D;
            frame.pan3D = m_sent.pan3D;
        }
        if (Changed(&m_sent.spread, m_level[LEVEL_SPREAD_3D], LEVEL_STEP)) {
            frame.fields |= AU_CHANNEL_FRAME_SPREAD;
            frame.spread = m_sent.spread;
        }
    }
    if (Changed(&m_sent.pan, m_level[LEVEL_PAN], LEVEL_STEP)) {
        frame.fields |= AU_CHANNEL_FRAME_PAN;
        frame.pan = m_sent.pan;
    }
    if (frame.fields)
        device->SetChannelFrame(m_channel, frame);
    const bool wasStarted = (m_flags & SOUND_FLAG_STARTED) != 0;
    if (!wasStarted) {
        m_flags |= SOUND_FLAG_STARTED;
        device->Play(m_channel);
        AuTraceText("CSound: Playing sound %s", m_name);
    }
    // Suspends instead of ending, so the timer runs on to the planned end and a looping sound may
    // return. The first frame is exempt because its status was read before Play.
    if (GetPlayTime() > STATUS_GRACE && wasStarted && status != CHANNEL_STATUS_PLAYING) {
        Suspend();
        return;
    }
    Token64 cue;
    uint32_t cueMs = 0;
    if (LoopsWithPlayLength() && m_parent->GetLoopCue(&cue, &cueMs)) {
        // Armed while the channel is before the point, fired once when it
        // passes: once per pass of the loop, as the position wraps.
        if (device->GetPosition(m_channel, false) < cueMs)
            m_flags |= SOUND_FLAG_END_CUE_PENDING;
        else if (m_flags & SOUND_FLAG_END_CUE_PENDING) {
            m_flags &= ~SOUND_FLAG_END_CUE_PENDING;
            m_parent->PostSoundCue(cue);
        }
    }
}

[[gnu::always_inline]] inline void CSound::SetPosition(AuChannelFrame* frame, float x, float y, float z) {
    // Every axis keeps its own last value, so each is compared.
    bool moved = Changed(&m_sent.x, x, POSITION_STEP);
    moved = Changed(&m_sent.y, y, POSITION_STEP) || moved;
    moved = Changed(&m_sent.z, z, POSITION_STEP) || moved;
    if (moved) {
        frame->fields |= AU_CHANNEL_FRAME_POSITION;
        // Takes the stored values and not x, y and z, so the device holds exactly what later
        // frames compare with; an axis that moved 0.01 or less keeps its old value.
        frame->position = AuVector{m_sent.x, m_sent.y, m_sent.z};
    }
}

// Only records the wish. StartChannel goes no further than the channel-ready state until this flag
// is set.
void CSound::Play() {
    m_flags |= SOUND_FLAG_PLAYING;
    m_flags &= ~SOUND_FLAG_STOPPING;
}

// With a fade-out, the first call starts it and later calls leave it running, so repeated stops do
// not lengthen it. The end then comes from the update that finds the fade done. Without one the
// sound ends here.
void CSound::Stop() {
    const float fadeOut = m_params.metaSound ? m_params.metaSound->channelFadeOut : 0.0f;
    if (fadeOut > 0.0f) {
        if (!(m_flags & SOUND_FLAG_STOPPING)) {
            m_flags |= SOUND_FLAG_STOPPING;
            m_channelFade.Start(0.0f, fadeOut);
        }
        return;
    }
    EndNow();
}

// Clears the playing flag, which CanRelease requires, and gives up the channel before the source
// and data it plays from.
void CSound::EndNow() {
    ReleaseChannel();
    m_flags &= ~(SOUND_FLAG_PLAYING | SOUND_FLAG_STOPPING);
    m_state = SOUND_STATE_STOPPED;
    ReleaseResources();
}

void CSound::Pause() {
    m_flags |= SOUND_FLAG_PAUSED;
    if (m_channel)
        AudioDeviceGet()->SetPaused(m_channel, true);
}

void CSound::Unpause() {
    m_flags &= ~SOUND_FLAG_PAUSED;
    // A channel that was never started is left alone; UpdateChannel starts it after its first
    // levels are sent.
    if (m_channel && (m_flags & SOUND_FLAG_STARTED))
        AudioDeviceGet()->SetPaused(m_channel, false);
}

// Takes effect at the next Update. A sound that reached the playing state while held has no
// channel, so once let go it is suspended first and returns only under the resume rules.
void CSound::SetHeld(bool held) {
    if (held)
        m_flags |= SOUND_FLAG_HELD;
    else
        m_flags &= ~SOUND_FLAG_HELD;
}

void CSound::AnswerRequest(bool accepted) {
    m_flags &= ~SOUND_FLAG_WAITING_ANSWER;
    if (!accepted)
        Suspend();
}

// Lets the current pass run out instead of cutting it. UpdateChannel tells the parent once the
// position reaches the loop's end. Without a channel the call does nothing.
void CSound::CancelLoop() {
    if (LoopsWithPlayLength() && m_channel) {
        AudioDeviceGet()->SetLoopCount(m_channel, 0);
        m_flags |= SOUND_FLAG_LOOP_CANCELLED;
    }
}

// The caller's own reference is the one allowed. The loading states are tested as a numeric range
// here and in SuspendAllowed, so the order of the state values matters.
bool CSound::CanRelease() const {
    if (GetRefCount() > 1 || (m_flags & SOUND_FLAG_PLAYING))
        return false;
    if (m_state >= SOUND_STATE_LOADING && m_state <= SOUND_STATE_CREATING_SOURCE)
        return false;
    CSoundSource* source = m_source;
    CSoundData* data = m_data;
    return (!source || source->IsReleasable()) && (!data || data->IsReleasable());
}

float CSound::GetLength() const { return m_data ? m_data->GetLength() : 0.0f; }

bool CSound::IsAudible() const {
    return (m_flags & SOUND_FLAG_PLAYING) && !(m_flags & (SOUND_FLAG_PAUSED | SOUND_FLAG_HELD)) &&
           m_channelVolume >= AUDIBLE;
}

// The scale stretches the curves by shrinking the distance: 30 units at a scale of 2 are judged as
// 15. A scale below 0.001 is raised to it, which rules out a division by zero. Without an emitter
// the distance is 0.
[[gnu::always_inline]] inline float CSound::GetDistance() const {
    const MetaSoundData* meta = m_params.metaSound;
    if (meta && meta->positionMode == 2)
        return Length3(m_positionOffset);
    if (!m_emitter || !m_parent || !meta)
        return 0.0f;
    float distance = m_emitter->GetDistance(meta->offsetBone);
    if (meta->flags & AU_METASOUND_SCALED) {
        const float scale = m_parent->GetDistanceScale();
        distance /= scale < 0.001f ? 0.001f : scale;
    }
    return distance;
}

// Maps the cosine linearly to degrees instead of taking the arc cosine, so only 0, 90 and 180 are
// exact: a cosine of 0.5 gives 45, where the true angle is 60. A sound at the listener's position
// has no direction and yields 90.
float CSound::GetAngle() const {
    if (!m_emitter || !m_params.metaSound)
        return 0.0f;
    float frame[9];
    AudioContextAudioThread().GetListenerFrame(frame, frame + 3, frame + 6);
    const AuVec3 at = m_emitter->GetPosition(m_params.metaSound->offsetBone);
    AuVec3 d{at.x - frame[0], at.y - frame[1], at.z - frame[2]};
    const float lengthSq = d.x * d.x + d.y * d.y + d.z * d.z;
    float dot = 0.0f;
    if (lengthSq >= 1e-12f) {
        const float inv = 1.0f / std::sqrt(lengthSq);
        dot = (d.x * frame[3] + d.y * frame[4] + d.z * frame[5]) * inv;
    }
    return SoundClamp(180.0f - (dot * 0.5f + 0.5f) * 180.0f, 0.0f, 180.0f);
}

// Time left on the play timer, at least 0.25 seconds. Three seconds looped 4 times and played for
// 5 leave 7. An endless loop uses its largest play length, or FLT_MAX without one. Without a
// source the base length is 0.25.
float CSound::GetRemainingTime() const {
    const MetaSoundData* meta = m_params.metaSound;
    float length = m_source ? GetLength() : 0.25f;
    if (meta && meta->loopMode != 0) {
        if (meta->flags & AU_METASOUND_LOOP_FOREVER)
            length = meta->playLength.max > 0.0f ? meta->playLength.max : FLT_MAX;
        else
            length *= static_cast<float>(meta->loopCount);
    }
    const float remaining = length - GetPlayTime();
    return remaining > 0.25f ? remaining : 0.25f;
}

[[gnu::always_inline]] inline bool CSound::SuspendAllowed() const {
    // Asked of every sound every frame, and most sounds never loop with a
    // play length: that answer comes first.
    return m_loopsWithPlayLength && GetPlayTime() >= SUSPEND_AFTER && m_state != SOUND_STATE_SUSPENDED &&
           !(m_flags & (SOUND_FLAG_HELD | SOUND_FLAG_STOPPING)) &&
           !(m_state >= SOUND_STATE_LOADING && m_state <= SOUND_STATE_CREATING_SOURCE);
}

bool CSound::CanSuspend() const { return SuspendAllowed(); }

// Without an emitter there is no distance to judge by, so the faded channel volume decides. With
// one, either the distance or the parent's reduction is enough.
[[gnu::always_inline]] inline bool CSound::SuspendCheck() const {
    if (!SuspendAllowed())
        return false;
    if (!m_emitter)
        return m_channelVolume <= AUDIBLE;
    return GetDistance() >= OUT_OF_RANGE * m_maxDistance || m_parent->GetAudibilityReduction() >= INAUDIBLE_REDUCTION;
}

bool CSound::ShouldSuspend() const { return SuspendCheck(); }

// With flag bit 1 the distance alone decides, and such a sound without an emitter does not resume.
// Others must loop with a play length, have been suspended for 2 seconds and find a free stream
// before distance and reduction are looked at.
bool CSound::MayResume() const {
    if (m_params.flags & 2)
        return m_emitter && GetDistance() <= m_maxDistance;
    if (!LoopsWithPlayLength() || (m_flags & SOUND_FLAG_STOPPING))
        return false;
    if (!m_replayTimer.IsRunning() || m_replayTimer.elapsed < RESUME_AFTER)
        return false;
    if (AuCategoriesStreamCount() >= AuCategoriesStreamLimit())
        return false;
    if (!m_emitter)
        return true;
    return GetDistance() <= m_maxDistance && m_parent->GetAudibilityReduction() <= INAUDIBLE_REDUCTION;
}

bool CSound::ShouldUnsuspend() const { return m_state == SOUND_STATE_SUSPENDED && MayResume(); }

// A second call changes nothing, which keeps the planned end and the resume delay of the first.
// Sounds that fail before they ever played have their timer started here, so they too run out.
void CSound::Suspend() {
    if (m_state == SOUND_STATE_SUSPENDED)
        return;
    AuTraceText("CSound: Suspending sound %s", m_name);
    if (!m_playTimer.IsRunning())
        m_playTimer.StartOpen();
    // Must come before ReleaseResources, since the remaining time is read from the source and
    // data. An endless loop with a play length of 30, suspended at 10, has 20 left and ends at 30.
    m_plannedEnd = GetRemainingTime() + GetPlayTime();
    m_replayTimer.StartOpen();
    ReleaseChannel();
    ReleaseResources();
    m_state = SOUND_STATE_SUSPENDED;
}

// Loads the sound from the beginning again; the old position in the loop is not kept. A failed
// load suspends it once more and restarts the 2-second wait.
void CSound::Unsuspend() {
    AuTraceText("CSound: Unsuspending sound %s at %f / %f distance", m_name, GetDistance(), m_maxDistance);
    m_flags |= SOUND_FLAG_FADE_IN_REQUESTED;
    LoadData(((m_params.flags >> 3) & 1) | (((m_params.flags >> 4) & 1) << 1));
}

void CSound::ReleaseChannel() {
    // The device is looked up only when something is there to release. Pointers are cleared as
    // they go, so repeated calls are harmless, and Stop, Suspend and Release can all end here.
    IAudioDevice* device = m_channel || m_voiceUnit || m_lowPassUnit || m_highPassUnit ? AudioDeviceGet() : nullptr;
    for (AuDspUnit** unit : {&m_voiceUnit, &m_lowPassUnit, &m_highPassUnit})
        if (*unit) {
            device->Release(*unit);
            *unit = nullptr;
        }
    if (m_channel) {
        device->Stop(m_channel);
        m_channel = nullptr;
    }
}

// Drops this sound's references only; a source or data object shared with other sounds lives on.
void CSound::ReleaseResources() {
    if (m_source) {
        m_source->Release();
        m_source = nullptr;
    }
    if (m_data) {
        m_data->Release();
        m_data = nullptr;
    }
}

void CSound::AppendCsvLine(TString<char16_t>* out) const {
    char16_t metaName[32];
    char16_t categoryName[32];
    Token64::ToString(metaName, 32, m_params.metaSound ? m_params.metaSound->name : TOKEN64_INVALID);
    Token64::ToString(categoryName, 32, m_params.category ? m_params.category->GetName() : TOKEN64_INVALID);
    out->AppendPrintf(u"%s,%s,", metaName, categoryName);
    const bool categoryFlag = m_params.category && (m_params.category->GetData()->flags & 1);
    // The order of these entries is the order of the eight decibel columns.
    const float levels[] = {m_channelVolume,
                            m_focusGain,
                            m_level[LEVEL_VOLUME_A],
                            m_level[LEVEL_VOLUME_B],
                            m_parent ? m_parent->GetVolume(categoryFlag) : 1.0f,
                            m_params.category ? m_params.category->GetVolume(true) : 1.0f,
                            m_level[LEVEL_VOLUME],
                            m_params.baseVolume};
    for (float level : levels)
        out->AppendPrintf(u"%.1f dB,", AuLinearToDb(level));
    if (m_emitter) {
        out->AppendPrintf(u"%.1f/%.1f m,", GetDistance(), m_maxDistance);
        if (m_parent && m_parent->IsAudibilityDisabled())
            out->AppendPrintf(u"Disabled,");
        else
            out->AppendPrintf(u"%.2f,", m_parent ? m_parent->GetAudibilityReduction() : 0.0f);
    } else {
        // Two fields, matching the distance and the reduction of the other branch, so every line
        // has the same number of columns.
        out->AppendPrintf(u"N/A,N/A,");
    }
    out->AppendPrintf(u"%s,\n", m_name);
}

void AuSoundAnswerRequest(uint32_t serial, bool accepted) {
    AU_ASSERT_AUDIO_THREAD();
    PendingRequest* pending = Requests().Get(serial);
    if (!pending)
        return;
    // Copied before Remove, because the pointer leads into the table. The table's references keep
    // sound and data alive through AnswerRequest, and the sound's is dropped last since that may
    // delete it. A second answer with the same serial finds no entry.
    const PendingRequest request = *pending;
    Requests().Remove(serial);
    request.sound->AnswerRequest(accepted);
    request.data->Release();
    request.sound->Release();
}

unsigned AuSoundPendingRequests() { return Requests().Count(); }

}  // namespace Audio
