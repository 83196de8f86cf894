// The character-create sequence set over the cinema context.

#include "Vara/Ui/Scenes/ScnCinemaSequences.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Cinema/CinContext.h"
#include "Services/Token/Token.h"
#include "Vara/Ui/Scenes/ScnCharCreate.h"

namespace {

// FileConvertIdToPath is given no buffer size, so this must not be less than FILE_ID_PATH_CHARS.
constexpr unsigned SEQUENCE_PATH_CHARS = 260;

ScnCharCreateSequenceHost s_sequenceHost = {};

// Holds one scene per slot, with slot 0 for the base sequence, and is the listener for all of
// them. Load fills the slots, each OnReady checks whether the set is complete, and the host is
// told once per Load. Release empties the slots so that a later Load starts afresh.
class CCharCreateSequenceSet final : private Cinema::ISceneNotify {
public:
    ~CCharCreateSequenceSet() { Release(); }

    void Load() {
        Cinema::CContext* cinema = Cinema::CinemaContextGet();
        if (!cinema->IsInitialized())
            return;
        // Every Load reports again, even when the scenes are all kept from an earlier one.
        m_told = false;
        for (unsigned slot = 0; slot < SCN_CINEMA_PROFESSION_SLOTS; ++slot) {
            const uint32_t file = FileOf(slot);
            // Skips slots without a file, such as slot 10, and those already holding a scene,
            // which would otherwise lose its reference.
            if (!file || m_scenes[slot])
                continue;
            char16_t path[SEQUENCE_PATH_CHARS];
            if (s_sequenceHost.filePath)
                s_sequenceHost.filePath(file, path, SEQUENCE_PATH_CHARS);
            else
                FileConvertIdToPath(file, 0, path);
            m_scenes[slot] = cinema->LoadScene(path, this);
        }
        // Covers the cases OnReady cannot: when every scene was already loaded no event follows,
        // and a scene ready inside LoadScene is not yet in its slot, so the check made then finds
        // the set incomplete.
        TellIfLoaded();
    }

    void Release() {
        // Testing before the decrement lets the unsigned index run from 10 down to 0 without
        // wrapping round.
        for (unsigned i = SCN_CINEMA_PROFESSION_SLOTS; i-- > 0;) {
            Cinema::CScene* scene = m_scenes[i];
            // The slot is emptied before the scene is stopped, so anything called back meanwhile
            // no longer finds it in the set.
            m_scenes[i] = nullptr;
            if (!scene)
                continue;
            // Once the context has gone, the scene is out of its list: only
            // this reference is left to let go.
            if (Cinema::CinemaContextGet()->IsInitialized())
                scene->Stop();
            scene->Release();
        }
        m_told = false;
    }

    void SetScene(uint32_t frameId) { m_scene = frameId; }

    void Forget(const void* model) {
        for (Cinema::CScene* scene : m_scenes)
            if (scene)
                scene->ForgetActorModel(model);
    }

    Cinema::CScene* Get(unsigned slot) const { return slot < SCN_CINEMA_PROFESSION_SLOTS ? m_scenes[slot] : nullptr; }

    // Complete means that each slot with a file holds a scene that is at least ready and not idle.
    // With the present table that is ten scenes, slots 0 to 9. A single missing one makes the
    // answer false, as does a set without files.
    bool AllLoaded() const {
        bool any = false;
        for (unsigned slot = 0; slot < SCN_CINEMA_PROFESSION_SLOTS; ++slot) {
            if (!FileOf(slot))
                continue;
            const Cinema::CScene* scene = m_scenes[slot];
            if (!scene || scene->GetState() < Cinema::SCENE_STATE_READY || scene->IsIdle())
                return false;
            any = true;
        }
        return any;
    }

private:
    static uint32_t FileOf(unsigned slot) {
        // The table has 0 in slot 0, so the base sequence must be answered before the lookup.
        if (slot == 0)
            return SCN_CINEMA_FILE_CREATE_BASE;
        // The festival hook is asked at each call, but a slot that is already loaded keeps its
        // scene if the answer changes; only a Release and a new Load swap the file.
        if (slot == 8 && s_sequenceHost.festival && s_sequenceHost.festival())
            return SCN_CINEMA_FILE_CREATE_PROFESSION_8_FESTIVAL;
        return SCN_CINEMA_FILE_CREATE_PROFESSION[slot];
    }

