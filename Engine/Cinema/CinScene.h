#pragma once
// A playing cinematic: one loaded scene file turned into sequences (named
// timelines with their own clocks) that own one content per track group and
// a camera manager. The cinema context advances every scene once a frame;
// the scene's state machine takes it from loading through preparing and
// playing to finished. Hosts drive a scene through its operations and hear
// from it through their listener.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Cinema/CinSceneContent.h"
#include "Engine/Cinema/CinTracks.h"

class CFileHandle;
class IPackFile;

namespace Cinema {

class CCameraMgr;
class CScene;

enum SceneState : uint32_t {
    SCENE_STATE_FAILED = 0,
    SCENE_STATE_REQUESTED = 1,
    SCENE_STATE_LOADING = 2,
    SCENE_STATE_PREPARING = 3,
    SCENE_STATE_LOADED = 4,
    SCENE_STATE_READY = 5,
    SCENE_STATE_PLAYING = 6,
    SCENE_STATE_ENDING = 8,
    SCENE_STATE_FINISHED = 9,
};

// Where another sequence joins the active list when it is played by name.
enum PlayMode : uint32_t {
    PLAY_AT_TAIL = 0,
    PLAY_BEFORE_CURRENT = 1,
    PLAY_AFTER_CURRENT = 2,
    PLAY_AT_TAIL_TOO = 3,
};

// A text's voice as the host gives it: the voice-over line (0: none), a
// second line played in its place when the audio has it (0: none), and the
// identity of the speaker it is spoken for.
struct SceneVoice {
    uint32_t voiceId = 0;
    uint32_t preferredId = 0;
    uint64_t speaker = 0;
};

// The host's listener. Every operation has a do-nothing answer, which is
// what the scene uses once the host has let go of it.
class ISceneNotify {
public:
    virtual void OnMapNotNeeded(CScene*) {}
    virtual void OnFinished(CScene*) {}
    virtual void OnLoadStarted(CScene*) {}
    virtual void OnReady(CScene*) {}
    virtual void OnLoadFailed(CScene*) {}
    // Non-zero when the host accepts to load the client map.
    virtual int LoadClientMap(CScene*, const char16_t* name) {
        (void)name;
        return 0;
    }
    virtual float QueryFloat(CScene*) { return 1.0f; }
    virtual void OnPaused(CScene*) {}
    // The content services (texts, voices, character models) that the text
    // and model contents ask for.
    virtual int ProvidesTexts(CScene*) { return 0; }
    virtual uint32_t GetTextId(CScene*, uint64_t name) {
        (void)name;
        return 0;
    }
    virtual int QueryTenthPosition(CScene*) { return 0; }
    // The voice of the host's text (the id GetTextId gave); false for none.
    virtual bool GetTextVoice(CScene*, uint32_t textId, SceneVoice* out) {
        (void)textId;
        *out = {};
        return false;
    }
    virtual void* BuildCharacterModel(CScene*, uint64_t token, const uint8_t* speciesId, uint64_t appearance,
                                      uint64_t key1, uint64_t key2, uint32_t* flags) {
        (void)token, (void)speciesId, (void)appearance, (void)key1, (void)key2;
        if (flags)
            *flags = 0;
        return nullptr;
    }
    // False when the host has no token or number for the name.
    virtual bool GetHostToken(CScene*, uint64_t name, uint64_t* out) {
        (void)name;
        *out = 0;
        return false;
    }
    virtual const char16_t* GetTextByName(CScene*, uint64_t name) {
        (void)name;
        return nullptr;
    }
    virtual const char16_t* GetSpeakerText(CScene*, uint32_t id) {
        (void)id;
        return nullptr;
    }
    virtual bool GetHostNumber(CScene*, uint64_t name, float* out) {
        (void)name;
        *out = 0;
        return false;
    }
    // The voice of the scene's text resource of the index, spoken by the
    // speaker of the identity (0: none); false for none.
    virtual bool GetResourceVoice(CScene*, uint32_t index, uint64_t speaker, SceneVoice* out) {
        (void)index, (void)speaker;
        *out = {};
        return false;
    }
    // The model the host stages as a named actor (a model content's
    // character token), with the scale it stands at; false when the host
    // has none for the actor, and the content builds the character itself.
    // The model stays the host's: before it lets the model go, the host
    // withdraws it from the scene (CScene::ForgetActorModel).
    virtual bool QueryActorModel(CScene*, uint64_t actor, void** model, float* scale) {
        (void)actor, (void)model, (void)scale;
        return false;
    }

protected:
    ~ISceneNotify() = default;
};

// The scene's own listener: every answer the do-nothing one.
class CSceneOwnNotify final : public ISceneNotify {};

class CSequence {
public:
    CSequence(CScene* scene, const CinSequenceData* data);
    ~CSequence();
    CSequence(const CSequence&) = delete;
    CSequence& operator=(const CSequence&) = delete;

    void Start(float time);
    void Pause();
    void Resume();
    void Seek(float time);
    void Stop();
    // Advances the clock and everything that hangs on it.
    void Update();
    // Fades the sequence and, when asked, stops it once the fade is done.
    void FadeTo(float target, float duration, bool stopAfter);
    // The next marker of the control contents, or a start when stopped.
    void SkipToNextMarker();
    bool RunScript(uint64_t name);

    bool IsRunning() const { return m_clock.Rate() != 0 && m_activeLink.IsLinked(); }
    bool HasEnded() const { return m_clock.Time() >= m_data->length; }
    bool IsStoppedAtStart() const { return !IsRunning() && m_clock.Time() == 0; }
    bool IsInitialized() const { return m_initialized; }
    CContent* FindContent(uint64_t name) const;

