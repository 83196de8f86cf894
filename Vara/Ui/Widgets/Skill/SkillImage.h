#pragma once
// The square skill icon: one skill with everything a player reads off it at
// a glance (recharge and ammunition sweeps with the recharge tint, the
// border or the two auto-slot borders, lack of energy, hover and press, the
// activation animation, the equipped mark, the skill and slot locks, the
// unlock wipe, the warrior stage, the flip when the skill changes, the key
// label and the small indicator under the icon). It keeps no game state:
// its owner (a skill bar slot, a pet bar, a choice list) reads the game and
// pushes the state in; the image draws and animates it.
//
// Made with FrameCreate(SkillImageProc) or CtlInstanceCreateChild; with
// FRAME_STYLE_INSTANCE_PRESET the create parameter's first word is the
// ISkillImageNotify. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

// Told while the flip has passed its midpoint (every update until it
// lands): the owner may show the new skill now.
class ISkillImageNotify {
public:
    virtual void OnFlipPassedMidpoint() {}

protected:
    ~ISkillImageNotify() = default;
};

enum SkillImageFlag : uint32_t {
    SKILL_IMAGE_FLAG_ENERGY_IS_NEEDED = 0x1,
    SKILL_IMAGE_FLAG_INPUT_IS_HOVERING = 0x2,
    SKILL_IMAGE_FLAG_INPUT_IS_PRESSED = 0x4,
    SKILL_IMAGE_FLAG_SKILL_IS_UNUSABLE = 0x10,
    SKILL_IMAGE_FLAG_OUT_OF_RANGE = 0x20,
    SKILL_IMAGE_FLAG_PRESS_SHRINK = 0x40,
    SKILL_IMAGE_FLAG_RECHARGE_IS_ACTIVE = 0x80,
    SKILL_IMAGE_FLAG_AMMUNITION_RECHARGE_IS_ACTIVE = 0x100,
    SKILL_IMAGE_FLAG_FLIP_IS_ACTIVE = 0x200,
    SKILL_IMAGE_FLAG_SKILL_IS_ACTIVATING = 0x400,
    SKILL_IMAGE_FLAG_SKILL_IS_EQUIPPED = 0x800,
    SKILL_IMAGE_FLAG_SKILL_IS_LOCKED = 0x1000,
    SKILL_IMAGE_FLAG_SKILL_IS_UNLOCKING = 0x2000,
    SKILL_IMAGE_FLAG_SLOT_IS_LOCKED = 0x4000,
    SKILL_IMAGE_FLAG_KEY_LABEL_HIDDEN = 0x8000,
    SKILL_IMAGE_FLAG_ALTERNATE_ANIMATION = 0x10000,
    SKILL_IMAGE_FLAG_GREYED_OUT = 0x20000,
};

// Children of the image.
enum SkillImageChild : uint32_t {
    SKILL_IMAGE_CHILD_ATTENTION = 0,
    SKILL_IMAGE_CHILD_ATTENTION_FLIP = 1,
    SKILL_IMAGE_CHILD_KEY_LABEL = 2,
    SKILL_IMAGE_CHILD_TOOLTIP = 3,
};

// Art (archive file ids).
namespace SkillImageArt {
constexpr uint32_t ICON_MASK = 0x30716;
constexpr uint32_t EMPTY_ICON = 0x30714;
constexpr uint32_t SWEEP = 0x30718, SWEEP_ORDER = 0x30719;
constexpr uint32_t BORDER[3] = {0x30713, 0x30711, 0x30712};
constexpr uint32_t ENERGY_NEEDED = 0x30717;
constexpr uint32_t READY = 0x3071C;
constexpr uint32_t HOVER = 0x30715;
constexpr uint32_t PRESSED = 0x3071B;
constexpr uint32_t PRESSED_GROUND = 0x30700;
constexpr uint32_t UNUSABLE = 0x3070C;
constexpr uint32_t ACTIVATION_SHEET = 0x3071A;
constexpr uint32_t EQUIPPED = 0x3070A;
constexpr uint32_t SKILL_LOCKED = 0x3070D;
constexpr uint32_t SLOT_LOCKED = 0x305E3;
constexpr uint32_t INDICATOR_SHEET = 0x30704;
constexpr uint32_t UNLOCK_REMAINING = 0x30721;
constexpr uint32_t UNLOCK_FILLED = 0x3070B;
constexpr uint32_t WARRIOR_FILL[3] = {0x304A0, 0x304A1, 0x304A2};
constexpr uint32_t WARRIOR_GLOW[3] = {0x304A3, 0x304A4, 0x304A5};
}  // namespace SkillImageArt

// Colours.
constexpr uint32_t SKILL_IMAGE_TINT_NORMAL = 0xFF0D0D0D;
constexpr uint32_t SKILL_IMAGE_TINT_FASTER = 0xFF3AA105;
constexpr uint32_t SKILL_IMAGE_TINT_SLOWER = 0xFFBCF4F1;
constexpr uint32_t SKILL_IMAGE_AMMUNITION_COLOR = 0xC8FFFFFF;
constexpr uint32_t SKILL_IMAGE_OUT_OF_RANGE_COLOR = 0xFF911302;
constexpr uint32_t SKILL_IMAGE_LOCK_REASON_0_COLOR = 0xFF911302;
constexpr uint32_t SKILL_IMAGE_LOCK_OTHER_COLOR = 0xFF000000;
// No lock reason given.
constexpr int32_t SKILL_IMAGE_LOCK_REASONS = 1;
constexpr uint32_t SKILL_IMAGE_NO_SLOT = UINT32_MAX;

