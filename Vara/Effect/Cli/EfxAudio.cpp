/*
 * Plays the sound of an audio record for as long as its effect lives. EfxAudioRegister installs
 * the reader that decodes the record and the maker that builds the effect. Updates, attachment and
 * moves all lead to ModeStep, which starts the sound when there is none yet and stops the effect
 * when it cannot play. Engine calls go through s_audio, and Release gives back what the effect
 * holds, whether it is stopped, destroyed or deleted.
 */
#include "Vara/Effect/Cli/EfxAudio.h"

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxDefTable.h"
#include "Vara/Effect/Cli/EfxKinds.h"

namespace EffectClient {

namespace {

// Inherits the interface's empty defaults, which make no emitters or scripts, so an effect that
// needs an emitter of its own stops.
class CSilentAudio final : public IEffectAudio {};
CSilentAudio s_silent;
IEffectAudio* s_audio = &s_silent;

const void* ReadAudio(CEffectDefTable& table, const void* bytes) {
    if (!bytes)
        return nullptr;
    EffectAudioData* data = table.Make<EffectAudioData>();
    data->name = EffectRecordToken(bytes, EFFECT_AUDIO_NAME);
    data->defaultDuration = EffectRecordFloat(bytes, EFFECT_AUDIO_DURATION);
    data->fileScript = EffectRecordText(bytes, EFFECT_AUDIO_SCRIPT);
    const uint32_t count = EffectRecordU32(bytes, EFFECT_AUDIO_PROPERTY_COUNT);
    // A count above 256 is taken as bad data: the record keeps its other fields and gets no
    // properties.
    if (count && count <= 256)
        if (const void* entries =
                EffectRecordSlot(bytes, EFFECT_AUDIO_PROPERTIES, count * EFFECT_AUDIO_PROPERTY_BYTES))
            for (uint32_t i = 0; i < count; ++i)
                data->properties.Add({EffectRecordToken(entries, i * EFFECT_AUDIO_PROPERTY_BYTES),
                                      EffectRecordFloat(entries, i * EFFECT_AUDIO_PROPERTY_BYTES + 8)});
    data->mode = EffectRecordU32(bytes, EFFECT_AUDIO_MODE);
    data->radius = EffectRecordFloat(bytes, EFFECT_AUDIO_RADIUS);
    data->keyedValue = EffectRecordU32(bytes, EFFECT_AUDIO_VALUE);
    return data;
}

CEffect* MakeAudio(const EffectCreate& create) { return MemNew<CEffectAudio>(MemCategoryGetEffects(), create); }

}  // namespace

// Null brings back the silent engine, so s_audio can be used without a null check. The pointer is
// not owned; the engine must outlive its use here.
void EffectSetAudio(IEffectAudio* audio) { s_audio = audio ? audio : &s_silent; }
IEffectAudio* EffectAudio() { return s_audio; }

void EfxAudioRegister() {
    EffectKind kind;
    kind.name = "audio";
    kind.make = &MakeAudio;
    kind.read = &ReadAudio;
    kind.dataBytes = EFFECT_AUDIO_BYTES;
    EffectKindSet(EFFECT_DEF_TYPE_AUDIO, kind);
}

CEffectAudio::CEffectAudio(const EffectCreate& create) : CEffect(create) {
    const int32_t ms = create.durationMs;
    const EffectAudioData* data = Data();
    // A duration given by the creator wins: 2500 becomes 2.5 s. 0 and -1 both fall to the record's
    // default first.
    if (ms != 0 && ms != -1)
        m_duration = static_cast<float>(ms) / 1000.0f;
    else if (data && data->defaultDuration != 0.0f)
        m_duration = data->defaultDuration;
    else
        // 0 stays 0 (no limit); -1 read as unsigned is a limit of 4294967295 s.
        m_duration = static_cast<float>(static_cast<uint32_t>(ms));
}

CEffectAudio::~CEffectAudio() { Release(); }

Coord3f CEffectAudio::WorldMetres() const {
    Coord3f p;
    GetWorldPosition(&p);
    return {p.x / EFFECT_UNITS_PER_METRE, p.y / EFFECT_UNITS_PER_METRE, p.z / EFFECT_UNITS_PER_METRE};
}

void CEffectAudio::OnUpdate(float seconds, const Coord3f&) {
    // The limit is tested before ModeStep, so an expired effect does not start a sound in its last
    // update.
    if (m_duration != 0.0f) {
        m_elapsed += seconds;
        if (m_elapsed > m_duration) {
            Stop();
            return;
        }
    }
    ModeStep();
}

// Needs a record, which ModeStep has checked. Squares are compared in metres and the edge counts
// as inside: a radius of 10 with the sound 6 and 8 metres off on two axes gives 100 <= 100.
bool CEffectAudio::InRange() {
    const EffectAudioData* data = Data();
    if (data->radius == 0.0f)
        return true;
    const Coord3f listener = s_audio->GetListenerPosition();
    const Coord3f p = WorldMetres();
    const float dx = p.x - listener.x, dy = p.y - listener.y, dz = p.z - listener.z;
    return dx * dx + dy * dy + dz * dz <= data->radius * data->radius;
}

// Runs again on each update, so the modes guard against a second start by m_sound or m_handle.
// Modes 0 and 1 test the range before that guard, so a listener who leaves the radius ends a
// script already playing; mode 2 hands the radius to the engine instead.
void CEffectAudio::ModeStep() {
    const EffectAudioData* data = Data();
    if (!data) {
        Stop();
        return;
    }
    switch (data->mode) {
    case EFFECT_AUDIO_MODE_HOST:
        if (!InRange()) {
            Stop();
            return;
        }
        if (m_sound)
            return;
        if (m_host)
            m_sound = m_host->GetHostSound();
        ApplyProperties();
        // The sound plays on in the host's object.
        Stop();
        return;
    case EFFECT_AUDIO_MODE_SCRIPT:
        if (!InRange()) {
            Stop();
            return;
        }
        if (m_sound)
            return;
        // Content without a script, or an effect with nowhere to play it,
        // is the record's fault: the effect ends rather than the client.
        if (!data->fileScript || !*data->fileScript) {
            LogPrintf(LOG_ERROR, u"Effect '%s': an attached sound without a script file", m_def->name);
            Stop();
            return;
        }
        // The emitter comes from OnAttach or from the first transform change; an effect updated
        // before either ends here.
        if (!m_emitter) {
            Stop();
            return;
        }
        // A null result isn't an error: m_sound stays null and the next step tries again.
        m_sound = s_audio->CreateScript(data->fileScript, m_emitter);
        if (m_sound && m_host)
            if (AgentView::IAvAudioScript* hostSound = m_host->GetHostSound()) {
                // The effect's script sounds as the character's does.
                for (const Token64& name : EFFECT_AUDIO_HOST_VARIABLES)
                    hostSound->CopyTo(name.Bits(), m_sound);
                m_sound->SetFloat(EFFECT_AUDIO_HOST_SOUNDS.Bits(), static_cast<float>(hostSound->GetPlayingCount()));
                hostSound->Release();
            }
        ApplyProperties();
        return;
    case EFFECT_AUDIO_MODE_KEYED:
        // Handle 0 means not started. The key belongs to the record, so effects of one record
        // share it, and the handle tells their plays apart.
        if (!m_handle) {
            if (!data->fileScript || !*data->fileScript) {
                LogPrintf(LOG_ERROR, u"Effect '%s': a keyed sound without a script file", m_def->name);
                Stop();
                return;
            }
            m_handle = s_audio->NextPlayHandle();
            s_audio->PlayKeyed(m_def->emitterKey, m_handle, data->fileScript, WorldMetres(), data->keyedValue,
                               data->radius);
        }
        ApplyProperties();
        return;
    // An unknown mode makes no sound and the effect just waits for its duration, if it has one.
    default:
        return;
    }
}

void CEffectAudio::ApplyProperties() {
    const EffectAudioData* data = Data();
    if (!data) {
        Stop();
        return;
    }
    // Mode 2 sends these on each step, the other modes once when the sound is obtained.
    for (const EffectAudioProperty& p : data->properties) {
        if (data->mode == EFFECT_AUDIO_MODE_KEYED)
            s_audio->SetKeyedProperty(m_def->emitterKey, p.name, p.value);
        else if (m_sound)
            m_sound->SetFloat(p.name, p.value);
    }
}

void CEffectAudio::OnSetTokenParam3(uint64_t name, uint64_t property, uint64_t, float value) {
    const EffectAudioData* data = Data();
    if (!data || name != data->name)
        return;
    if (data->mode == EFFECT_AUDIO_MODE_KEYED)
        s_audio->SetKeyedProperty(m_def->emitterKey, property, value);
    else if (m_sound)
        m_sound->SetFloat(property, value);
}

// Reaches only a held sound object; mode 2 holds none, so nothing happens there.
void CEffectAudio::OnSetTokenParam2Float(uint64_t name, uint64_t a, uint64_t, float value) {
    const EffectAudioData* data = Data();
    if (data && name == data->name && m_sound)
        m_sound->SetFloat(a, value);
}

// Makes the effect's own emitter on first use and later only moves it. The position goes in before
// ModeStep, so a script started there begins in the right place.
void CEffectAudio::ReemitAtOwnPosition() {
    bool made = false;
    if (!m_emitter) {
        m_emitter = s_audio->CreateEmitter();
        if (!m_emitter) {
            Stop();
            return;
        }
        m_ownEmitter = made = true;
    }
    Coord3f p;
    GetWorldPosition(&p);
    m_emitter->SetPosition(p);
    ModeStep();
    // A sound kept from a former host has to move to the new emitter. ModeStep may have left no
    // sound, hence the second test.
    if (made && m_sound)
        s_audio->AttachScript(m_sound, m_emitter);
}

void CEffectAudio::OnTransformChanged() {
    // A host's emitter follows the host by itself, and moving it from here would shift the host's
    // own sounds.
    if (!m_host && !IsStopping())
        ReemitAtOwnPosition();
}

bool CEffectAudio::OnAttach(const EffectAttach&, uint32_t) {
    if (!m_host) {
        Stop();
        return false;
    }
    if (m_emitter && m_ownEmitter)
        m_emitter->Release();
    // Borrowed from the host: with m_ownEmitter false, Release and a later attach leave it alone.
    m_emitter = m_host->GetHostEmitter();
    m_ownEmitter = false;
    if (!m_emitter) {
        Stop();
        return false;
    }
    ModeStep();
    // Covers a sound that began before the attachment and still plays on the earlier emitter.
    if (m_sound)
        s_audio->AttachScript(m_sound, m_emitter);
    return true;
}

void CEffectAudio::OnDetach() {
    // The host's emitter stays the host's; a playing sound moves to one of
    // the effect's own at its own position.
    m_emitter = nullptr;
    m_ownEmitter = false;
    // The pointer had to be cleared first: ReemitAtOwnPosition creates an emitter, and moves the
    // sound to it, only when it finds none.
    if (m_sound && !IsStopping())
        ReemitAtOwnPosition();
}

// Reached from OnStop, OnDestroy and the destructor, so the flag makes later calls do nothing.
void CEffectAudio::Release() {
    if (m_released)
        return;
    m_released = true;
    const EffectAudioData* data = Data();
    if (data && data->mode == EFFECT_AUDIO_MODE_KEYED && m_handle)
        s_audio->StopKeyed(m_def->emitterKey, m_handle);
    if (m_sound) {
        // Mode 0 gives up its reference without stopping the sound, which belongs to the host.
        if (!data || data->mode == EFFECT_AUDIO_MODE_SCRIPT)
            s_audio->StopScript(m_sound);
        m_sound->Release();
        m_sound = nullptr;
    }
    if (m_emitter && m_ownEmitter)
        m_emitter->Release();
    m_emitter = nullptr;
}

}  // namespace EffectClient
