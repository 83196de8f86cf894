#pragma once
// The small frames the HUD roots make beside their bars:
// - HudLeft: a fixed 165 x 90 space left of the skill bar that follows the
//   controlled character and knows whether the pointer is over it; it
//   draws nothing.
// - HudAnimOverlay: a full-width sweep over the HUD that plays when the
//   character enters one of its two HUD animation states: two pairs of
//   springs, each drawing a band of two masks while it moves.
// - BrixHubButton: the mode HUD's icon button on an instance map; after a
//   confirmation box it asks the instance context to take the player back
//   to the last public map (a press alone never leaves).
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"

namespace Ui {

constexpr float HUD_LEFT_WIDTH = 165, HUD_LEFT_HEIGHT = 90;
constexpr float HUD_ANIM_WIDTH = 1024, HUD_ANIM_HEIGHT = 256;
constexpr uint32_t HUD_LEFT_FLAG_MOUSE_INSIDE = 0x10;

void HudLeftProc(const FrameMsgHeader* hdr, void* in, void* out);
void HudAnimOverlayProc(const FrameMsgHeader* hdr, void* in, void* out);
void BrixHubButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

class CHudLeft final : public CtlInstanceBase, private CharClient::IContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = HudLeftProc;

    CharClient::CCharacter* GetCharacter() const { return m_character; }
    bool IsMouseInside() const { return m_flags & HUD_LEFT_FLAG_MOUSE_INSIDE; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnControlledCharacterChanged(CharClient::CCharacter* previous) override;

    CharClient::CCharacter* m_character = nullptr;
    uint32_t m_flags = 0;
    bool m_registered = false;
};

// One critically damped spring toward its target.
struct HudSpring {
    float smooth = 0, value = 0, target = 0, velocity = 0;
    void Step(float dt);
};

// The sweep's band for a spring value: drawn only when it lies on the art
// (upper >= 1e-6 and lower <= 0.999999).
struct HudSweepBand {
    float lower = 0, upper = 0;
    bool drawn = false;
};
HudSweepBand HudSweepBandOf(float value, float scale, float offset);

class CHudAnimOverlay final : public CtlInstanceBase, private CharClient::ICharacterNotify {
public:
    static constexpr FrameProc FRAME_PROC = HudAnimOverlayProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    enum : uint32_t { SPRING_A, SPRING_B, SPRING_C, SPRING_D, SPRINGS };

    CHudAnimOverlay();
    ~CHudAnimOverlay() override;

    // The bound character entered a HUD animation state (1 or 2) from
    // `previous`; a state entered again restarts nothing.
    void OnHudAnimationState(uint32_t previous, uint32_t state);
    const HudSpring& GetSpring(uint32_t i) const { return m_springs[i]; }
    CharClient::CCharacter* GetCharacter() const { return m_character; }
    void Advance(float dt);

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnDestroy() override;

private:
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;
    void OnHudAnimationStateChanged(CharClient::CCharacter* character, uint32_t previous) override;
    void Draw(const Rect2f& rect);

    HudSpring m_springs[SPRINGS];
    CharClient::CCharacter* m_character = nullptr;
};

enum : uint32_t {
    HUD_HUB_CHILD_BUTTON = 0,
    HUD_HUB_CHILD_CONFIRM = 1,
    HUD_HUB_TEXT_TITLE = 242552,
    HUD_HUB_TEXT_MESSAGE = 48707,
    HUD_HUB_TEXT_BUTTON = 49022,
};
constexpr float HUD_HUB_SIZE = 40;

// Where the hub button's confirmation goes (null: the instance context).
void BrixHubButtonSetReturn(bool (*returnToLastMap)());

class CBrixHubButton final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = BrixHubButtonProc;

    uint32_t GetButton() const { return FrameGetChild(m_frameId, HUD_HUB_CHILD_BUTTON); }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
};

}  // namespace Ui
