#pragma once
// Character animation slots: four slots (full body and overlay, each current
// and pending) that turn the state machine's and the view's play requests
// into model animations. Commit starts pending requests once per frame with
// a blend-in worked out from what they replace; Update keeps the rates in
// step with the character's speed, applies hit pauses, marks a one-shot
// ended when its blend-out window begins, and keeps the stance letters.
//
// The model side is IAvAnimModel: a play request (the model runtime's
// ModelAnimPlayDesc) started on a layer gives a counted handle.

#include <cstdint>

#include "Engine/Model/ModelAnimControl.h"
#include "Services/Token/Token.h"

// Request flags.
constexpr uint32_t AV_PLAY_LOOP = 0x1;
constexpr uint32_t AV_PLAY_DRIVES_FACING = 0x2;
constexpr uint32_t AV_PLAY_HOLDS = 0x4;  // (state machine) the overlay holds the locomotion
constexpr uint32_t AV_PLAY_IDLE_OVERLAY = 0x8;
constexpr uint32_t AV_PLAY_DEBUG = 0x10;
constexpr uint32_t AV_PLAY_MANUAL_END = 0x20;
constexpr uint32_t AV_PLAY_NO_SPEED_SCALE = 0x40;
constexpr uint32_t AV_PLAY_SYNC = 0x80;
constexpr uint32_t AV_PLAY_STAY_LAYERED = 0x100;
constexpr uint32_t AV_PLAY_RANDOM_START = 0x200;
constexpr uint32_t AV_PLAY_SKILL_TRIGGERS = 0x400;
constexpr uint32_t AV_PLAY_START_AT_END = 0x800;
constexpr uint32_t AV_PLAY_BLEND_PAIR = 0x1000;
constexpr uint32_t AV_SLOT_ENDED = 0x2000;
constexpr uint32_t AV_PLAY_OWN_BLEND_IN = 0x4000;
constexpr uint32_t AV_SLOT_START_FAILED = 0x8000;

constexpr uint32_t AV_FACING_NOTICE = 0x1DE3;
constexpr float AV_HIT_PAUSE_RATE = 0.00001f;

// One playing animation of the model.
class IAvAnimHandle {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual bool IsPlaying() const = 0;  // false once it stopped by itself
    virtual float GetRemainingTime() const = 0;
    virtual float GetPosition() const = 0;
    virtual float GetRate() const = 0;
    virtual void SetRate(float rate) = 0;
    virtual float GetMoveSpeed() const = 0;
    virtual void FadeOut(float seconds) = 0;
    virtual void Stop(bool afterBlendOut) = 0;
    virtual void Notify(uint32_t value) = 0;

protected:
    ~IAvAnimHandle() = default;
};

class IAvAnimModel {
public:
    // Null when the model cannot play it; the handle comes with one reference for the caller.
    virtual IAvAnimHandle* Play(uint32_t layer, const ModelAnimPlayDesc& request, float syncTime) = 0;
    virtual void PlayAdditive(const ModelAnimPlayDesc& request) = 0;

protected:
    ~IAvAnimModel() = default;
};

// What the slots read of the character view.
class IAvCharAnimationHost {
public:
    virtual IAvAnimModel* GetAnimModel() = 0;  // null while there is no model
    virtual uint32_t GetMovementMode() const = 0;
    virtual bool IsWholeBody() const { return false; }  // the character's whole-body query
    virtual bool IsAlive() const { return true; }
    virtual bool IsControlled() const { return false; }
    virtual bool IsFrozen() const { return false; }
    virtual float GetSpeed() const { return 0.0f; }
    virtual float GetModelSpeedScale() const { return 1.0f; }
    virtual bool IsModelLoading() const { return false; }  // loading, or showing its proxy
    virtual bool ModelOverlayTest() const { return true; }
    virtual void OnFacingDriven() {}                       // the motion re-reads its facing
    virtual void PlayWeaponLoops() {}                      // tell the equipment view
    virtual float Random() = 0;                            // [0, 1)

