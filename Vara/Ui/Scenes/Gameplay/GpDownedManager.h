#pragma once
// The downed-state part of the gameplay scene: one UI state chosen from
// condition bits of the watched character (the controlled player's, or the
// one the player spectates), and the downed widgets and screen tints that
// every change of state shows, hides or starts. The server drives the bits,
// so a change the table does not allow, a spectate target and camera both
// set, or the delay timer firing late keep the current state and are logged.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Scenes/Gameplay/GpPartFrame.h"

enum GpDownedState : uint32_t {
    GP_DOWNED_SPECTATE_CAMERA = 0,
    GP_DOWNED_PROFESSION = 1,
    GP_DOWNED_GOING_DOWNED = 2,
    GP_DOWNED_DOWNED = 3,
    GP_DOWNED_ALIVE = 4,
    GP_DOWNED_DEFEATED = 5,
    GP_DOWNED_NONE = 6,
};

// Children (child code first + index).
enum GpDownedChild : uint32_t {
    GP_DOWNED_CHILD_OVERLAY = 0,
    GP_DOWNED_CHILD_HEALTH = 1,
    GP_DOWNED_CHILD_PLACED = 2,  // placed when present, never created here
    GP_DOWNED_CHILD_RALLY = 3,
    GP_DOWNED_CHILD_RALLY_BANNER = 4,
    GP_DOWNED_CHILD_SKILLBAR = 5,
    GP_DOWNED_CHILD_DEFEAT = 6,
    GP_DOWNED_CHILDREN = 7,
};

// The map's mode as far as the rally panel goes.
enum GpMapMode : uint32_t { GP_MAP_DEFAULT, GP_MAP_ACTIVITY, GP_MAP_PVP, GP_MAP_OTHER };

// The screen tints (0xAARRGGBB; both tint colours get the colour) and
// their three colour-adjustment values.
struct GpDownedTint {
    uint32_t colour;
    float p0, p1, p2;
};
constexpr GpDownedTint GP_DOWNED_TINT_A{0xFFE7F4FFu, 0.9f, 0.0f, 0.75f};  // defeated
constexpr GpDownedTint GP_DOWNED_TINT_B{0xFFC00000u, 0.25f, 0.0f, 0.75f};  // going down, downed
constexpr GpDownedTint GP_DOWNED_TINT_C{0xFF00AF00u, 0.3f, 0.0f, 0.5f};   // profession state

// Fade times used when the content has no tint timing records.
constexpr float GP_DOWNED_TINT_FADE_IN = 0.5f;
constexpr float GP_DOWNED_TINT_FADE_OUT = 1.0f;
constexpr const char* GP_DOWNED_FADE_IN_GUID = "70AE7EC8-366E-464D-93C6-0F527A420549";
constexpr const char* GP_DOWNED_FADE_OUT_GUID = "169DF970-6083-4974-BC4C-9A69B44F2D0B";

// What the part asks of the character model, the map and the renderer.
// Characters are the character context's ids; 0 is none.
class IGpDownedEnv {
public:
    virtual ~IGpDownedEnv() = default;
    virtual bool HasControlledPlayer() = 0;
    virtual uint32_t PlayerCharacter() = 0;
    virtual uint32_t PlayerState() = 0;
    virtual bool PlayerKeepsTint() = 0;
    virtual bool PlayerSpectating() = 0;
    virtual bool HasSpectateTarget() = 0;
    virtual bool HasSpectateCamera() = 0;
    // The character of the spectate target when it is a character agent.
    virtual uint32_t SpectateTargetCharacter() = 0;

    virtual bool CharDowned(uint32_t character) = 0;
    virtual bool CharDefeated(uint32_t character) = 0;
    virtual bool CharAlive(uint32_t character) = 0;
    virtual uint32_t CharProfessionState(uint32_t character) = 0;
    virtual bool CharOverlayStyle(uint32_t character) = 0;
    virtual void Watch(uint32_t character, bool on) = 0;

    virtual bool InstanceBlocksRally() = 0;
    virtual bool MissionBlocksRally() = 0;
    virtual bool PvpGameBlocksRally() = 0;
    virtual GpMapMode MapMode() = 0;
    virtual bool MapIsWvw() = 0;

    // The widget of a child; null leaves the child out.
    virtual FrameProc ChildProc(uint32_t child) = 0;
    // The screen tint: both colours set to the colour, with its three
    // parameters, fading in; the stop fades out (0: at once).
    virtual void TintStart(uint32_t colour, float p0, float p1, float p2, float fadeIn) = 0;
    virtual void TintStop(float fadeOut) = 0;
    // A content number by its record's GUID; false when there is no record
    // of the number type.
    virtual bool ConfigNumber(const char* guid, float* value) = 0;
};

// Notification kinds the scene hands on (GpPartNotice::kind, a = character).
enum GpDownedNotice : uint32_t {
    GP_DOWNED_NOTICE_CONTROLLED_CHANGED = 1,  // a = the old controlled character
    GP_DOWNED_NOTICE_SPECTATE_CHANGED,
    GP_DOWNED_NOTICE_PLAYER_CHANGED,  // spectate, then the watched character
    GP_DOWNED_NOTICE_DEFEATED,
    GP_DOWNED_NOTICE_GOING_AWAY,
    GP_DOWNED_NOTICE_DOWNED,
    GP_DOWNED_NOTICE_PROFESSION,
    GP_DOWNED_NOTICE_REVIVED,  // b = the revive kind
    GP_DOWNED_NOTICE_TIMER,    // a = the timer id
    GP_DOWNED_NOTICE_ARRANGE,  // record = the Rect2f
};

class CGpDownedManager final : public IGpPart {
public:
    explicit CGpDownedManager(IGpDownedEnv* env) : m_env(env) {}
    ~CGpDownedManager() override;

    void Create(const GpFrameRanges& ranges) override;
    void Notify(const GpPartNotice& notice) override;
    void Destroy() override;

    void Arrange(const Rect2f& rect);
    bool OnTimer(uint32_t timerId);

    uint32_t GetState() const { return m_state; }
    uint32_t GetBits() const { return m_bits; }
    uint32_t GetCharacter() const { return m_character; }
    uint32_t GetChild(uint32_t child) const;

private:
    void SetCharacter(uint32_t character);
    uint32_t ResolveCharacter();
    void UpdateSpectate();
    void Reevaluate();
    void Transition(uint32_t from, uint32_t to);
    void Show(uint32_t child, bool immediate);
    void Hide(uint32_t child);
    void Kill(uint32_t child);
    void ShowRally(bool immediate);
    void ShowDefeat();
    void TintOn(uint32_t which);
    void TintOff();
    void TintOffAtOnce();
    void StartTimer();
    void KillTimer();
    bool IsOurs(uint32_t character) const;

    IGpDownedEnv* m_env;
    uint32_t m_childCodeFirst = 0;
    uint32_t m_character = 0;
    uint32_t m_layerFirst = 0;
    uint32_t m_sceneFrameId = 0;
    uint32_t m_state = GP_DOWNED_NONE;
    uint32_t m_bits = 0;
    uint32_t m_timerFirst = 0;
    bool m_registered = false;
};
