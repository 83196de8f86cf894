// The model's audio: one emitter placed at the model's transform, at most one
// audio script playing on it, the mute flags of the model and of its linked
// children, and the timed parameters that animations pass to the script,
// held back while the script is not ready.

#include <cmath>
#include <limits>

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelInt.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Drives a model's sound through a replaceable audio port, keeping per-model state in a component
// allocated on first need. Starting a script first ensures an emitter exists, then replaces the
// running script and pushes the model's scale, orientation and position. Without a port no emitter
// is created, and without an emitter no script starts. Mute changes go to the model's own emitter
// and are passed to linked children as a separate inherited flag. Releasing the audio gives back
// the held references and deletes the component.
IModelAudioPort* s_audioPort = nullptr;

constexpr uint32_t AUDIO_PENDING_MAX = 8;
constexpr float AUDIO_UNBOUNDED = std::numeric_limits<float>::max();

struct AudioPendingEntry {
    uint64_t key;
    float start;
    float end;
};

// Measures only the first column of the 3x4 matrix, so a non-uniform scale is represented by that
// one axis. For example, a first column of (0, 2, 0) gives 2.
float AudioTransformScale(const float m[12]) { return std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]); }

}  // namespace

struct ModelAudioComponent final : IModelAudioTransform {
    explicit ModelAudioComponent(CModel* owner) : model(owner) {}
    bool GetBonePosition(uint32_t tokenLow, uint32_t tokenHigh, float position[3]) override {
        Coord3f p;
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. Halves high 1 and low 2 join to 0x100000002.
        if (!model->GetWorldBonePositionByToken(uint64_t{tokenHigh} << 32 | tokenLow, &p)) {
            position[0] = position[1] = position[2] = 0.0f;
            return false;
        }
        position[0] = p.x;
        position[1] = p.y;
        position[2] = p.z;
        return true;
    }

    ModelAudioEmitter* emitter = nullptr;  // referenced
    ModelAudioScript* script = nullptr;    // referenced
    uint32_t value = 0;  // the audio mode
    CModel* model;
    float lastPosition[3] = {0, 0, 0};
    // While not 0 the emitter stays at the last position (the link tree's
    // bounds centre).
    float holdRadius = 0.0f;
    const char16_t* scriptName = nullptr;  // borrowed
    uint32_t pendingCount = 0;
    AudioPendingEntry pending[AUDIO_PENDING_MAX];
};

void ModelSetAudioPort(IModelAudioPort* port) { s_audioPort = port; }

// Creates the component even when no port is set, so a value can be stored before any emitter
// exists.
static ModelAudioComponent* AudioGetComponent(CModel* model) {
    if (!model->m_audioc)
        model->m_audioc = MemNew<ModelAudioComponent>(model->m_memCategories.ids[0], model);
    return model->m_audioc;
}

static ModelAudioEmitter* AudioEnsureEmitter(CModel* model) {
    ModelAudioComponent* audio = AudioGetComponent(model);
    if (!audio->emitter && s_audioPort) {
        audio->emitter = s_audioPort->EmitterCreate((model->m_flags & MODEL_FLAG_AUDIO_MUTED) != 0, audio);
        if (audio->emitter) {
            // SetAudioValue can only notify an existing emitter, so a nonzero value stored earlier
            // is applied here.
            if (audio->value)
                s_audioPort->EmitterSetImportant(audio->emitter, true);
            // Must follow the assignment of the emitter, because the update reads it from the
            // component to send the first position.
            model->UpdateAudioTransform();
        }
    }
    return audio->emitter;
}

// May create the emitter. A non-null result carries an added reference that the caller must
// release.
ModelAudioEmitter* CModel::GetAudioEmitter() {
    ModelAudioEmitter* emitter = AudioEnsureEmitter(this);
    if (emitter)
        s_audioPort->EmitterAddRef(emitter);
    return emitter;
}

bool CModel::IsAudioMuted() const { return (m_flags & MODEL_FLAG_AUDIO_MUTED) != 0; }

// Unlike GetAudioEmitter this creates nothing; a non-null result likewise carries a reference for
// the caller to release.
ModelAudioScript* CModel::GetAudioScript() const {
    if (!m_audioc || !m_audioc->script)
        return nullptr;
    s_audioPort->ScriptAddRef(m_audioc->script);
    return m_audioc->script;
}

