#pragma once
// One cinematic as the game sees it: a named scene file the engine cinema
// loads and plays, with the game's state around it: whether the server
// wants to hear of its end, whether its start waits until the game-load
// view is left, the audio snapshot it holds while it plays and the
// listeners of the playing cinema scene. It is the scene's host: the
// engine tells it that the scene is ready, paused, finished or failed.
//
// The cinematic context (CinCliContext.h) makes and owns every cinematic;
// a cinematic ends through it.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Basics/String.h"
#include "Engine/Cinema/CinScene.h"

namespace CinematicClient {

class CContext;
class CLimitedCinematic;
struct Definition;
struct LimitedDefinition;

// The listeners of a cinematic (the playing cinema scene).
class ICinematicNotify {
public:
    virtual void OnCinematicContinue() {}
    // The cinematic goes: the listener drops its pointer; it need not
    // unregister.
    virtual void OnCinematicDestroy() {}
    virtual void OnCinematicEnd() {}
    // The scene waits for the player to go on.
    virtual void OnCinematicPrompt() {}

protected:
    ~ICinematicNotify() = default;
};

// Play flags of a start (the server's and the definitions').
constexpr uint32_t PLAY_FLAG_NO_CONTROLS = 0x01;   // as stored: hides the skip controls
constexpr uint32_t PLAY_FLAG_HIDE_CONTROLS = 0x02;
constexpr uint32_t PLAY_FLAG_LIMITED = 0x04;       // the whole low byte: a dialogue scene
constexpr uint32_t PLAY_FLAG_ALTERNATE_SKIP = 0x08;
constexpr uint32_t PLAY_FLAG_STORY = 0x10;
constexpr uint32_t PLAY_FLAG_SECONDARY_TEXT = 0x20;

class CCinematic final : private Cinema::ISceneNotify {
public:
    static constexpr uint32_t FLAG_FAILED = 0x1;
    static constexpr uint32_t FLAG_HIDE_CONTROLS = 0x2;
    static constexpr uint32_t FLAG_NO_SNAPSHOT = 0x4;
    static constexpr uint32_t FLAG_START_REQUESTED = 0x8;
    static constexpr uint32_t FLAG_READY = 0x10;
    static constexpr uint32_t FLAG_REPORT_END = 0x20;
    static constexpr uint32_t FLAG_PENDING = 0x40;
    static constexpr uint32_t FLAG_LIMITED = 0x80;
    static constexpr uint32_t FLAG_WORLD_VIEW_HELD = 0x100;
    static constexpr uint32_t FLAG_ALTERNATE_SKIP = 0x200;
    static constexpr uint32_t FLAG_STORY = 0x400;
    static constexpr uint32_t FLAG_SECONDARY_TEXT = 0x800;
    static constexpr uint32_t FLAG_BEGUN = 0x1000;  // Begin has run

    CCinematic(CContext* context, const Definition* definition, const char16_t* fileName, bool performance,
               uint32_t playFlags);
    ~CCinematic();
    CCinematic(const CCinematic&) = delete;
    CCinematic& operator=(const CCinematic&) = delete;

    // What the playing scene and the context ask.
    void Continue();
    void Stop();
    bool IsLimited() const { return (m_flags & FLAG_LIMITED) != 0; }
    // The dialogue scene's lines; nothing without one.
    void GoToLine(uint32_t line);
    void NextLine();
    void TogglePause();
    void PreviousLine();
    void RestartLines();
    unsigned GetLineCount() const;
    void RegisterNotify(ICinematicNotify* notify);
    void UnregisterNotify(ICinematicNotify* notify);
    bool IsRegistered(const ICinematicNotify* notify) const;
    bool HidesControls() const { return (m_flags & FLAG_HIDE_CONTROLS) != 0; }
    bool UsesAlternateSkip() const { return (m_flags & FLAG_ALTERNATE_SKIP) != 0; }

    // The context's side. Start creates the scene and begins it unless the
    // game-load view shows (it is then pending until Begin).
    void Start(float startTime, uint32_t starAgentId, bool reportEnd, uint32_t playFlags);
    void Begin();
    void End(bool skipped);
    void ClearPending() { m_flags &= ~FLAG_PENDING; }
    bool HasBegun() const { return (m_flags & FLAG_BEGUN) != 0; }
    // The dialogue scene's lines start on top of the scene; a start
    // without a definition is logged and the scene plays on.
    void StartLimited(const LimitedDefinition* definition, uint8_t startLine);
    // Once a frame: the dialogue scene's lines; the cinematic ends (not
    // skipped) once the last of them has played.
    void Advance(float seconds);
    CLimitedCinematic* GetLimited() const { return m_limited; }

    const Definition* GetDefinition() const { return m_definition; }
    const char16_t* GetFileName() const { return m_fileName.Str(); }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetStarAgentId() const { return m_starAgentId; }
    Cinema::CScene* GetScene() const { return m_scene; }
    bool IsEnded() const { return m_ended; }

private:
    void OnFinished(Cinema::CScene*) override;
    void OnReady(Cinema::CScene*) override;
    void OnLoadFailed(Cinema::CScene*) override;
    void OnPaused(Cinema::CScene*) override;
    // The scene's texts: a dialogue scene's selector texts ("LcText01" to
    // "LcText08"), a definition's texts ("CinText01" on), which arrive in
    // the scene's text table decoded.
    int ProvidesTexts(Cinema::CScene*) override;
    uint32_t GetTextId(Cinema::CScene*, uint64_t name) override;
    // The local player's race ("PlayerRace") and sex ("PlayerSex") as
    // tokens, and the party's size ("PartySize", 1 without a party).
    bool GetHostToken(Cinema::CScene*, uint64_t name, uint64_t* out) override;
    bool GetHostNumber(Cinema::CScene*, uint64_t name, float* out) override;
    // A dialogue scene's actor of a place (LcPlaceActorToken) is the model
    // of the actor in it; none without one.
    bool QueryActorModel(Cinema::CScene*, uint64_t actor, void** model, float* scale) override;
    // A definition's text's voice-over files (its text id for the first),
    // for the default speaker or the race its token names; a dialogue
    // scene's lines speak through its line sequence and answer none here.
    bool GetTextVoice(Cinema::CScene*, uint32_t textId, Cinema::SceneVoice* out) override;
    bool GetResourceVoice(Cinema::CScene*, uint32_t index, uint64_t speaker, Cinema::SceneVoice* out) override;
    bool DefinitionVoice(uint32_t n, uint64_t speaker, Cinema::SceneVoice* out) const;
    static void OnDefinitionText(void* param, const char16_t* text);
    void DecodeDefinitionTexts();
    template <class F>
    void Tell(F call);
    void HoldWorldView();

    CContext* m_context;
    const Definition* m_definition;
    Cinema::CScene* m_scene = nullptr;
    TString<char16_t> m_fileName;
    uint32_t m_flags = 0;
    float m_startTime = 0.0f;
    uint32_t m_starAgentId = 0;
    bool m_performance;
    bool m_ended = false;
    TArray<ICinematicNotify*> m_notifier;
    CLimitedCinematic* m_limited = nullptr;
    struct TextRequest {
        CCinematic* cinematic;
        uint32_t position;
    };
    TArray<TextRequest*> m_textRequests;
};

// The first string id of a definition's texts in the scene's text table
// (the selectors of a dialogue scene take 1 to 8).
constexpr uint32_t CINEMATIC_TEXT_FIRST_ID = 100;
// The scene's name of a definition's text n (1-based, up to 15); 0 past it.
uint64_t CinematicTextName(uint32_t n);

}  // namespace CinematicClient
