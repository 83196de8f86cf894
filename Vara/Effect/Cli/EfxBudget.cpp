/*
 * Keeps the summed cost of the registered effects in each world cell within three budgets, by
 * lowering their level of detail or stopping them. Register stores an entry with the cost and the
 * poorest level the effect may get. Once a frame Advance recomputes the cells, sorts the list so
 * that the entries of one cell are neighbours, and walks it with a running sum. The sorted order
 * stays in m_entries, which makes the next frame's sort cheap. Without a world, a focus or
 * entries, a frame changes nothing.
 */
#include "Vara/Effect/Cli/EfxBudget.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Config/CfgTable.h"

namespace EffectClient {

namespace {

uint32_t CellIndex(float coordinate) {
    // The value is clamped before the cast because converting a double that int64_t can't hold is
    // undefined.
    const double index = std::floor(static_cast<double>(coordinate) * (1.0 / EFFECT_BUDGET_CELL));
    // Far outside the world the fold is as good as any: keep it defined.
    int64_t i = std::isfinite(index) ? static_cast<int64_t>(std::clamp(index, -1e15, 1e15)) : 0;
    // One turn is added to a negative index: -2000 units gives -3 and then 1021. Below -1024 one
    // turn is not enough and the sign is dropped: -1025 gives -1 and then 1.
    if (i < 0)
        i += EFFECT_BUDGET_CELLS;
    if (i < 0)
        i = -i;
    return static_cast<uint32_t>(i) & (EFFECT_BUDGET_CELLS - 1);
}

// Into 0..921600: the reference point in the folded space of the cells.
float Fold(float coordinate) {
    // fmod keeps the sign of its input, so a negative coordinate needs one span more: -900 becomes
    // 920700. An infinite or NaN coordinate makes fmod return NaN, which ends as 0.
    float v = std::fmod(coordinate, EFFECT_BUDGET_SPAN);
    if (!std::isfinite(v))
        return 0;
    if (v < 0)
        v += EFFECT_BUDGET_SPAN;
    return v;
}

// The shorter way round between two folded coordinates.
float Wrapped(float d) {
    // Two folded coordinates differ by at most one span, so one correction is enough. A difference
    // of 921000 becomes -600: both ends of the folded range are neighbours.
    constexpr float HALF = EFFECT_BUDGET_SPAN / 2;
    if (d > HALF)
        d -= EFFECT_BUDGET_SPAN;
    else if (d < -HALF)
        d += EFFECT_BUDGET_SPAN;
    return d;
}

// From high to low on (cell, cost, level, identity).
bool Before(const CEffectBudget::Entry& a, const CEffectBudget::Entry& b) {
    // The cell has to be the first key, because Advance starts a new sum whenever it changes.
    if (a.cell != b.cell)
        return a.cell > b.cell;
    if (a.cost != b.cost)
        return a.cost > b.cost;
    if (a.level != b.level)
        return a.level > b.level;
    // The serial settles ties, so equal entries don't trade places from frame to frame. It is read
    // from the effect, which must therefore be alive while it is listed.
    return a.effect->GetSerial() > b.effect->GetSerial();
}

}  // namespace

uint32_t EffectBudgetCellKey(const Coord3f& position) {
    return CellIndex(position.x) | CellIndex(position.y) << 10 | CellIndex(position.z) << 20;
}

float EffectBudgetDistanceFactor(float distance) {
    // Halfway, at 2125 units, the factor is 1 - 0.5 * 0.9 = 0.55, so a budget of 60 becomes 33.
    const float d = std::clamp(distance, 1250.0f, 3000.0f);
    return 1.0f - (d - 1250.0f) / 1750.0f * 0.9f;
}

CEffectBudget::CEffectBudget(CContext* context) : m_context(context) {}

CEffectBudget::~CEffectBudget() = default;

uint32_t CEffectBudget::MaxLevel(const EffectDef& def, uint32_t firstAgent, uint32_t secondAgent) const {
    uint32_t flags = 0, controlled = 0, selected = 0;
    if (m_world) {
        flags = (firstAgent ? m_world->GetCharacterFlags(firstAgent) : 0) |
                (secondAgent ? m_world->GetCharacterFlags(secondAgent) : 0);
        controlled = m_world->GetControlledAgentId();
        selected = m_world->GetSelectedAgentId();
    }
    auto either = [&](uint32_t agent) { return agent && (firstAgent == agent || secondAgent == agent); };
    // The later tests can only lower this value. With the reduced flag on the controlled agent it
    // goes 3, 2, 1. Only an effect that still has 3 at the end can be culled.
    uint32_t level = (flags & EFFECT_BUDGET_CHAR_RICH) ? 0 : (def.flags & EFFECT_DEF_FLAG_BUDGET) ? 2 : 3;
    if ((flags & EFFECT_BUDGET_CHAR_REDUCED) && level > 1)
        level = 2;
    if (either(controlled) && level)
        level = 1;
    if (either(selected))
        level = std::min(level, 2u);
    if (def.cost == 0)
        level = std::min(level, 2u);
    if (def.flags & 1u)  // the record's own first flag
        level = std::min(level, 2u);
    return level;
}

void CEffectBudget::Register(CEffect* effect, uint32_t firstAgent, uint32_t secondAgent) {
    const EffectDef* def = effect ? effect->GetEffectDef() : nullptr;
    if (!def || !m_enabled)
        return;
    if (def->type != EFFECT_DEF_TYPE_FLUX && def->type != EFFECT_DEF_TYPE_MODEL && def->type != EFFECT_DEF_TYPE_STREAK)
        return;
    // The new level differs from all that Advance assigns, so the first pass calls the hook even
    // for level 0. The maximum is worked out once, here: a later change of selection does not
    // reach it.
    m_entries.Add(Entry{effect, EFFECT_BUDGET_LEVEL_NEW, MaxLevel(*def, firstAgent, secondAgent), 0,
                        static_cast<float>(def->cost)});
}

void CEffectBudget::Unregister(CEffect* effect) {
    for (unsigned i = 0; i < m_entries.Count(); ++i)
        if (m_entries[i].effect == effect) {
            m_entries.RemoveAt(i);
            return;
        }
}

void CEffectBudget::SetBudgets(float level0, float level1, float level2) {
    m_budgets[0] = level0;
    m_budgets[1] = level1;
    m_budgets[2] = level2;
}

void CEffectBudget::ReloadBudgets() {
    // Tools without the configuration table keep the compiled budgets.
    if (!CfgTableIsBuilt())
        return;
    for (uint32_t i = 0; i < 3; ++i)
        m_budgets[i] =
            ContentValueGetNumber(*CfgTableGetValue(EFFECT_BUDGET_CONFIG_FIRST + i, Content::CONTENT_TYPE_NUMBER));
}

// The entries keep last frame's order, which a frame's moves change
// little: an insertion sort finishes such a list in one pass. Past a
// budget of moves the rest goes to the general sort.
void CEffectBudget::Sort() {
    Entry* data = m_entries.begin();
    const unsigned count = m_entries.Count();
    unsigned moves = 0;
    const unsigned moveBudget = 4 * count + 16;
    for (unsigned i = 1; i < count; ++i) {
        if (!Before(data[i], data[i - 1]))
            continue;
        const Entry moving = data[i];
        unsigned j = i;
        while (j > 0 && Before(moving, data[j - 1]) && moves < moveBudget) {
            data[j] = data[j - 1];
            --j;
            ++moves;
        }
        // The held entry is put back even when the moves run out (56 for 10 entries), so std::sort
        // gets a complete array.
        data[j] = moving;
        if (moves >= moveBudget) {
            std::sort(data, data + count, Before);
            return;
        }
    }
}

void CEffectBudget::Advance() {
    Coord3f focus;
    if (!m_world || !m_world->GetFocusPosition(&focus) || !m_entries.Count())
        return;
    for (Entry& e : m_entries) {
        Coord3f position{0, 0, 0};
        e.effect->GetWorldPosition(&position);
        e.cell = EffectBudgetCellKey(position);
    }
    Sort();
    const float reference[3] = {Fold(focus.x), Fold(focus.y), Fold(focus.z)};
    uint32_t cell = 0;
    // Needed because 0 is a valid cell key and also the initial value of cell.
    bool first = true;
    float running = 0;
    float limits[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    // Stopping an effect may unregister it: walk a copy of the list.
    TArray<Entry> culled;
    for (Entry& e : m_entries) {
        if (first || e.cell != cell) {
            first = false;
            cell = e.cell;
            running = 0;
            float squared = 0;
            for (int axis = 0; axis < 3; ++axis) {
                const float corner = static_cast<float>(cell >> (10 * axis) & (EFFECT_BUDGET_CELLS - 1)) *
                                     EFFECT_BUDGET_CELL;
                const float d = Wrapped(reference[axis] - corner);
                squared += d * d;
            }
            const float factor = EffectBudgetDistanceFactor(std::sqrt(squared));
            // When disabled, no sum reaches the limits, so entries not yet culled return to level
            // 0.
            for (int i = 0; i < 3; ++i)
                limits[i] = m_enabled ? m_budgets[i] * factor : FLT_MAX;
        }
        // A culled entry takes no budget and is not raised again.
        if (e.level == EFFECT_BUDGET_LEVEL_CULLED)
            continue;
        running += e.cost;
        // With limits 60, 120 and 240, costs 200, 50 and 30 give level 2 at 200, then 250 is over:
        // the 50 is culled and its cost taken back, and the 30 gets level 2 at 230. If the 50 may
        // not be culled, it stays at level 2 and its cost keeps counting.
        uint32_t level = running <= limits[0] ? 0 : running <= limits[1] ? 1 : running <= limits[2] ? 2 : 3;
        level = std::min(level, e.maxLevel);
        if (level == EFFECT_BUDGET_LEVEL_CULLED)
            running -= e.cost;
        if (level == e.level)
            continue;
        e.level = level;
        if (level == EFFECT_BUDGET_LEVEL_CULLED) {
            if (m_setLod)
                m_setLod(e.effect, -1);
            culled.Add(e);
        } else if (m_setLod) {
            m_setLod(e.effect, static_cast<int32_t>(level));
        }
    }
    for (const Entry& e : culled)
        if (m_context)
            m_context->StopEffect(e.effect, false);
}

void CEffectBudget::OnFrameBegin(float seconds) {
    (void)seconds;
    Advance();
}

}  // namespace EffectClient