    uint64_t GetName() const { return m_data->name; }
    const CinSequenceData& GetData() const { return *m_data; }
    CScene* GetScene() const { return m_scene; }
    CCameraMgr* GetCameraMgr() const { return m_cameraMgr; }
    const TArray<CContent*>& GetContents() const { return m_contentArray; }
    CClock& GetClock() { return m_clock; }
    double GetTime() const { return m_clock.Time(); }
    float GetFade() const { return m_fade.Value(); }
    bool HasSolo() const { return m_solo; }
    bool HasPostProcess() const { return m_hasPostProcess; }
    void SetPlaySpeed(float speed) { m_playSpeed = speed; }

    TLink<CSequence> m_activeLink;

private:
    CScene* m_scene;
    const CinSequenceData* m_data;
    TArray<CContent*> m_contentArray;
    TList<CContent> m_contentList;
    TDictionary<uint64_t, CContent*> m_contentHash;
    CCameraMgr* m_cameraMgr = nullptr;
    CClock m_clock;
    float m_playSpeed = 1.0f;
    bool m_solo = false;
    bool m_hasPostProcess = false;
    bool m_initialized = false;
    bool m_stopPending = false;
    CFade m_fade;
};

class CScene {
public:
    explicit CScene(ISceneNotify* listener);

    // A load from a file name (through the file layer) or from a pack-file
    // image; false when it failed at once (the scene is then in state 0).
    bool LoadFromFile(const char16_t* name);
    bool LoadFromImage(const void* image, uint32_t size);

    void Release();
    void AddRef() { ++m_refCount; }
    uint32_t GetRefCount() const { return m_refCount; }

    bool RunScript(uint64_t scriptName, uint64_t sequenceName);
    void SkipToNextMarker();
    void GetVariableToken(uint64_t name, uint64_t* out);
    void GetVariableNumber(uint64_t name, float* out);
    float GetTime() const;
    bool IsIdle() const { return m_state == SCENE_STATE_FAILED || m_state == SCENE_STATE_FINISHED; }
    bool IsStarted() const { return m_state >= SCENE_STATE_READY; }
    bool IsLoading() const { return m_state >= SCENE_STATE_REQUESTED && m_state <= SCENE_STATE_LOADED; }
    bool AreAllStopped() const;
    bool IsPlaying() const { return m_state == SCENE_STATE_PLAYING && m_playRequested; }
    void PauseAll();
    void Play(float startTime);
    void SetHostValue(uint32_t value) { m_hostValue = value; }
    void SetVariableToken(uint64_t name, uint64_t token);
    void SetVariableNumber(uint64_t name, float number);
    // A command of the host: the scene's script of that name runs on the
    // current sequence, its argument in the token variable
    // CIN_COMMAND_ARGUMENT. False when the scene has no such script (a
    // sequence ignores the commands it does not know) or no sequence yet.
    bool SendCommand(uint64_t name, uint64_t argument);
    // Every model content that shows the host's actor model lets go of it
    // (without releasing it) and asks its host again on its next update.
    void ForgetActorModel(const void* model);
    // The host's actor changed: every model content that shows it (its
    // character token) lets go of what it shows and asks its host again on
    // its next update.
    void RequeryActor(uint64_t actor);
    void Stop();

    // Once a frame from the context.
    void Update(float timeScale);
    // Every sequence of the active list renders its contents for the pass.
    void Render(unsigned pass);

    uint32_t GetState() const { return m_state; }
    CSequence* GetCurrentSequence() const { return m_current; }
    CSequence* FindSequence(uint64_t name) const;
    const TArray<CSequence*>& GetSequences() const { return m_sequences; }
    const TList<CSequence>& GetActiveList() const { return m_activeList; }
    const CinSceneData* GetData() const { return m_data; }
    // Plays another sequence by name; false when absent or already running.
    bool PlaySequence(uint64_t name, uint32_t mode, bool makeCurrent);
    // The host's listener while the host holds the scene, else the scene's own.
    ISceneNotify* Notify();
    ISceneNotify* HostListener() const { return m_listener; }
    // The string tables the context fills: speakers (A) and texts (B).
    void SetString(unsigned table, uint32_t id, const char16_t* text);
    const char16_t* GetString(unsigned table, uint32_t id) const;
    void RemoveString(unsigned table, uint32_t id);

    TLink<CScene> m_link;

private:
    struct Variable {
        float number = 0;
        uint64_t token = 0;
    };

    ~CScene();
    friend struct ::MemAccess;
    bool Parse(const void* image, uint32_t size);
    void FailLoad(bool logLine);
    void MakeCurrent(uint64_t name);
    Variable& FindVariable(uint64_t name);

    uint32_t m_refCount = 0;
    IPackFile* m_pack = nullptr;
    const CinSceneData* m_data = nullptr;
    CFileHandle* m_file = nullptr;
    bool m_fromImage = false;
    uint32_t m_state = SCENE_STATE_FAILED;
    TArray<CSequence*> m_sequences;
    TDictionary<uint64_t, CSequence*> m_sequenceIndex;
    TList<CSequence> m_activeList;
    CSequence* m_current = nullptr;
    ISceneNotify* m_listener;
    CSceneOwnNotify m_ownListener;
    bool m_playRequested = false;
    float m_startTime = 0;
    TDictionary<uint32_t, TArray<char16_t>> m_strings[2];
    TDictionary<uint64_t, Variable> m_variables;
    uint32_t m_hostValue = 0;
};

// The token variable that holds the argument of the command a script runs
// for (CScene::SendCommand): the token of "CommandArg".
inline constexpr uint64_t CIN_COMMAND_ARGUMENT = 0xF2091C16B5E3ull;

// Where a scene's link sits, for the context's scene list.
int SceneListOffset();

}  // namespace Cinema