void CModel::ReleaseAudio() {
    ModelAudioComponent* audio = m_audioc;
    if (!audio)
        return;
    if (audio->emitter) {
        // The emitter was created with a pointer to this component, and callers of GetAudioEmitter
        // may still hold references to it, so it is shut down before the component is deleted.
        s_audioPort->EmitterShutdown(audio->emitter);
        s_audioPort->EmitterRelease(audio->emitter);
    }
    if (audio->script) {
        s_audioPort->ScriptStop(audio->script);
        s_audioPort->ScriptRelease(audio->script);
    }
    MemDelete(audio);
    m_audioc = nullptr;
}

void CModel::PlayAudioScript(const char16_t* name) {
    if (!name)
        return;
    ModelAudioEmitter* emitter = AudioEnsureEmitter(this);
    // Not null here, since ensuring the emitter creates the component even when no emitter
    // results.
    ModelAudioComponent* audio = m_audioc;
    if (audio->script) {
        s_audioPort->ScriptStop(audio->script);
        s_audioPort->ScriptRelease(audio->script);
        audio->script = nullptr;
    }
    if (!emitter)
        return;  // no audio engine emitter: the model stays silent
    // Bit 0 carries the model's own mute and bit 1 the start option, so a muted model with the
    // option passes 3.
    const uint32_t flags =
        ((m_flags & MODEL_FLAG_AUDIO_MUTED) ? 1u : 0u) | ((m_flags & MODEL_FLAG_AUDIO_START_OPTION) ? 2u : 0u);
    audio->script = s_audioPort->ScriptStart(emitter, name, flags);
    audio->scriptName = name;
    if (!audio->script)
        return;
    s_audioPort->ScriptSetScale(audio->script, AudioTransformScale(m_transform));
    s_audioPort->ScriptPlay(audio->script);
    UpdateAudioTransform();
}

void CModel::SetAudioMuted(bool muted) {
    if (muted)
        m_flags |= MODEL_FLAG_AUDIO_MUTED;
    else
        m_flags &= ~MODEL_FLAG_AUDIO_MUTED;
    if (m_audioc && m_audioc->emitter)
        s_audioPort->EmitterSetMuted(m_audioc->emitter, muted);
    TArray<CModel*> children;
    GetLinkedChildren(true, &children);
    for (CModel* child : children)
        child->SetAudioInherited(muted);
}

void CModel::SetAudioInherited(bool muted) {
    if (muted)
        m_flags |= MODEL_FLAG_AUDIO_MUTED_INHERITED;
    else
        m_flags &= ~MODEL_FLAG_AUDIO_MUTED_INHERITED;
    // The child's own mute outlives the parent's: when the parent unmutes, a child muted by itself
    // stays silent.
    if (m_audioc && m_audioc->emitter)
        s_audioPort->EmitterSetMuted(m_audioc->emitter, muted || (m_flags & MODEL_FLAG_AUDIO_MUTED));
}

bool CModel::HasAudioScript() const { return m_audioc && m_audioc->script; }

void CModel::SetAudioValue(uint32_t value) {
    ModelAudioComponent* audio = AudioGetComponent(this);
    // Only a crossing between zero and nonzero reaches the emitter: 0 to 2 does, 1 to 3 does not.
    const bool changed = (audio->value != 0) != (value != 0);
    audio->value = value;
    if (changed && audio->emitter)
        s_audioPort->EmitterSetImportant(audio->emitter, value != 0);
}

void CModel::UpdateAudioTransform() {
    ModelAudioComponent* audio = m_audioc;
    if (!audio || !s_audioPort)
        return;
    if (audio->script)
        s_audioPort->ScriptSetScale(audio->script, AudioTransformScale(m_transform));
    if (!audio->emitter)
        return;
    const float position[3] = {m_transform[3], m_transform[7], m_transform[11]};
    // A bad translation leaves the emitter at its last position and orientation, though the
    // script's scale has already been sent.
    if (!std::isfinite(position[0]) || !std::isfinite(position[1]) || !std::isfinite(position[2])) {
        Log(LOG_ERROR, "%s", "The audio transform's translation is NaN or Inf");
        return;
    }
    const float axis[3] = {m_transform[1], m_transform[5], m_transform[9]};
    s_audioPort->EmitterSetOrientation(audio->emitter, axis);
    // While held, the stored position is left alone but still sent below; orientation keeps
    // following the model.
    if (audio->holdRadius == 0.0f)
        for (int i = 0; i < 3; ++i)
            audio->lastPosition[i] = position[i];
    s_audioPort->EmitterSetPosition(audio->emitter, audio->lastPosition);
}

