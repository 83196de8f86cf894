// The buff bar of an agent and its stacks.

#include "Vara/Ui/Widgets/AgentStatus/AsBuff.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliContext.h"

namespace Ui::AgentStatus {

namespace {

// Shows an agent's buffs as rows of icons, with several instances of one skill gathered in a
// stack. The combatant's notifications edit CAsBuffStacks, which holds the stacks sorted by skill
// id for lookup and grouped by category for drawing. Changes set m_dirty, and the next update
// turns that into a new measure and a fresh tooltip. Measuring, drawing and hit testing must agree
// on the layout, so the last two share ForEachCell. Remaining times are worked out from the clock
// at the moment of use, which is why the bar redraws on each update.
constexpr uint32_t AS_BUFF_TOOLTIP_CHILD = 100;
constexpr uint32_t AS_BUFF_ANCHOR_SELF = 19, AS_BUFF_ANCHOR_HIGHLIGHT = 20;
constexpr uint32_t AS_BUFF_CLICK_EDIT = 2, AS_BUFF_CLICK_SEND = 4;
constexpr Coord2f AS_BUFF_ART_DIMS{32, 32};
// Layers keep the parts in order: the clock's ring goes one below the icon, its darkened part on 8
// and the count on top. A popping icon moves up to 8 and takes its ring to 7.
constexpr uint32_t AS_BUFF_ICON_LAYER = 7, AS_BUFF_ICON_LAYER_POP = 8, AS_BUFF_COUNT_LAYER = 9;
constexpr float AS_BUFF_CLOCK_SHRINK = 0.85f;

// Shared by all buff bars. Null selects AsBuffSkillOf.
AsBuffSkillReader s_skillReader = nullptr;

uint32_t RemainingFirst(const AsBuffInstance& instance, uint32_t now) {
    // The sum and the difference may wrap around 32 bits, and the signed cast still gives the
    // right distance. A start of 0xFFFFFF00 with a duration of 0x200 ends at 0x100; at 0xFFFFFFF0
    // that leaves 0x110, or 272. An end already passed comes out negative and counts as 0.
    const uint32_t end = instance.start + instance.duration;
    const auto left = static_cast<int32_t>(end - now);
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

bool ReadSkill(const void* skillDef, AsBuffSkill* out) {
    return s_skillReader ? s_skillReader(skillDef, out) : AsBuffSkillOf(skillDef, out);
}

}  // namespace

// Stacks that exist keep the skill they were made with; the reader applies from the next skill
// that is read.
void AsBuffSetSkillReader(AsBuffSkillReader reader) { s_skillReader = reader; }

uint32_t AsBuffGroupOf(uint32_t category) {
    if (category == AS_BUFF_CATEGORY_BOON)
        return AS_BUFF_GROUP_A;
    // Whatever is neither boon nor condition falls into group B, unknown categories included.
    return category == AS_BUFF_CATEGORY_CONDITION ? AS_BUFF_GROUP_C : AS_BUFF_GROUP_B;
}

// ---- the stacks ----

unsigned CAsBuffStacks::LowerBound(uint32_t skillId) const {
    // Binary search for the first stack whose skill id is not below the one asked for. The result
    // is Count() when there is none, so it serves as an insert position as well and must be
    // checked before it is used as an index.
    unsigned lo = 0, hi = m_sorted.Count();
    while (lo < hi) {
        const unsigned mid = lo + (hi - lo) / 2;
        if (m_sorted[mid]->skill.skillId < skillId)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

AsBuffStack* CAsBuffStacks::FindMutable(uint32_t skillId) const {
    const unsigned at = LowerBound(skillId);
    return at < m_sorted.Count() && m_sorted[at]->skill.skillId == skillId ? m_sorted[at] : nullptr;
}

const AsBuffStack* CAsBuffStacks::Find(uint32_t skillId) const { return FindMutable(skillId); }

uint32_t CAsBuffStacks::Remaining(const AsBuffStack& stack, uint32_t now) {
    if (!stack.instances.Count())
        return 0;
    uint64_t total = 0;
    // With stacking 0 the instances run one after another: the first counts down while the others
    // wait with their full duration. 3000 left on the first and two waiting with 5000 each make
    // 13000. With other kinds they run side by side and the longest one decides.
    if (stack.skill.stacking == 0) {
        total = RemainingFirst(stack.instances[0], now);
        for (unsigned i = 1; i < stack.instances.Count(); ++i)
            total += stack.instances[i].duration;
    } else {
        for (const AsBuffInstance& instance : stack.instances)
            total = std::max<uint64_t>(total, RemainingFirst(instance, now));
    }
    // The sum is kept in 64 bits and capped, so many long instances can't wrap to a short time.
    return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

bool CAsBuffStacks::Add(const AsBuffSkill& skill, uint32_t instanceId, uint32_t start, uint32_t duration,
                        uint32_t source, bool rebuild, uint32_t now) {
    // The result tells whether a new stack was made, as opposed to an instance joining one that
    // exists.
    AsBuffStack* stack = FindMutable(skill.skillId);
    const bool made = !stack;
    if (made) {
        stack = MemNew<AsBuffStack>(MemCategoryGetUI());
        stack->skill = skill;
        // A buff found in a rebuild keeps its own start, so one that has been running for a while
        // does not pop in again. One that arrives live starts its pop-in now.
        stack->firstSeen = rebuild ? start : now;
        // Inserting at the lower bound keeps m_sorted in order, which the binary search relies on.
        // m_sorted owns the stack; the group holds a second pointer to it.
        m_sorted.InsertAt(LowerBound(skill.skillId)) = stack;
        m_groups[AsBuffGroupOf(skill.category)].Add(stack);
    }
    ++stack->count;
    // Past the limit the count still grows, but the server's instances are
    // not all kept: the bar shows "!" for them alike.
    if (stack->instances.Count() < AS_BUFF_COUNT_LIMIT)
        stack->instances.Add(AsBuffInstance{instanceId, start, duration});
    // This is the full mark that the clock measures against, so it has to be taken after the
    // instance list has changed.
    stack->remainingAtChange = Remaining(*stack, now);
    // The stack names the source of its latest instance.
    stack->source = source;
    return made;
}

bool CAsBuffStacks::Refresh(uint32_t skillId, uint32_t instanceId, uint32_t now) {
    AsBuffStack* stack = FindMutable(skillId);
    if (!stack)
        return false;
    for (unsigned i = 0; i < stack->instances.Count(); ++i) {
        if (stack->instances[i].id != instanceId)
            continue;
        stack->instances[i].start = now;
        // Remaining takes instance 0 of this stacking kind as the one running, so an activated
        // instance must move to the front.
        if (stack->skill.stacking == 0 && i != 0)
            std::swap(stack->instances[0], stack->instances[i]);
        stack->remainingAtChange = Remaining(*stack, now);
        return true;
    }
    // An instance that is counted but not kept can't be found, and the stack stays unchanged.
    return false;
}

bool CAsBuffStacks::SetDuration(uint32_t skillId, uint32_t instanceId, uint32_t duration, uint32_t now) {
    AsBuffStack* stack = FindMutable(skillId);
    if (!stack)
        return false;
    for (AsBuffInstance& instance : stack->instances)
        if (instance.id == instanceId) {
            // The start is kept, so the end moves. An instance begun 2000 ago whose duration
            // becomes 6000 has 4000 left.
            instance.duration = duration;
            stack->remainingAtChange = Remaining(*stack, now);
            return true;
        }
    return false;
}

bool CAsBuffStacks::Remove(uint32_t skillId, uint32_t instanceId, uint32_t now) {
    AsBuffStack* stack = FindMutable(skillId);
    if (!stack)
        return false;
    bool removed = false;
    for (unsigned i = 0; i < stack->instances.Count(); ++i)
        if (stack->instances[i].id == instanceId) {
            stack->instances.RemoveAt(i);
            removed = true;
            break;
        }
    // An instance past the kept ones is only counted.
    if (!removed && stack->count <= stack->instances.Count())
        return false;
    --stack->count;
    // A stack lives while its count is above zero, even if no kept instance is left. Remaining
    // then returns 0.
    if (stack->count) {
        stack->remainingAtChange = Remaining(*stack, now);
        return true;
    }
    TArray<AsBuffStack*>& group = m_groups[AsBuffGroupOf(stack->skill.category)];
    for (unsigned i = 0; i < group.Count(); ++i)
        if (group[i] == stack) {
            group.RemoveAt(i);
            break;
        }
    // The stack must leave m_sorted before it is freed, because LowerBound reads the skill ids
    // through the stored pointers.
    m_sorted.RemoveAt(LowerBound(skillId));
    MemDelete(stack);
    return true;
}

void CAsBuffStacks::Clear() {
    // The stacks are freed through m_sorted alone. The groups point to the same objects, so
    // freeing there too would free them twice.
    for (AsBuffStack* stack : m_sorted)
        MemDelete(stack);
    m_sorted.Clear();
    for (TArray<AsBuffStack*>& group : m_groups)
        group.Clear();
}

unsigned CAsBuffStacks::NonEmptyGroups() const {
    unsigned rows = 0;
    for (const TArray<AsBuffStack*>& group : m_groups)
        rows += group.Count() ? 1 : 0;
    return rows;
}

unsigned CAsBuffStacks::LargestGroup() const {
    unsigned largest = 0;
    for (const TArray<AsBuffStack*>& group : m_groups)
        largest = std::max(largest, group.Count());
    return largest;
}

// ---- the pieces of drawing ----

float AsBuffEffectiveScale(float base, unsigned stacks, bool shrink) {
    if (!shrink || stacks < 5)
        return base;
    // Five stacks keep the base scale, and each further one takes off 5 percent of it until ten: 6
    // give 0.95, 8 give 0.85, and 10 or more give 0.75 of the base.
    const float k = std::clamp((static_cast<float>(stacks) - 5.0f) / 5.0f, 0.0f, 1.0f);
    return base * (1.0f - 0.25f * k);
}

void AsBuffCountText(const AsBuffStack& stack, float scale, char16_t out[8]) {
    // An empty text means no count, and DrawStack tests the first character for it.
    out[0] = 0;
    // Only intensity stacks count; a stacking type the bar has no name for
    // (the content's) shows no count.
    if (stack.skill.stacking != 1 || stack.count < 2)
        return;
    // The comparison is exact on purpose of value: a base of 1 with ten or more stacks shrinks to
    // precisely 0.75, while scales close to it use the larger limit.
    const uint32_t limit = scale == 0.75f ? AS_BUFF_COUNT_LIMIT_SMALL : AS_BUFF_COUNT_LIMIT;
    if (stack.count >= limit) {
        out[0] = u'!';
        out[1] = 0;
        return;
    }
    char digits[8];
    const int n = std::snprintf(digits, sizeof digits, "%u", stack.count);
    // At most seven digits are copied, which leaves room for the terminator in the eight
    // characters of out.
    for (int i = 0; i < n && i < 7; ++i)
        out[i] = static_cast<char16_t>(digits[i]);
    out[std::min(n, 7)] = 0;
}

float AsBuffBlinkAlpha(uint32_t remainingMs) {
    // The square root makes the sine change sign faster as the time nears zero, so the blink
    // speeds up toward the end. Within the blink time, 400 ms gives sin(20), about 0.91, and the
    // dim 0.4; 100 ms gives sin(10), about -0.54, and full opacity.
    return remainingMs < AS_BUFF_BLINK_MS && std::sin(std::sqrt(static_cast<float>(remainingMs))) > 0 ? 0.4f : 1.0f;
}

float AsBuffPopIn(uint32_t firstSeen, uint32_t now) {
    // Falls from 1 at first sight to 0 at the end of the pop-in. A first sight later than now
    // would give more than the full time and counts as no pop-in.
    const auto left = static_cast<int32_t>(firstSeen + AS_BUFF_POP_IN_MS - now);
    if (left <= 0 || left > static_cast<int32_t>(AS_BUFF_POP_IN_MS))
        return 0;
    return static_cast<float>(left) / AS_BUFF_POP_IN_MS;
}

// ---- the bar ----

void CAsBuff::OnCreate(void* createParam) {
    (void)createParam;
    // An empty bar takes no mouse input. Changed switches it on once there are stacks.
    FrameSetMouseInput(m_frameId, 0);
    m_excluded = FrameTestStyles(m_frameId, AS_BUFF_STYLE_MAIN_ONLY) ? AS_BUFF_EXCLUDED_MAIN_ONLY
                                                                     : AS_BUFF_EXCLUDED_DEFAULT;
}

void CAsBuff::OnDestroy() {
    // The listener is removed while the pointer is still held, so the combatant can't call into a
    // destroyed bar.
    if (m_combatant)
        m_combatant->RemoveCombatantNotify(this);
    m_combatant = nullptr;
    m_agent = 0;
    m_stacks.Clear();
    CtlArtForget(m_frameId);
}

void CAsBuff::SetAgent(uint32_t agentId) {
    // Binding the same agent again is free of cost and keeps the stacks. OnCombatantDestroyed
    // clears m_agent, so the same agent can be bound anew after its combatant ended.
    if (agentId == m_agent)
        return;
    if (m_combatant)
        m_combatant->RemoveCombatantNotify(this);
    m_agent = agentId;
    m_combatant = agentId ? AsEnv().Combatant(agentId) : nullptr;
    if (m_combatant)
        m_combatant->AddCombatantNotify(this);
    if (agentId && agentId == AsEnv().ControlledAgent())
        AnchorPointSetFlags(AS_BUFF_ANCHOR_SELF, 1);
    // This also runs without a combatant, and then just empties the bar.
    Rebuild();
}

void CAsBuff::SetScale(float scale) {
    ASSERTMSG(scale > 0.0f, "scale > 0.0f");
    // Written as a negation so that NaN is turned away too.
    if (!(scale > 0.0f))
        return;
    // The base is kept apart from the effective scale, so that shrinking is worked out afresh from
    // it and does not add up over several changes.
    m_baseScale = scale;
    m_scale = AsBuffEffectiveScale(m_baseScale, m_stacks.Count(), FrameTestStyles(m_frameId, AS_BUFF_STYLE_SHRINK));
    m_dirty = true;
}

void CAsBuff::SetHighlightSkill(const void* skillDef) {
    AsBuffSkill skill;
    // A skill that can't be read clears the highlight; DrawStack takes 0 as none.
    m_highlight = skillDef && ReadSkill(skillDef, &skill) ? skill.skillId : 0;
}

bool CAsBuff::Shown(const AsBuffSkill& skill) const {
    // Bit n of the mask hides category n. The test against 32 comes first because a larger shift
    // is undefined; categories from 32 up can't be hidden by the mask. A skill without an icon is
    // not shown.
    return skill.icon && !(skill.category < 32 && (m_excluded >> skill.category & 1));
}

void CAsBuff::Changed() {
    m_dirty = true;
    // The mouse setting and the scale depend on the number of stacks, so this must follow each
    // change that may make or drop one.
    FrameSetMouseInput(m_frameId, m_stacks.Count() ? 0x101 : 0);
    m_scale = AsBuffEffectiveScale(m_baseScale, m_stacks.Count(), FrameTestStyles(m_frameId, AS_BUFF_STYLE_SHRINK));
}

void CAsBuff::AddBuff(const CombatClient::BuffData& buff, bool rebuild) {
    AsBuffSkill skill;
    if (!buff.skillDef || !ReadSkill(buff.skillDef, &skill) || !Shown(skill))
        return;
    // The skill is filtered before it gets here, so the stacks hold nothing that the bar would
    // have to skip when drawing.
    m_stacks.Add(skill, buff.buffId, buff.applyTime, buff.duration, buff.sourceAgentId, rebuild, AsEnv().NowMs());
    Changed();
}

void CAsBuff::Rebuild() {
    IAsEnv& env = AsEnv();
    m_excluded = FrameTestStyles(m_frameId, AS_BUFF_STYLE_MAIN_ONLY) ? AS_BUFF_EXCLUDED_MAIN_ONLY
                                                                     : AS_BUFF_EXCLUDED_DEFAULT;
    // The mask starts from the style and is then adjusted. The controlled agent's own bar shows
    // the PvP categories even where the environment hides them for others.
    if (m_agent && m_agent == env.ControlledAgent())
        m_excluded &= ~AS_BUFF_PVP_CATEGORIES;
    else if (env.PvpHidesBuffs())
        m_excluded |= AS_BUFF_PVP_CATEGORIES;
    m_stacks.Clear();
    if (const CombatClient::CBuffManager* manager = m_combatant ? CombatClient::CombatGetBuffManager(m_combatant)
                                                                : nullptr) {
        unsigned cursor = 0;
        // Passing true marks these as buffs already running, which gives them their own start as
        // first sight.
        while (const CombatClient::BuffData* buff = manager->NextVisibleBuff(&cursor))
            AddBuff(*buff, true);
    }
    Changed();
}

void CAsBuff::OnBuffActivated(CombatClient::ICombatant* combatant, const CombatClient::BuffData& buff) {
    AsBuffSkill skill;
    if (combatant != m_combatant || !buff.skillDef || !ReadSkill(buff.skillDef, &skill))
        return;
    // No test for hidden skills is needed: they have no stack, so Refresh finds nothing and
    // returns false. The number of stacks stays the same, so marking the bar dirty is enough.
    if (m_stacks.Refresh(skill.skillId, buff.buffId, AsEnv().NowMs()))
        m_dirty = true;
}

void CAsBuff::OnBuffAdded(CombatClient::ICombatant* combatant, const CombatClient::BuffData& buff) {
    if (combatant == m_combatant)
        AddBuff(buff, false);
}

void CAsBuff::OnBuffUpdated(CombatClient::ICombatant* combatant, const CombatClient::BuffData& buff) {
    AsBuffSkill skill;
    if (combatant != m_combatant || !buff.skillDef || !ReadSkill(buff.skillDef, &skill))
        return;
    // A new duration leaves the layout alone as well, hence no call to Changed.
    if (m_stacks.SetDuration(skill.skillId, buff.buffId, buff.duration, AsEnv().NowMs()))
        m_dirty = true;
}

void CAsBuff::OnBuffRemoved(CombatClient::ICombatant* combatant, const CombatClient::BuffData& buff) {
    AsBuffSkill skill;
    // Hidden skills were kept out by AddBuff under the same test, so their removal is dropped
    // here.
    if (combatant != m_combatant || !buff.skillDef || !ReadSkill(buff.skillDef, &skill) || !Shown(skill))
        return;
    if (m_stacks.Remove(skill.skillId, buff.buffId, AsEnv().NowMs()))
        Changed();
}

void CAsBuff::OnCombatantDestroyed(CombatClient::ICombatant* combatant) {
    if (combatant != m_combatant)
        return;
    combatant->RemoveCombatantNotify(this);
    // The pointer is cleared before Rebuild, which then reads no buffs from the combatant that is
    // going.
    m_combatant = nullptr;
    m_agent = 0;
    Rebuild();
}

void CAsBuff::OnMeasure(FrameMeasureRecord* record) {
    const float cell = AS_BUFF_CELL * m_scale;
    // Groups of 3, 0 and 5 stacks measure 8 by 1 cells on one line, and otherwise 5 by 2, since an
    // empty group takes no row.
    if (FrameTestStyles(m_frameId, AS_BUFF_STYLE_ONE_LINE))
        *record->nativeSize = Coord2f{m_stacks.Count() * cell, m_stacks.Count() ? cell : 0.0f};
    else
        *record->nativeSize = Coord2f{m_stacks.LargestGroup() * cell, m_stacks.NonEmptyGroups() * cell};
}

// The cells in drawing order: each stack with its rectangle.
template <class F>
void ForEachCell(const CAsBuffStacks& stacks, const Rect2f& content, float cell, bool oneLine, bool fromRight, F&& f) {
    unsigned column = 0, row = 0;
    for (uint32_t group = 0; group < AS_BUFF_GROUPS; ++group) {
        const TArray<AsBuffStack*>& stacksOf = stacks.Group(group);
        if (!stacksOf.Count())
            continue;
        // On one line the column runs on from group to group; otherwise each group starts its own
        // row, stepping from y1 toward y0.
        if (!oneLine)
            column = 0;
        // Walking backward puts the latest stack of a group first. Filling from the right with
        // content.x1 = 200 and cells of 20, it starts at x = 180 and the one before it at 160.
        for (unsigned i = stacksOf.Count(); i-- > 0;) {
            const float x = fromRight ? content.x1 - (column + 1) * cell : content.x0 + column * cell;
            const float top = content.y1 - row * cell;
            f(*stacksOf[i], Rect2f{x, top - cell, x + cell, top});
            ++column;
        }
        if (!oneLine)
            ++row;
    }
}

const AsBuffStack* CAsBuff::StackAt(float x, float y) const {
    const AsBuffStack* hit = nullptr;
    // The test walks the cells over the rectangle of the last draw, so it matches what is on
    // screen. The edges are half open, so a point on a shared edge belongs to one cell.
    ForEachCell(m_stacks, m_content, AS_BUFF_CELL * m_scale, FrameTestStyles(m_frameId, AS_BUFF_STYLE_ONE_LINE),
                FrameTestStyles(m_frameId, AS_BUFF_STYLE_FROM_RIGHT), [&](const AsBuffStack& stack, const Rect2f& r) {
                    if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1)
                        hit = &stack;
                });
    return hit;
}

void CAsBuff::DrawStack(const AsBuffStack& stack, const Rect2f& cell, uint32_t now) {
    const uint32_t remaining = CAsBuffStacks::Remaining(stack, now);
    float alpha = AsBuffBlinkAlpha(remaining);
    Rect2f icon = cell;
    uint32_t layer = AS_BUFF_ICON_LAYER;
    if (const float t = AsBuffPopIn(stack.firstSeen, now); t > 0) {
        // At t = 1 the icon spans three cells and is fully transparent; at 0.5 it spans two at
        // half opacity, and it settles into its cell as t nears 0. This opacity replaces the
        // blink's.
        const float grow = AS_BUFF_CELL * t;
        icon = Rect2f{cell.x0 - grow, cell.y0 - grow, cell.x1 + grow, cell.y1 + grow};
        alpha = 1.0f - t;
        layer = AS_BUFF_ICON_LAYER_POP;
    }
    // Adding 0.5 rounds to the nearest step. The opacity goes into the top byte over white, so the
    // icon keeps its own colours.
    const auto a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    const uint32_t white = a << 24 | 0xFFFFFF;
    const bool clock = (stack.skill.category == AS_BUFF_CATEGORY_BOON ||
                        stack.skill.category == AS_BUFF_CATEGORY_CONDITION) &&
                       !FrameTestStyles(m_frameId, AS_BUFF_STYLE_NO_CLOCK);
    if (clock) {
        // The clock's ring around the icon, and its darkened part for the
        // time that has run since the last change.
        AsDrawArtWhole(m_frameId, layer - 1, icon, white, AS_BUFF_CLOCK_ART_A, AS_BUFF_ART_DIMS);
        // 3000 remaining of 10000 at the last change gives 0.3, and the darkened part then covers
        // 0.7 of the icon's width from the left. A mark of 0 is caught first, as it would divide
        // by zero.
        const float left = stack.remainingAtChange ? std::min(1.0f, static_cast<float>(remaining) /
                                                                          static_cast<float>(stack.remainingAtChange))
                                                   : 0.0f;
        if (left < 1.0f)
            AsDrawMeterFill(m_frameId, AS_BUFF_ICON_LAYER_POP, icon, Rect2f{0, 0, 1, 1}, (a * 3 / 5) << 24, AS_BUFF_CLOCK_ART_B,
                            AS_BUFF_ART_DIMS, 1.0f - left);
        // The icon is shrunk around its centre after the ring has been drawn at full size, which
        // leaves the ring visible around it.
        const float cx = (icon.x0 + icon.x1) / 2, cy = (icon.y0 + icon.y1) / 2;
        const float hw = (icon.x1 - icon.x0) / 2 * AS_BUFF_CLOCK_SHRINK, hh = (icon.y1 - icon.y0) / 2 * AS_BUFF_CLOCK_SHRINK;
        icon = Rect2f{cx - hw, cy - hh, cx + hw, cy + hh};
    }
    AsDrawArtWhole(m_frameId, layer, icon, white, stack.skill.icon, AS_BUFF_ART_DIMS);
    // Draw lowers this flag before the cells are drawn, so it ends up raised just when the
    // highlighted skill has a stack in the bar.
    if (m_highlight && stack.skill.skillId == m_highlight) {
        AnchorPointSetFlags(AS_BUFF_ANCHOR_HIGHLIGHT, 1);
        AnchorPointSetFromFrame(m_frameId, AS_BUFF_ANCHOR_HIGHLIGHT, Coord2f{(cell.x0 + cell.x1) / 2, cell.y1});
    }
    char16_t count[8];
    AsBuffCountText(stack, m_scale, count);
    if (count[0]) {
        Rect2f at = cell;
        const bool wide = stack.count >= AS_BUFF_COUNT_LIMIT_SMALL;
        // The count keeps 5 units from the cell's right edge, except for a large count at a scale
        // below 1 other than 0.75, which gets the full width.
        if (!(m_scale < 1.0f && m_scale != 0.75f && wide))
            at.x1 -= 5;
        const int32_t font = m_scale >= 1.0f ? 3 : 6;
        const uint32_t placement = m_scale == 0.75f ? 2 : 3;
        FrameAddContentText(m_frameId, count, 0xFFFFFFFF, at, placement | 10, font, 16, white, nullptr,
                            AS_BUFF_COUNT_LAYER);
    }
}

void CAsBuff::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    // StackAt needs this rectangle for mouse positions that arrive between draws.
    m_content = rect;
    if (m_highlight)
        AnchorPointSetFlags(AS_BUFF_ANCHOR_HIGHLIGHT, 0);
    // The time is read once, so all cells of a draw are worked out for the same moment.
    const uint32_t now = AsEnv().NowMs();
    ForEachCell(m_stacks, rect, AS_BUFF_CELL * m_scale, FrameTestStyles(m_frameId, AS_BUFF_STYLE_ONE_LINE),
                FrameTestStyles(m_frameId, AS_BUFF_STYLE_FROM_RIGHT),
                [&](const AsBuffStack& stack, const Rect2f& cell) { DrawStack(stack, cell, now); });
}

uint32_t CAsBuff::GetTooltip() const { return FrameGetChild(m_frameId, AS_BUFF_TOOLTIP_CHILD); }

void CAsBuff::RefreshTooltip() {
    // With the mouse outside, or over no cell, the tooltip goes.
    const AsBuffStack* stack = m_mouseIn ? StackAt(m_mouse.x, m_mouse.y) : nullptr;
    if (!stack) {
        FrameDestroyIfValid(GetTooltip());
        return;
    }
    uint32_t tooltip = GetTooltip();
    // An open tooltip is reused and its page given the new stack, so moving along the bar does not
    // recreate the frame.
    if (!tooltip) {
        const CtlTooltipContent content{0, AsBuffTipProc, nullptr};
        tooltip = CtlTooltipCreate(m_frameId, AS_BUFF_TOOLTIP_CHILD, content);
    }
    const uint32_t page = tooltip ? CtlTooltipGetContentFrame(tooltip) : 0;
    if (auto* tip = page ? static_cast<CAsBuffTip*>(FrameGetInstance(page)) : nullptr)
        tip->SetBuff(stack->skill, stack->source, CAsBuffStacks::Remaining(*stack, AsEnv().NowMs()), false, false);
}

void CAsBuff::MouseDown(const FrameMouseRecord& record) {
    if (record.button != 0)
        return;
    const AsBuffStack* stack = StackAt(record.x, record.y);
    // A stack without a skill definition has nothing to link to in the chat.
    if (!stack || !stack->skill.skillDef)
        return;
    if (record.extra == AS_BUFF_CLICK_EDIT)
        UiChatLinkInsertSkill(stack->skill.skillDef);
    else if (record.extra == AS_BUFF_CLICK_SEND)
        UiChatLinkSendSkill(stack->skill.skillDef);
}

// The combat HUD hands its own bar the controlled character's agent.
void CAsBuff::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    // Agent 0 may be passed on here: SetAgent then unbinds and empties the bar.
    if (uint32_t agent; HudPanelBindAgent(hdr, in, &agent))
        SetAgent(agent);
}

void CAsBuff::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_MOUSE_DOWN:
        if (in)
            MouseDown(*static_cast<const FrameMouseRecord*>(in));
        break;
    case FRAME_MSG_MOUSE_OVER:
        m_mouseIn = CtlMsgUnsigned(in) != 0;
        RefreshTooltip();
        break;
    case FRAME_MSG_MOUSE_MOVE:
        if (const auto* mouse = static_cast<const FrameMouseRecord*>(in)) {
            // The position is remembered because an update can refresh the tooltip without any
            // mouse message.
            m_mouse = Coord2f{mouse->x, mouse->y};
            RefreshTooltip();
        }
        break;
    case FRAME_MSG_MOVED:
        if (m_agent && m_agent == AsEnv().ControlledAgent()) {
            const Coord2f size = FrameGetSize(m_frameId);
            AnchorPointSetFromFrame(m_frameId, AS_BUFF_ANCHOR_SELF, Coord2f{size.x / 2, size.y / 2});
        }
        break;
    case FRAME_MSG_UPDATE:
        // Several buff changes between two updates lead to one new measure. The tooltip is
        // refreshed too, since the cells may have shifted under a mouse that did not move.
        if (m_dirty) {
            FrameInvalidateMeasure(m_frameId);
            RefreshTooltip();
            m_dirty = false;
        }
        // Blink, pop-in and clock depend on the time, so the bar is redrawn even when no buff has
        // changed.
        FrameInvalidate(m_frameId);
        break;
    default: break;
    }
}

void AsBuffProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsBuff>::Proc(hdr, in, out); }

}  // namespace Ui::AgentStatus
