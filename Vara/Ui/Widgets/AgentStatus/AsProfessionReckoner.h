#pragma once
// The Reckoner's profession display: the two legends the character can
// channel as two legend slots (skill-bar slots 16 and 12) that trade places
// when the legends are swapped and glide back over a third of a second, the
// swap button (input action 31, or a left click), the energy bar with the
// current legend's look, its percentage and the chevrons of the energy's
// upkeep rate, and the skill frame of skill-bar slot 13. Below the level of
// restriction 29 the slot-12 legend and the swap button stay hidden.
//
// The profession bar (AsProfession.h) makes it for profession 9 with the
// agent id as create parameter. Client context thread only.

#include <cstdint>

#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfessionMeters.h"
#include "Vara/World/Input/IbContext.h"

namespace Ui::AgentStatus {

constexpr uint32_t AS_RECKONER_ACTION_SWAP = 31;
constexpr uint32_t AS_RECKONER_RESTRICTION = 29;
constexpr uint32_t AS_RECKONER_TEXT_PERCENT = 49787;
constexpr uint32_t AS_RECKONER_TEXT_REFUSED = 48175;
constexpr float AS_RECKONER_SWAP_SECONDS = 0.333f;
constexpr float AS_RECKONER_SLOT_SIZE = 42;
// No legend yet.
constexpr uint32_t AS_RECKONER_NO_LEGEND = 17;

// Art.
constexpr uint32_t AS_RECKONER_ART_BASE = 589716, AS_RECKONER_ART_MASK = 589717;
constexpr uint32_t AS_RECKONER_ART_EDGE = 589722, AS_RECKONER_ART_HIGHLIGHT = 589734;
constexpr uint32_t AS_RECKONER_ART_CHEVRON = 589720, AS_RECKONER_ART_CHEVRON_LIT = 589719,
                   AS_RECKONER_ART_CHEVRON_OUTER = 589721;
constexpr uint32_t AS_RECKONER_ART_CAP = 589718;
constexpr uint32_t AS_RECKONER_ART_SLOT = 198420, AS_RECKONER_ART_SLOT_LIGHT = 348980;
// The legend slots' borders: the slot-16 legend's warm edge, the slot-12
// one's cooler one.
constexpr uint32_t AS_RECKONER_BORDER_COLOR = 0xFFC8A060, AS_RECKONER_BORDER_COLOR_12 = 0xFF8890A0;
constexpr uint32_t AS_RECKONER_ART_BUTTON = 196341, AS_RECKONER_ART_FLASH = 589733;

// A legend state's (11 to 16) icon and energy look (0 for another state).
uint32_t AsReckonerLegendIcon(uint32_t state);
uint32_t AsReckonerLegendEnergyArt(uint32_t state);
// Upkeep chevron i (-5 to -1 left, 1 to 5 right) under an energy rate: 0
// unlit, 1 lit, 2 lit as the outermost. Those on the rate's side are lit up
// to the rate's magnitude to the nearest whole number.
uint32_t AsReckonerChevron(int i, float rate);
// The energy percentage shown for a fraction: the nearest whole number.
uint32_t AsReckonerPercent(float value);

void AsProfessionReckonerProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsReckonerEnergyBarProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsReckonerLegendSlotProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsReckonerSwapButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsProfessionReckoner;

// Child 0: the energy of the legend in use.
class CAsReckonerEnergyBar final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsReckonerEnergyBarProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr uint32_t CHILD_TEXT = 0;
    static constexpr float SMOOTH_TIME = 0.1f;
    // Tweens the rate over |new - old| / 10 * 0.6 s.
    void SetRate(float rate);
    void SetState(uint32_t state);
    float GetValue() const { return m_value; }
    float GetRate() const { return m_rate; }
    uint32_t GetState() const { return m_state; }
    uint32_t GetShownPercent() const { return m_percent; }
    // Where the two drifting textures stand (they start at random points).
    void SetDrift(float x0, float y0, float x1, float y1) {
        m_offsets[0][0] = x0, m_offsets[0][1] = y0, m_offsets[1][0] = x1, m_offsets[1][1] = y1;
    }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    const CharClient::CProfession* Record() const;
    void Step(float dt);
    void Draw(const Rect2f& rect);

    float m_value = 0, m_target = 0, m_velocity = 0;
    float m_offsets[2][2] = {};
    float m_rate = 0;
    uint32_t m_state = AS_RECKONER_NO_LEGEND;
    uint32_t m_percent = 0xFFFFFFFF;
};

