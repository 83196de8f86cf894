/*
 * Ranks the registered character models once per update and hands each a level of detail: full
 * model, proxy or none. Two settings choose the limits from small tables; each model is scored by
 * distance, height difference, size, rank flags and present state, and a lower score ranks better
 * among equal priorities. Update scores the entries, sorts the array in place and then reads the
 * state off the array position, so the entry order itself is the ranking. Registering appends and
 * unregistering moves the last entry, so positions are only provisional until the next ranking.
 */
#include "Vara/AgentView/AvCharLod.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Agent/AgChar.h"
#include "Vara/AgentView/AvCharModel.h"
#include "Vara/AgentView/AvCharSource.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvHooks.h"

namespace AgentView {

namespace {

// The three tables are indexed by settings clamped to 0 to 4, so each needs five rows.
constexpr uint32_t MODELS_BY_LIMIT[5] = {30, 60, 100, 200, 300};
constexpr uint32_t CLASS_BY_LIMIT[5] = {10, 15, 30, 30, 30};
constexpr uint32_t FULL_BY_QUALITY[5] = {0, 30, 60, 100, 300};
// At most this many entries gain detail per frame, so that loads spread.
constexpr uint32_t RAISE_FULL_PER_FRAME = 2;
constexpr uint32_t RAISE_PROXY_PER_FRAME = 5;

float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

float AvLodDistanceTerm(float distance) {
    if (distance < 500.0f) {
        const float t = distance / 500.0f;
        // The curve is flat near zero, so the other factors decide between close characters: a
        // distance of 100 gives 255 and 250 gives 281.25.
        return 250.0f + 125.0f * t * t;
    }
    return distance;
}

CAvCharLodManager::CAvCharLodManager() {
    m_entries.SetChunk(16);
    m_entries.SetAlloc(400);
    RecomputeLimits();
}

void CAvCharLodManager::RecomputeLimits() {
    const uint32_t all = MODELS_BY_LIMIT[m_limitIndex];
    // Capping the full models at the total keeps the subtraction below from wrapping: limit index
    // 0 with quality index 4 gives 30 full and 0 proxies, not 30 minus 300.
    const uint32_t full = std::min(FULL_BY_QUALITY[m_qualityIndex], all);
    m_limits[0] = full;
    m_limits[1] = all - full;
    m_classLimit = CLASS_BY_LIMIT[m_limitIndex];
}

void CAvCharLodManager::SetLimitIndex(uint32_t index) {
    index = std::min(index, 4u);
    if (index == m_limitIndex)
        return;
    // Only the limits change here; the models take their new states in the next Update.
    m_limitIndex = index;
    RecomputeLimits();
}

void CAvCharLodManager::SetQualityIndex(uint32_t index) {
    index = std::min(index, 4u);
    if (index == m_qualityIndex)
        return;
    m_qualityIndex = index;
    RecomputeLimits();
}

uint32_t CAvCharLodManager::Register(CAvCharModel* model) {
    // The worst possible score and the excluded state are placeholders until the entry is given
    // its state below and its score in Update.
    const unsigned n = m_entries.Add({FLT_MAX, 0, AVLOD_EXCLUDED, model, AV_ATTITUDE_NEUTRAL});
    uint32_t state = AVLOD_NONE;
    if (n < m_limits[0])
        state = AVLOD_FULL;
    else if (n < m_limits[0] + m_limits[1])
        state = AVLOD_PROXY;
    // Characters that are not player-like start with the full model whatever their position; the
    // next Update may still lower them.
    if (!model->GetOwner()->GetCharacter()->IsPlayerLike())
        state = AVLOD_FULL;
    m_entries[n].state = state;
    // The model is not told its state here. Update calls SetLodState only on a change, so the
    // caller must use the returned value.
    return state;
}

void CAvCharLodManager::Unregister(CAvCharModel* model) {
    unsigned index = 0xFFFFFFFFu;
    for (unsigned i = 0; i < m_entries.Count(); ++i)
        if (m_entries[i].model == model) {
            index = i;
            break;
        }
    ASSERT(index != 0xFFFFFFFFu);
    // The last entry fills the gap, which avoids shifting the array but breaks the ranking order
    // until the next ranked Update.
    m_entries[index] = m_entries[m_entries.Count() - 1];
    m_entries.SetCount(m_entries.Count() - 1);
}

float CAvCharLodManager::Score(const AvLodEntry& entry, const float reference[3]) {
    const CAvCharModel* model = entry.model;
    const CAvCharacter* view = model->GetOwner();
    IAvCharSource* character = view->GetCharacter();
    const float d = AvLodDistanceTerm(std::sqrt(model->GetDistanceSq()));
    float at[3];
    view->GetAgentPosition(at);
    // No penalty up to 800 units of height difference, then a linear rise: 900 doubles the score
    // and 1000 or more triples it.
    const float h = Clamp((std::fabs(reference[2] - at[2]) - 800.0f) / 200.0f, 0.0f, 1.0f);
    const float heightFactor = 1.0f + 2.0f * h;
    const IAgent* agent = view->GetAgent();
    const float s = view->GetCharacterScale();
    const float height = agent ? agent->GetHeight() : 0.0f;
    const float radius = agent ? agent->GetRadius() : 0.0f;
    // Larger characters score lower and so keep detail longer. A scaled height of 132 gives a = 1
    // and a factor of 0.9; the clamp holds each factor between 0.8 and 1.1. A missing agent or
    // zero size counts as smallest, which also avoids dividing by zero.
    const float a = height * s > 0.0f ? Clamp(132.0f / (height * s), 0.5f, 2.0f) : 2.0f;
    const float b = radius * s > 0.0f ? Clamp(13.2f / (radius * s), 0.5f, 2.0f) : 2.0f;
    const float sizeFactor = ((a - 0.5f) * (2.0f / 3.0f) * 0.3f + 0.8f) * ((b - 0.5f) * (2.0f / 3.0f) * 0.3f + 0.8f);
    const uint32_t flags = character->GetRankFlags();
    const float flagFactor =
        (flags & AV_CHAR_RANK_FLAG_20000000) ? 0.5f : ((flags & AV_CHAR_RANK_FLAG_1000) ? 1.2f : 1.0f);
    const uint32_t effective = model->GetEffectiveState();
    // Favouring the present state stops two characters of similar score from swapping detail every
    // frame: a full model at distance 1000 scores like an undetailed one at 800, other factors
    // being equal.
    const float stateFactor = effective == AVLOD_FULL ? 0.8f : (effective == AVLOD_PROXY ? 0.9f : 1.0f);
    return d * sizeFactor * stateFactor * heightFactor * flagFactor;
}

void CAvCharLodManager::Rank(AvLodEntry* entries, unsigned count, uint32_t classLimit, unsigned keep) {
    // Marking the first classLimit entries of an attitude in ranking order
    // needs only those entries found, not the whole order: group the
    // attitudes and select within each group.
    AvLodEntry* const end = entries + count;
    AvLodEntry* const friendlyEnd =
        std::partition(entries, end, [](const AvLodEntry& e) { return e.attitude == AV_ATTITUDE_FRIENDLY; });
    AvLodEntry* const hostileEnd =
        std::partition(friendlyEnd, end, [](const AvLodEntry& e) { return e.attitude == AV_ATTITUDE_HOSTILE; });
    auto mark = [classLimit](AvLodEntry* first, AvLodEntry* last) {
        // A group within the limit is marked whole; otherwise the selection moves its best
        // classLimit entries to the front.
        if (static_cast<unsigned>(last - first) > classLimit) {
            std::nth_element(first, first + classLimit, last, AvLodRanksBefore);
            last = first + classLimit;
        }
        for (AvLodEntry* e = first; e != last; ++e)
            e->priority |= AVLOD_PRIORITY_NEAR_CLASS;
    };
    // Marking must come before the sort, since the bit it sets is part of the priority being
    // compared.
    mark(entries, friendlyEnd);
    mark(friendlyEnd, hostileEnd);
    if (keep >= count)
        std::sort(entries, end, AvLodRanksBefore);
    else
        std::partial_sort(entries, entries + keep, end, AvLodRanksBefore);
}

void CAvCharLodManager::Update() {
    const bool lodSwitch = AgentViewContextGet()->IsCharLodEnabled();
    if (lodSwitch != m_lodSwitch) {
        // The excluded state differs from every state assigned below, so each model is sent its
        // state again in this same update.
        for (AvLodEntry& entry : m_entries)
            entry.state = AVLOD_EXCLUDED;
        m_lodSwitch = lodSwitch;
    }
    const CAgentWorld* world = AgentWorldGet();
    const IAgent* controlled = world ? AgentGetOuter(world->GetControlledAgentId()) : nullptr;
    // Without a controlled agent there is no reference point, so the previous order stands, but
    // the limits below are still applied.
    if (controlled && world->GetControlledAgentId()) {
        float reference[3];
        controlled->GetPosition(reference);
        const uint32_t selected = AvHooks()->GetSelectedAgentId();
        for (AvLodEntry& entry : m_entries) {
            const CAvCharacter* view = entry.model->GetOwner();
            IAvCharSource* character = view->GetCharacter();
            uint32_t priority = 0;
            if (selected && view->GetAgentId() == selected)
                priority |= AVLOD_PRIORITY_SELECTED;
            // Only the selected bit outweighs this one, so creatures rank ahead of all unselected
            // players.
            if (!character->IsPlayer() && !character->IsPlayerLike())
                priority |= AVLOD_PRIORITY_CREATURE;
            const uint32_t flags = character->GetRankFlags();
            if (flags & AV_CHAR_RANK_FLAG_800)
                priority |= AVLOD_PRIORITY_FLAG_800;
            else if (flags & AV_CHAR_RANK_FLAG_2)
                priority |= AVLOD_PRIORITY_FLAG_2;
            if (character->GetRelation() == 3)
                priority |= AVLOD_PRIORITY_RELATION_3;
            entry.priority = priority;
            entry.attitude = character->GetAttitude();
            entry.score = Score(entry, reference);
        }
        Rank(m_entries.Data(), m_entries.Count(), m_classLimit, m_limits[0] + m_limits[1]);
    }
    uint32_t raisedFull = 0, raisedProxy = 0;
    for (unsigned i = 0; i < m_entries.Count(); ++i) {
        AvLodEntry& entry = m_entries[i];
        uint32_t state = AVLOD_NONE;
        if (i < m_limits[0])
            state = AVLOD_FULL;
        else if (i < m_limits[0] + m_limits[1])
            state = AVLOD_PROXY;
        if (state == entry.state)
            continue;
        // Entries reset by a switch of level of detail take their state at
        // once; others gain detail only a few per frame.
        if (state < entry.state && entry.state != AVLOD_EXCLUDED) {
            // The loop runs in ranking order, so the best-ranked entries use up the frame's
            // allowance first. A skipped entry keeps its old state and is tried again next update;
            // losing detail is never delayed.
            if (state == AVLOD_FULL) {
                if (raisedFull >= RAISE_FULL_PER_FRAME)
                    continue;
                ++raisedFull;
            } else {
                if (raisedProxy >= RAISE_PROXY_PER_FRAME)
                    continue;
                ++raisedProxy;
            }
        }
        entry.state = state;
        entry.model->SetLodState(state);
    }
}

void CAvCharLodManager::CountStates(uint32_t out[4]) const {
    out[0] = out[1] = out[2] = out[3] = 0;
    // This counts what the models report as effective, which need not match the state assigned in
    // the entry; the mask keeps the index within the four counters.
    for (const AvLodEntry& entry : m_entries)
        ++out[entry.model->GetEffectiveState() & 3];
}

}  // namespace AgentView
