#pragma once
// The buffs on one agent (boons, conditions and other effects) as a strip
// of icons, one per buff skill, grouped by category: each with its duration
// clock, its stack count, a pop-in when it appears and blinking when it is
// about to run out, and a tooltip for the stack under the mouse; a modifier
// click links the buff into the chat. The bar follows the agent's combatant
// through ICombatantNotify. The target frames make one per target; the HUD
// root makes the controlled character's own (style 16). CAsBuffIcon shows a
// single buff skill with the same tooltip. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Char/Cli/CharCliCombatant.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    AS_BUFF_STYLE_NO_CLOCK = 0x200,
    AS_BUFF_STYLE_ONE_LINE = 0x400,
    AS_BUFF_STYLE_MAIN_ONLY = 0x800,  // only categories 0 and 2
    AS_BUFF_STYLE_SHRINK = 0x1000,
    AS_BUFF_STYLE_FROM_RIGHT = 0x2000,
};

constexpr float AS_BUFF_CELL = 32;
constexpr uint32_t AS_BUFF_POP_IN_MS = 350;
constexpr uint32_t AS_BUFF_BLINK_MS = 5300;
// The count at which a stack shows "!" (at scale 0.75: the smaller one);
// a stack keeps at most the larger number of instances and counts the rest.
constexpr uint32_t AS_BUFF_COUNT_LIMIT = 1000, AS_BUFF_COUNT_LIMIT_SMALL = 100;
constexpr uint32_t AS_BUFF_EXCLUDED_DEFAULT = 0x4020, AS_BUFF_EXCLUDED_MAIN_ONLY = 0xFFFFFFFA;
// Categories 4, 6, 8, 13 and 15: shown on the controlled agent, hidden on
// others while the PvP game hides them.
constexpr uint32_t AS_BUFF_PVP_CATEGORIES = 0xA150;
constexpr uint32_t AS_BUFF_CATEGORY_BOON = 0, AS_BUFF_CATEGORY_CONDITION = 2;
constexpr uint32_t AS_BUFF_CLOCK_ART_A = 16974613, AS_BUFF_CLOCK_ART_B = 16976664;
constexpr uint32_t AS_BUFF_ICON_DEFAULT = 16976084;

// What the bar reads of a buff skill.
struct AsBuffSkill {
    const void* skillDef = nullptr;
    uint32_t skillId = 0;
    uint32_t icon = 0;       // the icon's file id (0: none)
    uint32_t category = 0;   // 0 to 31
    uint32_t stacking = 0;   // 0 duration, 1 intensity, 2 the longest
    const char16_t* name = nullptr;         // plain text (null: none)
    const char16_t* description = nullptr;  // plain text (null: none)
};
// The skill record's buff facts; false when it names no buff block.
bool AsBuffSkillOf(const void* skillDef, AsBuffSkill* out);
// The installed reader (null: the content's own); tests install theirs.
using AsBuffSkillReader = bool (*)(const void* skillDef, AsBuffSkill* out);
void AsBuffSetSkillReader(AsBuffSkillReader reader);

struct AsBuffInstance {
    uint32_t id = 0;
    uint32_t start = 0;     // ms
    uint32_t duration = 0;  // ms
};

struct AsBuffStack {
    AsBuffSkill skill;
    TArray<AsBuffInstance> instances;
    // Every instance the server applied and has not removed; past the limit
    // only the count grows.
    uint32_t count = 0;
    uint32_t firstSeen = 0;
    uint32_t remainingAtChange = 0;
    uint32_t source = 0;  // the agent of the latest instance
};

// The groups the bar draws, in order: A category 0, B the others, C
// category 2.
enum : uint32_t { AS_BUFF_GROUP_A, AS_BUFF_GROUP_B, AS_BUFF_GROUP_C, AS_BUFF_GROUPS };
uint32_t AsBuffGroupOf(uint32_t category);

// The stacks of one bar, by skill id and in their groups' arrival order.
class CAsBuffStacks {
public:
    CAsBuffStacks() = default;
    ~CAsBuffStacks() { Clear(); }
    CAsBuffStacks(const CAsBuffStacks&) = delete;
    CAsBuffStacks& operator=(const CAsBuffStacks&) = delete;

    // An instance; its stack is made when missing (first seen: the start
    // time when rebuilding, else now). True when a stack was made.
    bool Add(const AsBuffSkill& skill, uint32_t instanceId, uint32_t start, uint32_t duration, uint32_t source,
             bool rebuild, uint32_t now);
    // The server's changes of an instance the bar does not hold are
    // ignored (false).
    bool Refresh(uint32_t skillId, uint32_t instanceId, uint32_t now);
    bool SetDuration(uint32_t skillId, uint32_t instanceId, uint32_t duration, uint32_t now);
    bool Remove(uint32_t skillId, uint32_t instanceId, uint32_t now);
    void Clear();