// Children 3 (slot 16) and 4 (slot 12): one legend's skill frame, framed,
// lit while the legend group is hovered or the swap is held.
class CAsReckonerLegendSlot final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsReckonerLegendSlotProc;
    static constexpr uint32_t CHILD_BORDER = 0, CHILD_ATTENTION = 1, CHILD_SKILL = 3;
    void SetSlot(uint32_t slot, CharClient::CCharacter* character);
    uint32_t GetSlot() const { return m_slot; }
    // The legend's icon as an attention animation (child 1).
    void PlayAttention(uint32_t iconFile);
    void SetPressed(bool pressed);
    void SetHovered(bool hovered);
    bool IsHovered() const;
    float GetPressLight() const { return m_press; }

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_slot = 0;
    float m_hover = 0, m_press = 0;
};

// Child 1: the swap button.
class CAsReckonerSwapButton final : public CtlInstanceBase, private CharClient::ISkillbarNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsReckonerSwapButtonProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr uint32_t CHILD_LABEL = 2;
    static constexpr float GLOW_SECONDS = 0.15f, TURN_SECONDS = 0.5f, PRESS_SMOOTH = 0.02f;
    void Press();
    void Release(bool inside);
    void Flourish();
    void FlourishEnd();
    void SetGroupHover(bool hovered);
    void SetSkillbar(CharClient::CSkillbar* skillbar);
    void UpdateLabel();
    bool IsHovered() const { return FrameHasMouseFocus(m_frameId); }
    float GetGlow() const { return m_glow; }
    float GetRotation() const { return m_rotation; }
    float GetPress() const { return m_press; }
    bool IsFlourishing() const { return m_flourish; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnSkillbarDestroyed(CharClient::CCharacter*) override;
    CAsProfessionReckoner* Display() const;
    void GlowTo(float target);
    void Draw(const Rect2f& rect);

    CharClient::CSkillbar* m_skillbar = nullptr;
    float m_press = 0, m_pressTarget = 0, m_pressVelocity = 0;
    float m_glow = 0, m_rotation = 0;
    bool m_groupHover = false, m_flourish = false;
};

class CAsProfessionReckoner final : public CAsProfessionDisplay,
                                    private CharClient::IProfessionNotify,
                                    private CharClient::IProfessionReckonerNotify,
                                    private CharClient::ICoreStatsNotify,
                                    private CharClient::ISkillbarNotify,
                                    private InputBinding::IContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsProfessionReckonerProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE, FRAME_MSG_MOUSE_FOCUS_MOVED};
    static constexpr uint32_t CHILD_ENERGY = 0, CHILD_SWAP = 1, CHILD_SKILL = 2, CHILD_LEGEND_16 = 3,
                              CHILD_LEGEND_12 = 4;
    // The legends mechanic the energy bar reads (null: none).
    const CharClient::CProfession* Reckoner() const { return m_reckoner; }
    float GetSwapProgress() const { return m_swap; }
    // Where a legend slot stands with the swap progress s (0 at rest).
    static float LegendX(uint32_t slot, float x0, float s);

    // From the swap button: a press, and a release (inside: over the button).
    void OnSwapPressed();
    void OnSwapReleased(bool inside);

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Init() override;
    // IProfessionNotify
    void OnProfessionStateChanged(CharClient::CProfession*, uint32_t previous) override;
    void OnProfessionDestroyed(CharClient::CProfession*) override;
    // IProfessionReckonerNotify
    void OnLegendsChanged(CharClient::CProfession*, bool swapped) override;
    void OnEnergyChanged(CharClient::CProfession*, float value, float maximum, float rate) override;
    void OnReckonerDestroyed(CharClient::CProfession*) override;
    // ICoreStatsNotify
    void OnLevelChanged(CharClient::CCharacter*, uint32_t) override { ShowRestricted(); }
    void OnCoreStatsUnreport(CharClient::CCharacter*) override;
    // ISkillbarNotify
    void OnSlotSkillChanged(CharClient::CCharacter*, uint32_t slot, const void* oldSkill) override;
    void OnSkillbarDestroyed(CharClient::CCharacter*) override;
    // IContextNotify
    void OnActionActivate(uint32_t action) override;
    void OnActionRelease(uint32_t action) override;

    void ShowRestricted();
    void HoverSync();
    void Unregister();
    template <class T>
    T* ChildAs(uint32_t code) const {
        const uint32_t child = Child(code);
        return child ? static_cast<T*>(FrameGetInstance(child)) : nullptr;
    }

    CharClient::CCharacter* m_character = nullptr;
    CharClient::CProfession* m_reckoner = nullptr;
    CharClient::CSkillbar* m_skillbar = nullptr;
    CharClient::CCoreStats* m_coreStats = nullptr;
    bool m_input = false, m_hovered = false;
    float m_swap = 0;
};

}  // namespace Ui::AgentStatus