    // Stance inputs.
    virtual bool GetTransformationKind(int* kind) const { (void)kind; return false; }
    virtual bool ShowsEquipment() const { return true; }
    virtual bool IsSpecialStance() const { return false; }
    // The main hand weapon's wield pair, or false without a weapon there.
    virtual bool GetMainHandWield(char* first, char* second) const { (void)first; (void)second; return false; }
    virtual bool OffHandHasWeapon() const { return false; }
    virtual bool HasCompositeAppearance() const { return false; }
    virtual bool IsAlert() const { return false; }

protected:
    ~IAvCharAnimationHost() = default;
};

struct CAvCharAnimationSlot {
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    IAvAnimHandle* handle = nullptr;
    Token64 token;
    uint32_t flags = 0;
    float blendIn = 0.0f;
    float blendOut = 0.0f;
    float length = 0.0f;
    float rate = 1.0f;
    float remaining = 0.0f;
    float syncTime = 0.0f;
    uint32_t channel = 2;
    uint32_t layer = 2;
    uint32_t handleRequired = 0;

    bool HoldsAnimation() const { return token.IsValid(); }
    bool IsFinished() const { return (flags & AV_SLOT_ENDED) || !HoldsAnimation() || (handleRequired && !handle); }
    bool IsActive() const { return !IsFinished(); }
    void Reset();
    void SetHandle(IAvAnimHandle* newHandle);
};

class CAvCharAnimation {
public:
    explicit CAvCharAnimation(IAvCharAnimationHost* host) : m_host(host) { Init(); }
    ~CAvCharAnimation() { Release(); }
    CAvCharAnimation(const CAvCharAnimation&) = delete;
    CAvCharAnimation& operator=(const CAvCharAnimation&) = delete;

    void Init();
    void Release();

    bool PlayFullBody(Token64 token, float length, float blendIn, float blendOut, const float rotation[4],
                      uint32_t flags);
    void PlayOverlay(uint32_t channel, Token64 token, float length, float blendIn, float blendOut, uint32_t flags);
    void PlayFlinch(Token64 token, float length, float blendIn, float blendOut);
    void SetHitPause(float duration, float rate);
    void ClearHitPause() { m_hitPauseLeft = 0.0f; }
    void CancelFullBody() { m_fullPending.Reset(); }
    void MarkEnded(CAvCharAnimationSlot* slot);
    void FadeOutOverlay();
    void EndOverlay();
    void SetOverlayRate(float rate);
    void SetOverlayChannel(uint32_t channel);
    void Restart();
    void Commit();
    void Update(float dt);
    void UpdateStanceLetters();
    void ClearAll();

    // Slot table addressed by (layer 0 full body or 1 overlay, kind 0 pending or 1 current).
    CAvCharAnimationSlot* Slot(unsigned layer, unsigned kind) { return m_table[layer * 2 + kind]; }
    CAvCharAnimationSlot& FullBody() { return m_full; }
    CAvCharAnimationSlot& Overlay() { return m_overlay; }
    CAvCharAnimationSlot& FullBodyPending() { return m_fullPending; }
    CAvCharAnimationSlot& OverlayPending() { return m_overlayPending; }
    bool FullBodyFinished() const { return m_full.IsFinished(); }
    char PrimaryStance() const { return m_stance[0]; }
    char WeaponStance() const { return m_stance[1]; }
    char SecondaryStance() const { return m_stance[2]; }
    bool HitPauseRuns() const { return m_hitPauseLeft > 0.0f; }
    float HitPauseRate() const { return m_hitPauseRate; }

    static float ComputeBlendIn(const CAvCharAnimationSlot& next, const CAvCharAnimationSlot& previous);

private:
    uint32_t OverlayLayer(uint32_t channel, uint32_t flags) const;
    bool StartOverlay(CAvCharAnimationSlot* replaced);
    bool StartFullBody(bool overlayStarted, const CAvCharAnimationSlot& replacedOverlay);
    void ApplyRates(float dt);
    void DetectEnd(CAvCharAnimationSlot* slot, float dt);

    IAvCharAnimationHost* m_host;
    CAvCharAnimationSlot m_full;
    CAvCharAnimationSlot m_overlay;
    CAvCharAnimationSlot m_fullPending;
    CAvCharAnimationSlot m_overlayPending;
    CAvCharAnimationSlot* m_table[4] = {&m_fullPending, &m_full, &m_overlayPending, &m_overlay};
    float m_hitPauseRate = 1.0f;
    float m_hitPauseLeft = 0.0f;
    char m_stance[3] = {'u', 'u', 0};
};
