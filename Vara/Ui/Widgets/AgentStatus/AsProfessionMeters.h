#pragma once
// The profession displays the profession bar (AsProfession.h) hosts: each
// lays out the character's profession skills (skill-bar slots 12 to 16) as
// skill-bar slot frames and draws the profession's resource: the
// Illusionist's pips, the Thief's pips, the Necromancer's fill bar (each
// with a hit area and a tooltip), the Stormcaller's attunement slots of
// which the current one is larger, and the Warrior's three bars.
//
// The bar makes a display with style 0x30, child code 0 and the agent id
// (cast to a pointer) as create parameter. Every display reads the
// character again by that id whenever it draws or steps, so it never
// outlives what it shows. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"

namespace Ui::AgentStatus {

constexpr float AS_PROFESSION_SLOT_SIZE = 40;
constexpr uint32_t AS_PROFESSION_SLOT_STYLE = 0x10;
constexpr uint32_t AS_PROFESSION_TOOLTIP_CHILD = 100;

// Art.
constexpr uint32_t AS_ILLUSIONIST_ART_EMPTY = 197770, AS_ILLUSIONIST_ART_FULL = 197771;
constexpr uint32_t AS_THIEF_ART_EMPTY = 197780, AS_THIEF_ART_FULL = 197781;
constexpr uint32_t AS_NECRO_ART_FRAME = 197776, AS_NECRO_ART_FILL = 197777;
constexpr uint32_t AS_WARRIOR_ART_BASE = 197782, AS_WARRIOR_ART_BASE_STATE = 637087;
constexpr uint32_t AS_WARRIOR_ART_BAR = 197783, AS_WARRIOR_ART_GLOW = 197786;
constexpr uint32_t AS_WARRIOR_ART_STATE_FILL = 637096;
// A white texel: the plain colour of the Illusionist's divider.
constexpr uint32_t AS_PROFESSION_ART_WHITE = 197812;

// Texts.
constexpr uint32_t AS_PROFESSION_TEXT_NUMBER = 49780;
constexpr uint32_t AS_ILLUSIONIST_TEXT_TIP = 205345;
constexpr uint32_t AS_THIEF_TEXT_TIP = 47513;
constexpr uint32_t AS_NECRO_TEXT_TIP = 47703;
constexpr uint32_t AS_WARRIOR_TEXT_VALUES = 46678, AS_WARRIOR_TEXT_TIP = 49254;

// The combat state under which the Warrior's bars turn into their second look.
constexpr uint32_t AS_WARRIOR_STATE = 49;

// The Illusionist's pip strip: where it starts and each pip's side.
struct AsPipStrip {
    float x0, y0, side;
    uint32_t filled, count;
};
AsPipStrip AsIllusionistStrip(uint32_t filled, uint32_t count, bool lastSlotShown);
// The pips a strip draws for a value of the server's (rounded or cut down):
// none for a value that is no number or none, and no more than a strip has
// room for.
constexpr uint32_t AS_PROFESSION_PIPS_MOST = 10;
uint32_t AsProfessionPipCount(float value, bool rounded);
// The Thief's pip i of m: its left edge (the strip (45, 5)-(259, 26)).
float AsThiefPipX(uint32_t i, uint32_t count);
// The Warrior's bar fills from its level (full bars) and the fraction of the
// one being filled.
float AsWarriorBarFill(uint32_t bar, uint32_t level, float fraction);
// "%u / %u (%d%%)": the rounded-up values and the percentage (0 when the
// maximum is 0).
void AsProfessionFormatValues(float current, float maximum, char16_t (&out)[64]);

// The shared part of every display.
class CAsProfessionDisplay : public CtlInstanceBase {
public:
    CharClient::CCharacter* GetCharacter() const;
    CharClient::CProfession* GetRecord() const;
    uint32_t GetAgent() const { return m_agent; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

protected:
    // A slot frame for the skill-bar slot at the child code.
    uint32_t CreateSlot(uint32_t code, uint32_t slot, float opacity = 1.0f, int depth = -1);
    // The slot frame at the child code, placed by its centre.
    void PlaceSlot(uint32_t code, float cx, float cy, float size = AS_PROFESSION_SLOT_SIZE) const;
    bool SlotHolds(uint32_t slot) const;
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void ShowTip(const char16_t* coded);

    virtual void Init() {}
    virtual void Step(float dt) { (void)dt; }
    virtual void Draw(const Rect2f& rect) { (void)rect; }
    // The hit area (empty: none).
    virtual Rect2f HitArea() const { return Rect2f{0, 0, 0, 0}; }
    virtual void Hover() {}

    uint32_t m_agent = 0;
};

void AsProfessionGuardianProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsProfessionEngineerProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsProfessionElementalProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsProfessionIllusionistProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsProfessionThiefProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsProfessionNecroProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsProfessionWarriorProc(const FrameMsgHeader* hdr, void* in, void* out);

// Three slots (12 to 14).
class CAsProfessionGuardian final : public CAsProfessionDisplay {
public:
    static constexpr FrameProc FRAME_PROC = AsProfessionGuardianProc;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void Init() override;
};

// Five slots, each shown while the mechanic lets its slot be used.
class CAsProfessionEngineer final : public CAsProfessionDisplay {
public:
    static constexpr FrameProc FRAME_PROC = AsProfessionEngineerProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void Init() override;
    void Step(float dt) override;
};

// The four attunements (profession states 1 to 4, slots 12 to 15); the
// current one's slot grows to 48, the others stand at 32.
class CAsProfessionElemental final : public CAsProfessionDisplay {
public:
    static constexpr FrameProc FRAME_PROC = AsProfessionElementalProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr float SMOOTH_TIME = 0.1f, LARGE = 48, SMALL = 32;
    float GetSize(uint32_t attunement) const { return attunement < 4 ? m_size[attunement] : 0; }
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMeasure(FrameMeasureRecord* record) override;

private:
    void Init() override;
    void Step(float dt) override;
    void Targets();
    uint32_t m_state = 0;
    bool m_held[4] = {};
    float m_size[4] = {}, m_target[4] = {}, m_velocity[4] = {};
};

// Five slots and a strip of pips (filled of count).
class CAsProfessionIllusionist final : public CAsProfessionDisplay {
public:
    static constexpr FrameProc FRAME_PROC = AsProfessionIllusionistProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    AsPipStrip Strip() const;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void Init() override;
    void Step(float dt) override;
    void Draw(const Rect2f& rect) override;
    Rect2f HitArea() const override;
    void Hover() override;
};

// Two slots and a row of pips that falls smoothly and rises at once.
class CAsProfessionThief final : public CAsProfessionDisplay {
public:
    static constexpr FrameProc FRAME_PROC = AsProfessionThiefProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr float SMOOTH_TIME = 0.05f;
    float GetShown() const { return m_value; }
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void Init() override;
    void Step(float dt) override;
    void Draw(const Rect2f& rect) override;
    Rect2f HitArea() const override { return Rect2f{45, 5, 259, 26}; }
    void Hover() override;
    float m_value = 0, m_target = 0, m_velocity = 0;
};

// Five slots that fade with their skills, a fill bar and its number.
class CAsProfessionNecro final : public CAsProfessionDisplay {
public:
    static constexpr FrameProc FRAME_PROC = AsProfessionNecroProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr float SMOOTH_TIME = 0.1f;
    static constexpr uint32_t CHILD_TEXT = 5;
    float GetShown() const { return m_value; }
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void Init() override;
    void Step(float dt) override;
    void Draw(const Rect2f& rect) override;
    Rect2f HitArea() const override { return Rect2f{-5, 1, 222, 23}; }
    void Hover() override;
    void SetNumber(float value);
    float m_value = 0, m_target = 0, m_velocity = 0;
    float m_number = -1;
    // Bits 0 to 4: slots 12 to 16 held a skill at the last step.
    uint32_t m_held = 0;
};

// Three bars that fill one after the other (the resource's full bars and the
// fraction of the next), pulsing when full; the slot of skill-bar slot 12
// (dimmed until the resource or combat state 49 makes it usable) and of slot
// 13 (shown only while it holds a skill, which narrows the bars). Under
// combat state 49 the bars flip into their second look, a fill of the whole
// resource.
class CAsProfessionWarrior final : public CAsProfessionDisplay {
public:
    static constexpr FrameProc FRAME_PROC = AsProfessionWarriorProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr uint32_t BARS = 3;
    // The record's resource as the Warrior reads it: the full bars, the
    // fraction of the one being filled, current and maximum.
    struct Levels {
        uint32_t level;
        float fraction, current, maximum;
    };
    static Levels LevelsOf(const CharClient::CProfession* record);
    float GetEmpty(uint32_t bar) const { return bar < BARS ? m_empty[bar] : 0; }
    float GetBurst() const { return m_burst; }
    float BarWidth() const { return m_slot13 ? 200.0f : 256.0f; }
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void Init() override;
    void Step(float dt) override;
    void Draw(const Rect2f& rect) override;
    Rect2f HitArea() const override { return Rect2f{-5, -25, -5 + BarWidth(), 39}; }
    void Hover() override;
    float m_empty[BARS] = {}, m_emptyVelocity[BARS] = {};
    float m_presence[BARS] = {}, m_presenceVelocity[BARS] = {};
    float m_burst = 0, m_burstVelocity = 0;
    float m_elapsed = 0;
    float m_flip = 0;
    bool m_state = false, m_slot13 = false;
    bool m_brightened = false, m_dimmed = false, m_shown13 = false, m_hidden13 = false;
    uint32_t m_level = 4;
};

}  // namespace Ui::AgentStatus