// Keeps a parameter for a script that is not ready: a window per key, at
// most AUDIO_PENDING_MAX keys.
static void AudioBuffer(ModelAudioComponent* audio, const ModelAudioParam& param) {
    const float start = param.flag ? param.c : param.a - param.c;
    // Times are stored relative to c, so the later flush passes a zero offset. Without the flag, a
    // = 5, b = 9, c = 2 gives the window 3 to 7.
    const float end = param.b - param.c;
    for (uint32_t i = 0; i < audio->pendingCount; ++i) {
        AudioPendingEntry& entry = audio->pending[i];
        if (entry.key != param.key)
            continue;
        // An unbounded window absorbs all later ones for its key, and an empty new window does not
        // disturb the stored one.
        if (entry.end == AUDIO_UNBOUNDED || start == end)
            return;
        // Tests whether the stored start lies in the new window. With 3 to 7 stored, a new 1 to 5
        // contains 3 and makes the key unbounded, while 4 to 8 does not and replaces it.
        if (entry.start >= start && entry.start <= end) {
            entry.start = -AUDIO_UNBOUNDED;
            entry.end = AUDIO_UNBOUNDED;
        } else {
            entry.start = start;
            entry.end = end;
        }
        return;
    }
    // Once the table is full, a ninth distinct key is dropped silently; keys already present can
    // still be updated.
    if (audio->pendingCount < AUDIO_PENDING_MAX)
        audio->pending[audio->pendingCount++] = {param.key, start, end};
}

void CModel::SetAudioParameters(uint32_t count, const ModelAudioParam* params) {
    ModelAudioComponent* audio = m_audioc;
    if (!audio || !audio->script)
        return;
    ModelAudioScript* script = audio->script;
    if (!s_audioPort->ScriptIsReady(script)) {
        for (uint32_t i = 0; i < count; ++i)
            AudioBuffer(audio, params[i]);
        return;
    }
    // Held windows go out before this call's parameters, so newer values for the same key arrive
    // last. This flush happens only here, on the first call that finds the script ready, even one
    // with a count of 0.
    for (uint32_t i = 0; i < audio->pendingCount; ++i) {
        const AudioPendingEntry& entry = audio->pending[i];
        s_audioPort->ScriptSetParam(script, entry.key, entry.end, entry.start, 0.0f);
    }
    audio->pendingCount = 0;
    s_audioPort->ScriptBeginUpdate(script);
    for (uint32_t i = 0; i < count; ++i) {
        const ModelAudioParam& p = params[i];
        s_audioPort->ScriptSetParam(script, p.key, p.b, p.flag ? p.c : p.a, p.c);
    }
    s_audioPort->ScriptEndUpdate(script);
}

// Leaves a script that is already playing in place. Otherwise the name comes from the geometry
// file, or from the first animation bank's file when that name is missing or empty. The unmuting
// comes first, so it also applies to models that play no default audio.
void CModel::PlayDefaultAudio() {
    // An emitter made while the model was muted (a model loaded muted is
    // until its load runs here) sounds again with it, unless a parent mutes it.
    if (m_flags & MODEL_FLAG_AUDIO_MUTED) {
        m_flags &= ~MODEL_FLAG_AUDIO_MUTED;
        if (m_audioc && m_audioc->emitter && !(m_flags & MODEL_FLAG_AUDIO_MUTED_INHERITED))
            s_audioPort->EmitterSetMuted(m_audioc->emitter, false);
    }
    if ((m_audioc && m_audioc->script) || (m_flags & MODEL_FLAG_NO_DEFAULT_AUDIO))
        return;
    const CModelFilePackData* pack = m_geomFile ? m_geomFile->GetPackData() : nullptr;
    const ModelFileDataV65* data = pack ? pack->m_chunkModl : nullptr;
    const char16_t* script = data ? data->soundScript : nullptr;
    if ((!script || !PackTextLength(script)) && m_animationBanks && m_animationBanks->file) {
        const CModelFilePackData* first = m_animationBanks->file->GetPackData();
        const ModelFileDataV65* firstData = first ? first->m_chunkModl : nullptr;
        script = firstData ? firstData->soundScript : nullptr;
    }
    // The file's name may sit at an odd address: it is played from a copy.
    const size_t length = script ? PackTextLength(script) : 0;
    if (!length)
        return;
    TArray<char16_t> copy;
    // One extra element leaves room for the terminator: a name of 5 characters takes 6.
    copy.SetCount(static_cast<unsigned>(length) + 1);
    PackTextCopy(script, copy.Data(), copy.Count());
    PlayAudioScript(copy.Data());
}