// The input action whose key a skill bar slot's label shows; 0 for a slot
// without one (10, 11, 17 and past the bar).
uint32_t SkillImageSlotAction(uint32_t slot);
// The key label of a binding text: a text of four or more characters reads
// as the ellipsis alone.
bool SkillImageKeyLabelIsShort(const char16_t* text);
// The key bound to an input action in one of its forms, as the binding
// context words it, into out (size characters); empty without a binding
// or when the text engine cannot carry the key's name.
void SkillImageActionKeyName(uint32_t actionId, uint32_t form, char16_t* out, uint32_t size);

void SkillImageProc(const FrameMsgHeader* hdr, void* in, void* out);

class SkillImage final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SkillImageProc;

    const void* GetSkillDef() const { return m_skillDef; }
    void SetAmmunitionRecharge(bool active, float ratio);
    void SetBorderStyle(int32_t style);
    void SetGreyedOut(bool on);
    void EnableMouseInput();
    void SetEnergyNeeded(bool on) { SetFlag(SKILL_IMAGE_FLAG_ENERGY_IS_NEEDED, on); }
    void StartFlip(bool on);
    void SetHovering(bool on) { SetFlag(SKILL_IMAGE_FLAG_INPUT_IS_HOVERING, on); }
    void SetPressed(bool on) { SetFlag(SKILL_IMAGE_FLAG_INPUT_IS_PRESSED, on); }
    void SetUnusable(bool on) { SetFlag(SKILL_IMAGE_FLAG_SKILL_IS_UNUSABLE, on); }
    // Reasons of 1 and more are refused (the reason stays).
    void SetLockReason(int32_t reason);
    void SetOutOfRange(bool on) { SetFlag(SKILL_IMAGE_FLAG_OUT_OF_RANGE, on); }
    void SetPressShrink(bool on) { SetFlag(SKILL_IMAGE_FLAG_PRESS_SHRINK, on); }
    // rate: the recharge rate scale (below 1 slower, above faster).
    void SetRecharge(bool active, float ratio, float rate);
    // A slot without an input action is refused; hide drops the label.
    void SetSkillbarSlot(uint32_t slot, bool hide);
    void SetSkill(const void* skillDef, bool alternate);
    void SetActivating(bool on);
    void SetEquipped(bool on) { SetFlag(SKILL_IMAGE_FLAG_SKILL_IS_EQUIPPED, on); }
    void SetSkillLocked(bool on) { SetFlag(SKILL_IMAGE_FLAG_SKILL_IS_LOCKED, on); }
    // 0 to 1; unlocking shows strictly between.
    void SetUnlockRatio(float ratio);
    void SetSlotLocked(bool locked, bool animate);
    // 0 none, 1 to 3.
    void SetWarriorStage(uint32_t stage);

    uint32_t GetFlags() const { return m_flags; }
    int32_t GetLockReason() const { return m_lockReason; }
    int32_t GetBorderStyle() const { return m_borderStyle; }
    uint32_t GetSkillbarSlot() const { return m_skillbarSlot; }
    float GetFlipValue() const { return m_flipValue; }
    // The tint the recharge sweep shows now.
    uint32_t GetRechargeTint() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

private:
    void SetFlag(uint32_t flag, bool on);
    void Update(float dt);
    void UpdateKeyLabel();
    void Draw(const Rect2f& frameRect);
    void DrawNormal(const Rect2f& R, const Rect2f& A, const Rect2f& K);
    void DrawLocked(const Rect2f& R, const Rect2f& A, const Rect2f& K);
    void DrawUnlocking(const Rect2f& R, const Rect2f& A, const Rect2f& K);
    void DrawIcon(uint32_t layer, const Rect2f& rect);
    void DrawSweep(uint32_t layer, const Rect2f& rect, float ratio, uint32_t color);
    bool MoveSweep(uint32_t layer, float ratio);
    void DrawBorder(uint32_t layer, const Rect2f& rect);
    bool DrawWarrior(uint32_t layer, const Rect2f& R);
    void DrawKeyBar(uint32_t layer, const Rect2f& K);
    void DrawUnlockWipe(uint32_t layer, const Rect2f& R, const Rect2f& A);
    void DrawArt(uint32_t layer, const Rect2f& rect, uint32_t file, uint32_t kind, uint32_t color = 0xFFFFFFFF);
    Rect2f Flipped(const Rect2f& rect) const;

    int32_t m_borderStyle = 0;
    float m_activationTime = 0;
    uint32_t m_flags = SKILL_IMAGE_FLAG_PRESS_SHRINK;
    int32_t m_lockReason = SKILL_IMAGE_LOCK_REASONS;
    uint32_t m_skillbarSlot = SKILL_IMAGE_NO_SLOT;
    uint32_t m_tintStart = SKILL_IMAGE_TINT_NORMAL, m_tintTarget = SKILL_IMAGE_TINT_NORMAL;
    float m_tintBlend = 1;
    float m_rechargeRate = 1, m_rechargeRatio = 0;
    float m_ammunitionRatio = 0;
    // The layers the last drawing put the two sweeps on (0: not drawn), so a
    // sweep that only moves is set on its model without drawing anew.
    uint32_t m_drawnRechargeLayer = 0, m_drawnAmmunitionLayer = 0;
    const void* m_skillDef = nullptr;
    float m_flipSmooth = 0.2f, m_flipValue = 0, m_flipTarget = 1, m_flipVelocity = 0;
    float m_unlockRatio = 1;
    uint32_t m_warriorStage = 0;
    float m_timeMs = 0;
};

inline SkillImage* SkillImageGet(uint32_t frameId) {
    return frameId ? static_cast<SkillImage*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
