/*
 * Implements effects that are made of other effects: a compound starts all its children in its
 * constructor, and a spawner makes them one by one as its clock passes an interval. The read
 * functions turn a raw record into typed data with the child ids resolved to definitions, and the
 * children functions list those definitions for the context's preload walk. Children are created
 * and stopped through the context, so each has its own place in the context's list. A compound
 * forwards later calls to its children, while a spawner hands over its state once, when a child is
 * made.
 */
#include "Vara/Effect/Cli/EfxCompound.h"

#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxDefTable.h"
#include "Vara/Effect/Cli/EfxKinds.h"

namespace EffectClient {

namespace {

constexpr uint32_t MAX_CHILDREN = 64;

void ReadList(CEffectDefTable& table, const void* bytes, uint32_t slot, uint32_t countAt,
              TArray<const EffectDef*>* out) {
    // A count of 0 or above 64 leaves the list empty. Results of FindById are added unchecked, so
    // each user of the list tests a child for null.
    const uint32_t count = EffectRecordU32(bytes, countAt);
    if (!count || count > MAX_CHILDREN)
        return;
    const void* ids = EffectRecordSlot(bytes, slot, count * 4);
    if (!ids)
        return;
    for (uint32_t i = 0; i < count; ++i)
        out->Add(table.FindById(EffectRecordU32(ids, i * 4)));
}

const void* ReadCompound(CEffectDefTable& table, const void* bytes) {
    if (!bytes)
        return nullptr;
    EffectCompoundData* data = table.Make<EffectCompoundData>();
    ReadList(table, bytes, EFFECT_COMPOUND_FIRST, EFFECT_COMPOUND_FIRST_COUNT, &data->first);
    ReadList(table, bytes, EFFECT_COMPOUND_SECOND, EFFECT_COMPOUND_SECOND_COUNT, &data->second);
    return data;
}

void CompoundChildren(const EffectDef& def, TArray<const EffectDef*>* out) {
    const EffectCompoundData* data = def.Data<EffectCompoundData>();
    if (!data)
        return;
    for (const EffectDef* child : data->first)
        out->Add(child);
    // Both lists are reported because the choice between them is made per created effect. A plain
    // compound's second list is read but never used, so it is left out here.
    if (def.type == EFFECT_DEF_TYPE_COMPOUND_SELECT)
        for (const EffectDef* child : data->second)
            out->Add(child);
}

const void* ReadSpawner(CEffectDefTable& table, const void* bytes) {
    if (!bytes)
        return nullptr;
    EffectSpawnerData* data = table.Make<EffectSpawnerData>();
    data->intervalMs = EffectRecordU32(bytes, EFFECT_SPAWNER_INTERVAL);
    data->spawned = table.FindById(EffectRecordU32(bytes, EFFECT_SPAWNER_SPAWNED));
    for (unsigned i = 0; i < 3; ++i) {
        // Each axis takes 8 bytes, the minimum first: axis 1 has its minimum at byte 16 and its
        // maximum at byte 20. The cast keeps the sign, so 0xFFFFFFF6 is read as -10.
        data->offsetMin[i] = static_cast<int32_t>(EffectRecordU32(bytes, EFFECT_SPAWNER_OFFSETS + 8 * i));
        data->offsetMax[i] = static_cast<int32_t>(EffectRecordU32(bytes, EFFECT_SPAWNER_OFFSETS + 8 * i + 4));
    }
    data->turnMin = static_cast<int32_t>(EffectRecordU32(bytes, EFFECT_SPAWNER_TURN));
    data->turnMax = static_cast<int32_t>(EffectRecordU32(bytes, EFFECT_SPAWNER_TURN + 4));
    return data;
}

void SpawnerChildren(const EffectDef& def, TArray<const EffectDef*>* out) {
    if (const EffectSpawnerData* data = def.Data<EffectSpawnerData>())
        out->Add(data->spawned);
}

CEffect* MakeCompound(const EffectCreate& create) {
    return MemNew<CEffectCompound>(MemCategoryGetEffects(), create);
}
CEffect* MakeSpawner(const EffectCreate& create) { return MemNew<CEffectSpawner>(MemCategoryGetEffects(), create); }

float Between(int32_t lo, int32_t hi) {
    // With lo -10 and hi 30, a random value of 0.25 gives 0. Equal bounds give exactly that bound,
    // which is how a record fixes an offset or turn.
    return RandomFloat01() * static_cast<float>(hi - lo) + static_cast<float>(lo);
}

}  // namespace

void EfxCompoundRegister() {
    // The two compound types share every function and differ only in name here; the shared code
    // tells them apart by the definition's type.
    EffectKind compound;
    compound.name = "compound";
    compound.make = &MakeCompound;
    compound.read = &ReadCompound;
    compound.children = &CompoundChildren;
    compound.dataBytes = EFFECT_COMPOUND_BYTES;
    EffectKindSet(EFFECT_DEF_TYPE_COMPOUND, compound);
    compound.name = "compound-select";
    EffectKindSet(EFFECT_DEF_TYPE_COMPOUND_SELECT, compound);
    EffectKind spawner;
    spawner.name = "spawner";
    spawner.make = &MakeSpawner;
    spawner.read = &ReadSpawner;
    spawner.children = &SpawnerChildren;
    spawner.dataBytes = EFFECT_SPAWNER_BYTES;
    EffectKindSet(EFFECT_DEF_TYPE_SPAWNER, spawner);
}

// ---- Compound ----

CEffectCompound::CEffectCompound(const EffectCreate& create)
    : CEffect(create), m_remainingMs(static_cast<uint32_t>(create.durationMs)) {
    // Without data the compound has no children, and with a duration of 0 its first update then
    // stops it, unless it has no time limit.
    const EffectCompoundData* data = m_def->Data<EffectCompoundData>();
    if (!data)
        return;
    // A plain compound ignores the selector. For a selecting one, selector 1 takes the second
    // list, and 0 and 3 take the first.
    const bool second =
        m_def->type == EFFECT_DEF_TYPE_COMPOUND_SELECT && create.listSelector != 0 && create.listSelector != 3;
    // Children get the compound's duration, flags, agents and scale, but no tracked id. The
    // selector is not handed down: CreateEffectForAgent works it out again for a nested compound.
    for (const EffectDef* child : second ? data->second : data->first) {
        // A record that names itself would make children without end.
        CEffect* made = child && child != m_def
                            ? m_context->CreateEffectForAgent(child, create.durationMs, create.createFlags,
                                                              create.selectAgent, create.sourceAgent, create.scale, 0)
                            : nullptr;
        // A child that was not made still takes a slot, so the index in GetChild matches the
        // position in the record's list, and GetChild can return null.
        m_children.Add(CEffectRef(made));
    }
}

void CEffectCompound::OnUpdate(float seconds, const Coord3f&) {
    if (m_flags & EFFECT_FLAG_NO_TIME_LIMIT)
        return;
    // A duration of 0 means no countdown. The count is of slots, filled or not, so only a compound
    // with an empty list ends here; others run until they are stopped from elsewhere.
    if (m_remainingMs == 0) {
        if (!m_children.Count())
            Stop();
        return;
    }
    const uint32_t step = EffectStepMs(seconds);
    // With 100 ms left and steps of 16, six updates leave 4, and the seventh stops the effect. The
    // remainder is set to 0 rather than subtracted, since the unsigned value would wrap.
    if (m_remainingMs <= step)
        Stop();
    m_remainingMs = m_remainingMs > step ? m_remainingMs - step : 0;
}

AgentView::IAvModel* CEffectCompound::GetModel() {
    // The first child in list order that has a model answers for the whole compound.
    for (const CEffectRef& ref : m_children)
        if (CEffect* child = ref.Get())
            if (AgentView::IAvModel* model = child->GetModel())
                return model;
    return nullptr;
}

void CEffectCompound::OnActivate() {
    Each([](CEffect* c) { c->Activate(); });
}

void CEffectCompound::OnStop() {
    // OnDestroy comes through here too, so the flag keeps an effect that was stopped and then
    // destroyed from stopping its children twice.
    if (m_stopped)
        return;
    m_stopped = true;
    // The context sets the kill flag before it calls Stop, so it can be read here and passed on.
    const bool kill = m_flags & EFFECT_FLAG_KILL;
    Each([this, kill](CEffect* c) { m_context->StopEffect(c, kill); });
}

void CEffectCompound::OnStopParam(uint32_t param) {
    // Setting the flag here makes the OnStop of a later destroy do nothing, so the children keep
    // the stop they got with the parameter.
    m_stopped = true;
    Each([this, param](CEffect* c) { m_context->StopEffectWithParam(c, param); });
}

void CEffectCompound::OnSetTokenParam3(uint64_t name, uint64_t a, uint64_t b, float value) {
    Each([&](CEffect* c) { c->SetTokenParam3(name, a, b, value); });
}
void CEffectCompound::OnSetTokenParam2(uint64_t name, uint64_t a, uint64_t b) {
    Each([&](CEffect* c) { c->SetTokenParam2(name, a, b); });
}
void CEffectCompound::OnSetTokenParamFloat(uint64_t name, uint64_t a, float value) {
    Each([&](CEffect* c) { c->SetTokenParamFloat(name, a, value); });
}
void CEffectCompound::OnSetTokenParam3B(uint64_t name, uint64_t a, uint64_t b, uint64_t cc) {
    Each([&](CEffect* c) { c->SetTokenParam3B(name, a, b, cc); });
}
void CEffectCompound::OnSetTokenParam3C(uint64_t name, uint64_t a, uint64_t b, uint64_t cc) {
    Each([&](CEffect* c) { c->SetTokenParam3C(name, a, b, cc); });
}
void CEffectCompound::OnSetTokenParam2Float(uint64_t name, uint64_t a, uint64_t b, float value) {
    Each([&](CEffect* c) { c->SetTokenParam2Float(name, a, b, value); });
}
void CEffectCompound::OnSetTokenParam4(uint64_t name, const float values[4]) {
    Each([&](CEffect* c) { c->SetTokenParam4(name, values); });
}
void CEffectCompound::OnSetShown(bool shown) {
    Each([shown](CEffect* c) { c->SetShown(shown); });
}
void CEffectCompound::OnTransformChanged() {
    // Children get the compound's transform unchanged, so they all share one place and one
    // section.
    Each([this](CEffect* c) { c->SetTransform(GetTransform(), GetSectionId()); });
}
void CEffectCompound::OnRefresh() {
    Each([](CEffect* c) { c->Refresh(); });
}

bool CEffectCompound::OnAttach(const EffectAttach& attach, uint32_t attachFlags) {
    // All children leave their old host before the first one joins the new one. The new host is
    // taken from m_host, which must be set before this call.
    Each([](CEffect* c) { c->Detach(); });
    Each([&](CEffect* c) { c->AttachToHost(m_host, attach, attachFlags); });
    return true;
}

void CEffectCompound::OnDetach() {
    Each([](CEffect* c) { c->Detach(); });
}

// ---- Spawner ----

CEffectSpawner::CEffectSpawner(const EffectCreate& create)
    : CEffect(create),
      m_remainingMs(static_cast<uint32_t>(create.durationMs)),
      m_own(create.createFlags & EFFECT_CREATE_OWN),
      m_scale(create.scale) {}

bool CEffectSpawner::OnAttach(const EffectAttach& attach, uint32_t attachFlags) {
    // Nothing is attached yet: the data is kept for children made later, until a detach or a stop
    // drops it.
    m_attach = attach;
    m_attachFlags = attachFlags;
    m_hasAttach = true;
    return true;
}

void CEffectSpawner::OnUpdate(float seconds, const Coord3f&) {
    const uint32_t step = EffectStepMs(seconds);
    m_clockMs = EffectAddMs(m_clockMs, step);
    // A remainder of 0 means no time limit. The time check comes before the spawning, so the
    // update in which the time runs out makes no child.
    if (m_remainingMs) {
        if (step > m_remainingMs) {
            Stop();
            return;
        }
        m_remainingMs -= step;
        if (!m_remainingMs) {
            Stop();
            return;
        }
    }
    const EffectSpawnerData* data = m_def->Data<EffectSpawnerData>();
    // With an interval of 100 ms and a step of 250, this update makes one child and leaves 150 on
    // the clock, so the next one makes another. An interval of 0 makes one child every update.
    if (!data || !data->spawned || data->spawned == m_def || m_clockMs < data->intervalMs)
        return;
    // One child a frame at most: the clock keeps what is over.
    m_clockMs -= data->intervalMs;
    // The child gets no agents, so neither the alternate definition nor the source check applies
    // to it, and of the create flags only the own flag is passed on. A failed creation still uses
    // up the interval.
    CEffect* child = m_context->CreateEffectForAgent(data->spawned, 0, m_own ? uint32_t{EFFECT_CREATE_OWN} : 0u, 0, 0,
                                                     m_scale, 0);
    if (!child)
        return;
    ++m_spawned;
    // Hiding or showing the spawner later affects only the children made after that.
    child->SetShown(m_shown);
    // While attached, the position comes from the host as it is now and the rotation stays the
    // spawner's own.
    Matrix43 own = GetTransform();
    if (m_hasAttach && m_host) {
        Matrix43 hostWorld;
        if (m_host->GetHostTransform(&hostWorld))
            for (unsigned r = 0; r < 3; ++r)
                own.m[r][3] = hostWorld.m[r][3];
    }
    const float angle = Between(data->turnMin, data->turnMax);
    Matrix43 local;
    // The factor turns the record's degrees into radians: 90 becomes about 1.5708.
    MathMatrixFromAxisAngle(&local, {0.0f, 0.0f, -1.0f}, angle * 0.0174533f);
    local.m[0][3] = Between(data->offsetMin[0], data->offsetMax[0]);
    local.m[1][3] = Between(data->offsetMin[1], data->offsetMax[1]);
    local.m[2][3] = Between(data->offsetMin[2], data->offsetMax[2]);
    Matrix43 placed;
    // The random turn and offset are relative to the spawner's frame. The operands can't be
    // swapped: matrix multiplication depends on their order.
    MathMatrixMultiply(&placed, local, own);
    child->SetTransform(placed, GetSectionId());
    // The stored target follows the host's model events, so a new child attaches to the model
    // reported last.
    if (m_hasAttach && m_host)
        child->AttachToHost(m_host, m_attach, m_attachFlags);
}

}  // namespace EffectClient