    void TellIfLoaded() {
        if (m_told || !AllLoaded())
            return;
        // Set before the hook is called, so that a hook leading back here does not cause a second
        // report.
        m_told = true;
        if (s_sequenceHost.loaded)
            s_sequenceHost.loaded();
    }

    void OnReady(Cinema::CScene*) override { TellIfLoaded(); }
    // A sequence that cannot load keeps the set from being told complete:
    // the file is outside data, so the log says which one.
    void OnLoadFailed(Cinema::CScene* scene) override {
        // The slot is found by the scene's pointer; a scene that fails before LoadScene returns is
        // not in a slot yet and is not logged here.
        for (unsigned slot = 0; slot < SCN_CINEMA_PROFESSION_SLOTS; ++slot)
            if (m_scenes[slot] == scene)
                LogPrintfA(LOG_ERROR, "character create: sequence %u (file %u) could not be loaded", slot,
                           FileOf(slot));
    }

    // The sequences stage the scene's doll and pet and ask it the race;
    // without a scene they get no answer.
    bool QueryActorModel(Cinema::CScene*, uint64_t actor, void** model, float* scale) override {
        for (uint32_t which : {SCN_CHAR_CREATE_ACTOR_DOLL, SCN_CHAR_CREATE_ACTOR_PET})
            if (actor == ScnCharCreateActorCode(which))
                return ScnCharCreateActorModel(m_scene, which, model, scale);
        return false;
    }
    bool GetHostToken(Cinema::CScene*, uint64_t name, uint64_t* out) override {
        *out = 0;
        // The race is asked for only when the name matches; for other names the caller gets false
        // and a zero token.
        return name == ScnCharCreateRaceQueryCode() && ScnCharCreateRaceName(m_scene, out);
    }

    Cinema::CScene* m_scenes[SCN_CINEMA_PROFESSION_SLOTS] = {};
    bool m_told = false;
    // The frame id of the character-create scene that answers the queries, not a cinema scene like
    // those in m_scenes; 0 means none.
    uint32_t m_scene = 0;
};

CCharCreateSequenceSet& Set() {
    // Built on first use and destroyed at process exit. Its destructor releases the scenes,
    // possibly after the cinema context has shut down, hence the check in Release.
    static CCharCreateSequenceSet set;
    return set;
}

}  // namespace

void ScnCharCreateSequenceSetHost(const ScnCharCreateSequenceHost& host) { s_sequenceHost = host; }

void CharCreateLoadSequences() { Set().Load(); }

void CharCreateReleaseSequences() { Set().Release(); }

Cinema::CScene* CharCreateSequence(unsigned slot) { return Set().Get(slot); }

bool CharCreateSequencesLoaded() { return Set().AllLoaded(); }

void CharCreateSequencesSetScene(uint32_t frameId) { Set().SetScene(frameId); }

void CharCreateSequencesForget(const void* model) {
    // A null model is not passed on, so callers need not check whether they have one.
    if (model)
        Set().Forget(model);
}

void ScnSequenceCommand(Cinema::CScene* sequence, const char16_t* command) {
    if (sequence)
        (void)sequence->SendCommand(Token64(command).Bits(), Token64().Bits());
}

void ScnSequenceSetFloat(Cinema::CScene* sequence, const char16_t* variable, float value) {
    if (sequence)
        sequence->SetVariableNumber(Token64(variable).Bits(), value);
}

void ScnSequenceSetToken(Cinema::CScene* sequence, const char16_t* variable, uint64_t token) {
    if (sequence)
        sequence->SetVariableToken(Token64(variable).Bits(), token);
}