    unsigned Count() const { return m_sorted.Count(); }
    const AsBuffStack* Find(uint32_t skillId) const;
    const TArray<AsBuffStack*>& Group(uint32_t group) const { return m_groups[group]; }
    unsigned GroupCount(uint32_t group) const { return m_groups[group].Count(); }
    unsigned NonEmptyGroups() const;
    unsigned LargestGroup() const;

    // The remaining time of a stack at now: for stacking type 0 the first
    // instance's plus the whole of the others', else the longest.
    static uint32_t Remaining(const AsBuffStack& stack, uint32_t now);

private:
    AsBuffStack* FindMutable(uint32_t skillId) const;
    unsigned LowerBound(uint32_t skillId) const;

    TArray<AsBuffStack*> m_sorted;
    TArray<AsBuffStack*> m_groups[AS_BUFF_GROUPS];
};

// The scale of a bar with the stacks: smaller from the 6th stack on with
// style 0x1000, 0.75 x base from the 10th.
float AsBuffEffectiveScale(float base, unsigned stacks, bool shrink);
// The count text of a stack (empty: none): "%d" for an intensity stack of
// two or more, "!" from the limit.
void AsBuffCountText(const AsBuffStack& stack, float scale, char16_t out[8]);
// The icon's alpha at remaining time r: 0.4 on the blink's off beats under
// 5.3 s.
float AsBuffBlinkAlpha(uint32_t remainingMs);
// The pop-in of a stack at now: 0 once over, else t in (0, 1].
float AsBuffPopIn(uint32_t firstSeen, uint32_t now);

void AsBuffProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsBuff final : public CtlInstanceBase, private CombatClient::ICombatantNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsBuffProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    virtual void SetAgent(uint32_t agentId);
    virtual void SetScale(float scale);
    virtual void SetHighlightSkill(const void* skillDef);

    uint32_t GetAgent() const { return m_agent; }
    const CAsBuffStacks& GetStacks() const { return m_stacks; }
    uint32_t GetExcluded() const { return m_excluded; }
    float GetScale() const { return m_scale; }
    // The stack under a point of the frame (null: none).
    const AsBuffStack* StackAt(float x, float y) const;
    // The frame's tooltip child (0: none).
    uint32_t GetTooltip() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override { (void)record; }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnBuffActivated(CombatClient::ICombatant* combatant, const CombatClient::BuffData& buff) override;
    void OnBuffAdded(CombatClient::ICombatant* combatant, const CombatClient::BuffData& buff) override;
    void OnBuffUpdated(CombatClient::ICombatant* combatant, const CombatClient::BuffData& buff) override;
    void OnBuffRemoved(CombatClient::ICombatant* combatant, const CombatClient::BuffData& buff) override;
    void OnCombatantDestroyed(CombatClient::ICombatant* combatant) override;

    bool Shown(const AsBuffSkill& skill) const;
    void AddBuff(const CombatClient::BuffData& buff, bool rebuild);
    void Rebuild();
    void Changed();
    void Draw(const Rect2f& rect);
    void DrawStack(const AsBuffStack& stack, const Rect2f& cell, uint32_t now);
    void MouseDown(const FrameMouseRecord& record);
    void RefreshTooltip();
    Rect2f m_content{0, 0, 0, 0};

    uint32_t m_agent = 0;
    CombatClient::ICombatant* m_combatant = nullptr;
    CAsBuffStacks m_stacks;
    uint32_t m_highlight = 0;
    uint32_t m_excluded = AS_BUFF_EXCLUDED_DEFAULT;
    bool m_dirty = false;
    bool m_mouseIn = false;
    float m_baseScale = 1, m_scale = 1;
    Coord2f m_mouse{0, 0};
};

// The tooltip of one buff: its name, its description, who applied it and
// the time it has left (or, counting up, the time it has run).
void AsBuffTipProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsBuffTip final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsBuffTipProc;

    virtual void SetBuff(const AsBuffSkill& skill, uint32_t sourceAgent, uint32_t ms, bool countUp, bool fixed);

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
};

// A single buff skill's icon with the buff's tooltip.
void AsBuffIconProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsBuffIcon final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsBuffIconProc;

    virtual void SetSkill(const void* skillDef);

    void OnMeasure(FrameMeasureRecord* record) override;
    void OnDestroy() override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    const void* m_skillDef = nullptr;
};

}  // namespace Ui::AgentStatus
