// The advanced movement proxy: records, modifier instances and the 16 ms
// movement step.

#include "Vara/World/Move/MvProxy.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/World/Frame/WldContext.h"

namespace Movement {

// Simulates the movement of each owner in fixed steps, with settings and modifiers acting on 41
// bounded parameters. SetMovementSettings loads the bounds and starting values, and
// AddMovementModifier hangs the modifier's curves on the proxy's own event dispatcher.
// AdvanceProxy reads the agent, splits the velocity along the facing and runs Step while more than
// a step of time is pending; Step dispatches the curves, turns, accelerates, brakes and writes
// velocity and parameters back for the next step. Records live in pages of slots tracked by a bit
// mask.
float MovementSettingsDef::F(unsigned offset) const {
    float value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}
int32_t MovementSettingsDef::I(unsigned offset) const {
    int32_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}
uint32_t MovementSettingsDef::U(unsigned offset) const {
    uint32_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}
// Writing a record does not touch parameters already loaded from it. They pick the change up at
// the next SetMovementSettings, or when RemoveInstance restores a default.
void MovementSettingsDef::SetF(unsigned offset, float value) { std::memcpy(record + offset, &value, sizeof value); }
void MovementSettingsDef::SetI(unsigned offset, int32_t value) { std::memcpy(record + offset, &value, sizeof value); }

namespace {

constexpr float STEP_SECONDS = PROXY_STEP_MS / 1000.0f;
constexpr float DEGREES = 180.0f / std::numbers::pi_v<float>;
const float ZERO_VECTOR[3] = {0, 0, 0};

float ProxyDot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float ProxyLength(const float v[3]) { return std::sqrt(ProxyDot(v, v)); }

// The horizontal unit vector of v, or false when it has no horizontal part.
bool Flatten(const float v[3], float out[3]) {
    // The length is taken before out is written and each component reads its own slot, so v and
    // out may be the same array, as AdvanceProxy does with the facing. On false out is left as it
    // was; the negated test also turns away NaN.
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (!(length > 1e-6f))
        return false;
    out[0] = v[0] / length;
    out[1] = v[1] / length;
    out[2] = 0;
    return true;
}

// The signed angle in degrees from a to b about the vertical axis.
float SignedAngle(const float a[3], const float b[3]) {
    // Positive runs from the x axis towards the y axis: a = (1, 0) and b = (0, 1) give 90, the
    // reverse order -90.
    return std::atan2(a[0] * b[1] - a[1] * b[0], a[0] * b[0] + a[1] * b[1]) * DEGREES;
}

// The governing type of each maximum: types that take their maximum from
// another's value, as {governed, governing}.
constexpr uint8_t MAXIMA[][2] = {{0, 2},   {1, 2},   {3, 5},   {4, 5},   {6, 8},   {7, 8},   {9, 13},
                                 {10, 13}, {11, 13}, {12, 13}, {25, 28}, {26, 28}, {27, 28}, {15, 16},
                                 {17, 18}, {19, 21}, {20, 21}};

// The settings' value a type returns to when its last curve goes; false
// for the types without one.
bool DefaultValue(const MovementSettingsDef& s, uint32_t type, float* out) {
    // These offsets repeat the starting values SetMovementSettings loads, such as type 5 from
    // offset 40; a change in one place needs the same change in the other.
    static constexpr struct {
        uint8_t type;
        uint8_t offset;
    } DEFAULTS[] = {{2, 32},   {5, 40},   {8, 60},   {13, 80},  {16, 48},  {18, 68},  {21, 88},  {22, 132},
                    {23, 140}, {24, 148}, {28, 112}, {29, 100}, {30, 124}, {33, 172}, {34, 156}, {35, 192}};
    for (const auto& entry : DEFAULTS) {
        if (entry.type == type) {
            *out = type == 33 ? static_cast<float>(s.I(entry.offset)) : s.F(entry.offset);
            return true;
        }
    }
    return false;
}

CurveParams ToCurve(const ModifierCurveDef& c) {
    return CurveParams{c.curveType, c.input, c.output, c.low, c.high, c.weight, c.scale, c.shape, c.offset, c.base};
}

}  // namespace

CAdvancedMovementProxy::CAdvancedMovementProxy(IMovementContent* content) : m_content(content) {
    m_evaluator.SetEventDispatcher(&m_dispatcher);
}

CAdvancedMovementProxy::~CAdvancedMovementProxy() {
    // Owners go first: their records, and the listener handles in them, lie in the pages deleted
    // below.
    RemoveAllOwners();
    for (Page* page : m_pages)
        MemDelete(page);
}

void CAdvancedMovementProxy::RemoveAllOwners() {
    TArray<uint32_t> owners(m_owners.Count() + 1);
    for (auto& entry : m_owners)
        owners.Add(entry.key);
    for (uint32_t owner : owners)
        RemoveOwner(owner);
}

CAdvancedMovementProxy::Record* CAdvancedMovementProxy::Find(uint32_t owner) const {
    Record* const* record = m_owners.Get(owner);
    return record ? *record : nullptr;
}

CAdvancedMovementProxy::Record* CAdvancedMovementProxy::FindOrCreate(uint32_t owner) {
    if (Record* record = Find(owner))
        return record;
    unsigned pageIndex = 0;
    // A mask of all ones is a full page. Stopping at the first page with a zero bit means
    // countr_one below finds an index of at most 31: mask binary 1011 gives 2.
    while (pageIndex < m_pages.Count() && m_pages[pageIndex]->usedMask == 0xFFFFFFFFu)
        ++pageIndex;
    if (pageIndex == m_pages.Count())
        m_pages.Add(MemNew<Page>(WldMemCategory()));
    Page* page = m_pages[pageIndex];
    const unsigned index = static_cast<unsigned>(std::countr_one(page->usedMask));
    page->usedMask |= 1u << index;
    Record* record = &page->records[index];
    Reset(record);
    record->id = pageIndex * PAGE_RECORDS + index;
    record->owner = owner;
    m_owners.Add(owner, record);
    return record;
}

void CAdvancedMovementProxy::FreeIfEmpty(Record* record) {
    if (record->moveMods.Count() == 0 && !record->settings)
        Free(record);
}

void CAdvancedMovementProxy::Free(Record* record) {
    ASSERTMSG(record->moveMods.Count() == 0, "record->moveMods.Count() == 0");
    ASSERTMSG(!record->settings, "record->moveSettingsUid == 0");
    const unsigned pageIndex = record->id / PAGE_RECORDS, index = record->id % PAGE_RECORDS;
    ASSERTMSG(pageIndex < m_pages.Count(), "pageIndex < m_contentRecordPool.Count()");
    ASSERTMSG(&m_pages[pageIndex]->records[index] == record,
              "&(m_contentRecordPool[pageIndex]->records[recordIndex]) == record");
    ASSERTMSG(m_pages[pageIndex]->usedMask & (1u << index), "m_contentRecordPool[pageIndex]->usedMask & (1 << recordIndex)");
    m_owners.Remove(record->owner);
    m_pages[pageIndex]->usedMask &= ~(1u << index);
    Reset(record);
}

void CAdvancedMovementProxy::Reset(Record* record) {
    record->settings = nullptr;
    record->moveMods.Clear();
    for (CParameter& parameter : record->params)
        parameter.Set(0, 0, 0);
    std::fill_n(record->affected, MOVEMENT_PARAMETER_TYPES, 0u);
    std::fill_n(record->velocity, 3, 0.0f);
    std::fill_n(record->animVelocity, 3, 0.0f);
    // Facing and direction start as a unit vector and not as zero, since Step turns the facing by
    // its angle and splits speed along it.
    const float x[3] = {1, 0, 0};
    std::copy_n(x, 3, record->facing);
    std::copy_n(x, 3, record->direction);
    std::fill_n(record->desired, 3, 0.0f);
    record->turnSpeed = 0;
    record->speedFactor = 0;
    record->hasDesired = false;
    record->pendingMs = 0;
}

bool CAdvancedMovementProxy::SetMovementSettings(uint32_t owner, uint32_t settingsId) {
    const MovementSettingsDef* s = m_content ? m_content->FindMovementSettings(settingsId) : nullptr;
    // Checked before FindOrCreate, so an unknown id leaves no empty record behind.
    DATA_CHECK(s, false, "movement settings %u: no record", settingsId);
    Record* record = FindOrCreate(owner);
    CParameter* p = record->params;
    // Set also drops samples and multipliers. The owner's modifiers stay attached and act on the
    // new bounds from the next dispatch. The maxima given to governed types hold until
    // PropagateMaxima puts the governing value in their place.
    auto set = [p](unsigned type, float min, float max, float value) { p[type].Set(min, max, value); };
    set(0, 0, s->F(32), 0);
    set(1, 0, s->F(32), 0);
    set(2, 0, s->F(32), s->F(32));
    set(3, 0, s->F(40), 0);
    set(4, 0, s->F(40), 0);
    set(5, s->F(36), s->F(40), s->F(40));
    set(6, 0, s->F(60), 0);
    set(7, 0, s->F(60), 0);
    set(8, s->F(56), s->F(60), s->F(60));
    for (unsigned type = 9; type <= 12; ++type)
        set(type, 0, s->F(80), 0);
    set(13, s->F(76), s->F(80), s->F(80));
    set(14, 0, std::max(s->F(52), s->F(72)) + s->F(92), 0);
    set(15, 0, s->F(52), 0);
    set(16, s->F(44), s->F(52), s->F(48));
    set(17, 0, s->F(72), 0);
    set(18, s->F(64), s->F(72), s->F(68));
    set(19, 0, s->F(92), 0);
    set(20, 0, s->F(92), 0);
    set(21, s->F(84), s->F(92), s->F(88));
    set(22, s->F(132), s->F(136), s->F(132));
    set(23, s->F(140), s->F(144), s->F(140));
    set(24, s->F(148), s->F(152), s->F(148));
    for (unsigned type = 25; type <= 27; ++type)
        set(type, 0, s->F(116), 0);
    set(28, s->F(108), s->F(116), s->F(112));
    set(29, s->F(96), s->F(104), s->F(100));
    set(30, s->F(120), s->F(128), s->F(124));
    set(31, 0, 50, 0);
    set(32, 0, 50, 0);
    set(33, static_cast<float>(s->I(168)), static_cast<float>(s->I(176)), static_cast<float>(s->I(172)));
    set(34, s->F(160), s->F(164), s->F(156));
    set(35, s->F(184), s->F(188), s->F(192));
    for (unsigned type = 36; type <= 40; ++type)
        set(type, 0, 1, 0);
    record->speedFactor = s->U(180);
    std::fill_n(record->velocity, 3, 0.0f);
    std::fill_n(record->animVelocity, 3, 0.0f);
    record->facing[0] = record->direction[0] = 1;
    record->facing[1] = record->direction[1] = record->facing[2] = record->direction[2] = 0;
    record->turnSpeed = 0;
    record->settings = s;
    return true;
}

void CAdvancedMovementProxy::ClearMovementSettings(uint32_t owner, IProxyAgent* agent) {
    Record* record = Find(owner);
    if (!record)
        return;
    // With modifiers left the record stays, and so do the parameters loaded from the old settings.
    // FreeIfEmpty may give the record up, so it must not be used after that call.
    record->settings = nullptr;
    FreeIfEmpty(record);
    if (agent)
        agent->OnMovementSettingsCleared();
}

bool CAdvancedMovementProxy::AddMovementModifier(uint32_t owner, uint32_t modifierId) {
    const MovementModifierDef* def = m_content ? m_content->FindMovementModifier(modifierId) : nullptr;
    DATA_CHECK(def, false, "movement modifier %u: no record", modifierId);
    // One index runs over both lists: with 2 blend curves, i = 3 is multiply[1]. The whole
    // definition is tested before the owner is touched, because the add loops below ignore the
    // evaluator's result and index counts with these parameters.
    for (uint32_t i = 0; i < def->blendCount + def->multiplyCount; ++i) {
        const ModifierCurveDef& c = i < def->blendCount ? def->blend[i] : def->multiply[i - def->blendCount];
        DATA_CHECK(c.curveType < CURVE_TYPES && c.input < MOVEMENT_PARAMETER_TYPES &&
                       c.output < MOVEMENT_PARAMETER_TYPES,
                   false, "movement modifier %u: curve %u (type %u, %u -> %u) out of range", modifierId, i,
                   c.curveType, c.input, c.output);
    }
    for (uint32_t i = 0; i < def->constantCount; ++i)
        DATA_CHECK(def->constants[i].parameter < MOVEMENT_PARAMETER_TYPES, false,
                   "movement modifier %u: constant on parameter %u", modifierId, def->constants[i].parameter);
    Record* record = FindOrCreate(owner);
    if (record->moveMods.Get(def->key))
        RemoveInstance(record, def->key);
    // Above every curve the owner already has, in each of the three phases.
    uint64_t blend = MOVEMENT_PRIORITY_BLEND_START, multiply = MOVEMENT_PRIORITY_MULT_START,
             constant = MOVEMENT_PRIORITY_CONST_START;
    // 64-bit sums cannot wrap before the limit test. A first modifier with 3 blend curves takes
    // priorities 0 to 2, so the next one starts its blend curves at 102.
    for (auto& entry : record->moveMods) {
        const Instance& other = entry.value;
        if (other.def->blendCount)
            blend = std::max<uint64_t>(blend, uint64_t{other.topBlend} + 100);
        if (other.def->multiplyCount)
            multiply = std::max<uint64_t>(multiply, uint64_t{other.topMultiply} + 100);
        if (other.def->constantCount)
            constant = std::max<uint64_t>(constant, uint64_t{other.topConstant} + 100);
    }
    // Each phase must end below the start of the next one, or a blend curve would land among the
    // multiply curves.
    if (!DATA_CHECK_OK(blend + def->blendCount < MOVEMENT_PRIORITY_MULT_START &&
                           multiply + def->multiplyCount < MOVEMENT_PRIORITY_CONST_START &&
                           constant + def->constantCount <= 0xFFFFFFFFu,
                       "movement modifier %u: owner %u has no priorities left", modifierId, owner)) {
        FreeIfEmpty(record);
        return false;
    }
    Instance& instance = record->moveMods[def->key];
    instance.def = def;
    instance.handle = m_dispatcher.CreateListenerHandle();
    for (uint32_t i = 0; i < def->blendCount; ++i) {
        instance.topBlend = static_cast<uint32_t>(blend + i);
        m_evaluator.AddBlendCurve(instance.handle, owner, ToCurve(def->blend[i]), instance.topBlend);
        // Counts entries per changed parameter: two curves into type 2 count 2. RemoveInstance
        // subtracts the same numbers from affected.
        ++instance.counts[def->blend[i].output];
    }
    for (uint32_t i = 0; i < def->multiplyCount; ++i) {
        instance.topMultiply = static_cast<uint32_t>(multiply + i);
        m_evaluator.AddMultiplyCurve(instance.handle, owner, ToCurve(def->multiply[i]), instance.topMultiply);
        ++instance.counts[def->multiply[i].output];
    }
    for (uint32_t i = 0; i < def->constantCount; ++i) {
        instance.topConstant = static_cast<uint32_t>(constant + i);
        m_evaluator.AddConstantMultiplier(instance.handle, owner, def->constants[i].parameter,
                                          def->constants[i].factor, instance.topConstant);
        ++instance.counts[def->constants[i].parameter];
    }
    for (unsigned type = 0; type < MOVEMENT_PARAMETER_TYPES; ++type)
        record->affected[type] += instance.counts[type];
    return true;
}

void CAdvancedMovementProxy::RemoveInstance(Record* record, uint32_t key) {
    Instance* instance = record->moveMods.Get(key);
    if (!instance)
        return;
    for (unsigned type = 0; type < MOVEMENT_PARAMETER_TYPES; ++type) {
        const uint32_t count = instance->counts[type];
        ASSERTMSG(record->affected[type] >= count, "record->affectedParameters[parameter] >= parameterCount");
        record->affected[type] -= std::min(record->affected[type], count);
        float value = 0;
        // BeginStep folds blended samples into the value, so it would stay where the curves left
        // it. When the last entry for a type goes, the settings' own value is put back; types
        // without a default keep theirs.
        if (count && record->affected[type] == 0 && record->settings && DefaultValue(*record->settings, type, &value)) {
            // The curve's last samples go with it.
            CParameter& parameter = record->params[type];
            parameter.Set(parameter.Min(), parameter.Max(), value);
        }
    }
    // The handle lives inside the instance, so it is released before the map entry goes and the
    // instance pointer with it.
    m_evaluator.RemoveListeners(&instance->handle);
    record->moveMods.Remove(key);
}

void CAdvancedMovementProxy::RemoveMovementModifier(uint32_t owner, uint32_t modifierId) {
    Record* record = Find(owner);
    const MovementModifierDef* def = m_content ? m_content->FindMovementModifier(modifierId) : nullptr;
    if (!record || !def)
        return;
    RemoveInstance(record, def->key);
    FreeIfEmpty(record);
}

void CAdvancedMovementProxy::RemoveOwner(uint32_t owner) {
    Record* record = Find(owner);
    if (!record)
        return;
    // Each removal changes the map, so the loop takes one key, leaves the walk and starts afresh.
    while (record->moveMods.Count()) {
        uint32_t key = 0;
        for (auto& entry : record->moveMods) {
            key = entry.key;
            break;
        }
        RemoveInstance(record, key);
    }
    record->settings = nullptr;
    Free(record);
}

void CAdvancedMovementProxy::SetDesiredFacing(uint32_t owner, const float facing[2]) {
    Record* record = Find(owner);
    if (!record)
        return;
    const float v[3] = {facing[0], facing[1], 0};
    // A zero vector with hasDesired set means no usable direction, and Step then turns by the
    // input bits instead.
    if (!Flatten(v, record->desired))
        std::fill_n(record->desired, 3, 0.0f);
    record->hasDesired = true;
}

void CAdvancedMovementProxy::ClearDesiredFacing(uint32_t owner) {
    if (Record* record = Find(owner))
        record->hasDesired = false;
}

void CAdvancedMovementProxy::SetMoveInput(uint32_t owner, const float input[3]) {
    Record* record = Find(owner);
    if (!record)
        return;
    // The sign picks the type and the type gets the size: input[1] = -2 puts 2 into type 11. Type
    // 9 is then left as it was. SetValue clamps to the type's bounds.
    if (input[0] > 0)
        record->params[3].SetValue(input[0], false);
    else
        record->params[6].SetValue(-input[0], false);
    if (input[1] > 0)
        record->params[9].SetValue(input[1], false);
    else
        record->params[11].SetValue(-input[1], false);
    record->params[25].SetValue(input[2], false);
}

// Takes the scaled value, so a multiplier on a governing type reaches the types under it: type 5
// at 6 with multiplier 0.5 caps types 3 and 4 at 3. No governed type governs another, so the order
// of the table does not matter.
void CAdvancedMovementProxy::PropagateMaxima(Record* record) {
    for (const auto& pair : MAXIMA)
        record->params[pair[0]].SetMax(record->params[pair[1]].EvaluateScaled());
}

void CAdvancedMovementProxy::AdvanceProxy(uint32_t owner, IProxyAgent* agent, uint32_t elapsedMs) {
    Record* record = Find(owner);
    ASSERTMSG(agent, "agent");
    if (!record || !agent)
        return;
    CParameter* p = record->params;
    float agentFacing[3];
    agent->GetFacing(agentFacing);
    // The agent's facing comes first; one that points straight up or down leaves the last facing
    // in use, and the x axis is the last resort.
    if (!Flatten(agentFacing, record->facing) && !Flatten(record->facing, record->facing))
        record->facing[0] = 1, record->facing[1] = record->facing[2] = 0;
    const float* f = record->facing;
    const uint32_t input = agent->GetMovementInput();
    // Bit n drives type 36 + n: input 0x06 sets types 37 and 38, and 36 as well because 0x1E
    // covers bits 1 to 4.
    for (unsigned bit = 1; bit <= 4; ++bit)
        p[36 + bit].SetValue(input & (1u << bit) ? 1.0f : 0.0f, false);
    p[36].SetValue(input & 0x1E ? 1.0f : 0.0f, false);

    // The velocity as components relative to the facing.
    const float perp[3] = {-f[1], f[0], 0};
    // The world velocity is split anew against the current facing, so a facing changed by the
    // agent shifts speed between the axes. Facing (1, 0) and velocity (3, 4) give 3 along and 4 on
    // the side of type 9.
    const float along = ProxyDot(record->velocity, f);
    const float rest[3] = {record->velocity[0] - f[0] * along, record->velocity[1] - f[1] * along,
                           record->velocity[2] - f[2] * along};
    p[0].SetValue(ProxyLength(record->velocity), false);
    p[3].SetValue(along > 0 ? along : 0, false);
    p[6].SetValue(along > 0 ? 0 : -along, false);
    const bool leftSide = ProxyDot(rest, perp) >= 0;
    p[9].SetValue(leftSide ? ProxyLength(rest) : 0, false);
    p[11].SetValue(leftSide ? 0 : ProxyLength(rest), false);
    p[25].SetValue(std::fabs(record->turnSpeed), false);
    PropagateMaxima(record);

    float desired[3];
    agent->GetDesiredDirection(desired);
    float flatDesired[3];
    // With no horizontal part in the desired direction the angle is 0. The bounds from
    // SetMovementSettings cut it: 90 degrees to the positive side gives 50 in type 31 and 0 in
    // type 32.
    const float angle = Flatten(desired, flatDesired) ? SignedAngle(f, flatDesired) : 0.0f;
    p[31].SetValue(angle > 0 ? angle : 0, false);
    p[32].SetValue(angle < 0 ? -angle : 0, false);

    record->pendingMs += elapsedMs;
    // Strictly more than a step: with 16 ms steps, 40 ms pending runs two and keeps 8, while
    // exactly 16 waits for the next call.
    while (record->pendingMs > PROXY_STEP_MS) {
        record->pendingMs -= PROXY_STEP_MS;
        Step(record, agent);
    }

    // The agent is told the animation velocity, split into unit direction and speed, even when no
    // step ran. At speed 0 the direction is zero and nothing is divided.
    float direction[3] = {record->animVelocity[0], record->animVelocity[1], record->animVelocity[2]};
    const float speed = ProxyLength(direction);
    for (float& c : direction)
        c = speed > 0 ? c / speed : 0;
    // Turning a negative float into an unsigned integer is undefined, hence the test. The fraction
    // is cut off.
    const float v33 = p[33].EvaluateScaled();
    agent->OnFrame(direction, record->facing, speed, v33 > 0 ? static_cast<uint32_t>(v33) : 0);
}

void CAdvancedMovementProxy::Step(Record* record, IProxyAgent* agent) {
    constexpr float dt = STEP_SECONDS;
    CParameter* p = record->params;
    // Every parameter is folded before the dispatch, because curves read the Value() of one
    // parameter while adding to another. From here to the next step the samples and multipliers of
    // this dispatch stay in force.
    for (CParameter& parameter : record->params)
        parameter.BeginStep();
    m_evaluator.DispatchMovement(record->owner, record->params);
    agent->OnStepValue(p[34].EvaluateScaled());
    const uint32_t input = agent->GetMovementInput();
    float* f = record->facing;

    // Turning.
    const float maxTurn = p[28].EvaluateScaled();
    float turn = record->turnSpeed;
    if (record->hasDesired && (record->desired[0] != 0 || record->desired[1] != 0)) {
        const float remaining = SignedAngle(f, record->desired);
        const float side = remaining >= 0 ? 1.0f : -1.0f;
        turn = std::clamp(turn + side * p[29].EvaluateScaled() * dt, -maxTurn, maxTurn);
        // If this step would turn past the goal, the facing snaps to it and the turn stops, or it
        // would swing around it. At 180 degrees per second and 16 ms a step covers 2.88 degrees,
        // so 2 remaining ends here.
        if (std::fabs(remaining) < std::fabs(turn * dt)) {
            std::copy_n(record->desired, 3, f);
            turn = 0;
        } else {
            const float a = (std::atan2(f[1], f[0]) * DEGREES + turn * dt) / DEGREES;
            f[0] = std::cos(a), f[1] = std::sin(a), f[2] = 0;
        }
    } else {
        // 0x40 wins when both turn bits are set. With neither, type 30 slows the turn and stops it
        // at 0: 1 degree per second less 100 * 0.016 gives 0 and not -0.6.
        if (input & 0x40)
            turn = std::min(turn + p[29].EvaluateScaled() * dt, maxTurn);
        else if (input & 0x20)
            turn = std::max(turn - p[29].EvaluateScaled() * dt, -maxTurn);
        else if (turn > 0)
            turn = std::max(0.0f, turn - p[30].EvaluateScaled() * dt);
        else
            turn = std::min(0.0f, turn + p[30].EvaluateScaled() * dt);
        if (turn != 0) {
            const float a = std::fmod(std::atan2(f[1], f[0]) * DEGREES + turn * dt, 360.0f) / DEGREES;
            f[0] = std::cos(a), f[1] = std::sin(a), f[2] = 0;
        }
    }
    record->turnSpeed = turn;
    p[25].SetValue(std::fabs(turn), false);
    p[26].SetValue(turn > 0 ? turn : 0, false);
    p[27].SetValue(turn < 0 ? -turn : 0, false);

    // Components: forward, backward, the side of type 9, the side of type 11;
    // [0] of the velocity, [1] of the animation velocity.
    float c[2][4] = {{p[3].Value(), p[6].Value(), p[9].Value(), p[11].Value()},
                     {p[4].Value(), p[7].Value(), p[10].Value(), p[12].Value()}};
    const float oldAnim[4] = {c[1][0], c[1][1], c[1][2], c[1][3]};
    // Built from the facing after the turn, so the components, and with them the velocity, swing
    // round with it.
    const float perp[3] = {-f[1], f[0], 0};
    float direction[3] = {0, 0, 0};
    const float rates[4] = {p[16].EvaluateScaled(), p[18].EvaluateScaled(), p[21].EvaluateScaled(),
                            p[21].EvaluateScaled()};
    const float maxima[4] = {p[5].EvaluateScaled(), p[8].EvaluateScaled(), p[13].EvaluateScaled(),
                             p[13].EvaluateScaled()};
    const float signs[4] = {1, -1, 1, -1};
    bool driven = false;
    for (unsigned i = 0; i < 4; ++i) {
        // 2u << i walks bits 1 to 4 in the order of the components: 0x02 forward, 0x04 backward,
        // 0x08 and 0x10 the sides.
        if (!(input & (2u << i)))
            continue;
        c[0][i] += rates[i] * dt;
        c[1][i] += rates[i] * dt;
        const float* axis = i < 2 ? f : perp;
        for (unsigned k = 0; k < 3; ++k)
            direction[k] += signs[i] * axis[k];
        // A held direction with a rate or maximum of 0 does not by itself count as driven, so
        // friction can still slow the owner.
        driven = driven || (rates[i] > 0 && maxima[i] > 0);
    }
    const float factors[4] = {p[3].Multiplier(), p[6].Multiplier(), p[9].Multiplier(), p[11].Multiplier()};
    for (auto& v : c) {
        for (unsigned pair = 0; pair < 4; pair += 2) {
            // Opposite components cancel at their scaled speeds, and the rest is divided back.
            // Forward 4 with factor 1 against backward 6 with factor 0.5 is 4 against 3, leaving
            // forward 1 and backward 0. The test before the second division keeps a factor of 0
            // out.
            const float a = factors[pair] * v[pair], b = factors[pair + 1] * v[pair + 1];
            if (a > b) {
                v[pair] = (a - b) / factors[pair];
                v[pair + 1] = 0;
            } else if (factors[pair + 1] > 0) {
                v[pair] = 0;
                v[pair + 1] = (b - a) / factors[pair + 1];
            }
        }
    }
    const float length = ProxyLength(direction);
    // Opposite inputs cancel to zero, and no input gives zero too; the facing then serves as the
    // direction.
    if (length > 1e-6f)
        for (unsigned k = 0; k < 3; ++k)
            record->direction[k] = direction[k] / length;
    else
        std::copy_n(f, 3, record->direction);

    // Braking while turning away from where the agent wants to go.
    float desired[3];
    agent->GetDesiredDirection(desired);
    float flatDesired[3];
    if (Flatten(desired, flatDesired)) {
        // 1 minus the cosine grows from 0 when facing the goal to 1 at 90 degrees and 2 facing
        // away. At 90 degrees with a turn factor of 1, 16 ms and a brake of 100, a component loses
        // 1.6.
        const float amount = agent->GetTurnFactor() * (1 - ProxyDot(f, flatDesired)) * dt;
        if (amount > 0) {
            const float brakes[4] = {p[22].EvaluateScaled(), p[22].EvaluateScaled(), p[23].EvaluateScaled(),
                                     p[24].EvaluateScaled()};
            for (auto& v : c)
                for (unsigned i = 0; i < 4; ++i)
                    v[i] = std::max(0.0f, v[i] - brakes[i] * amount);
        }
    }
    if (!driven) {
        const float friction = p[35].EvaluateScaled() * dt;
        for (auto& v : c)
            for (float& component : v)
                component = std::max(0.0f, component - friction);
    }
    for (auto& v : c)
        for (unsigned i = 0; i < 4; ++i)
            v[i] = std::min(v[i], std::max(0.0f, maxima[i]));

    p[0].SetValue(std::fabs(c[0][0] - c[0][1]) + std::fabs(c[0][2] - c[0][3]), false);
    p[1].SetValue(std::fabs(c[1][0] - c[1][1]) + std::fabs(c[1][2] - c[1][3]), false);
    const unsigned velocityTypes[4] = {3, 6, 9, 11};
    for (unsigned i = 0; i < 4; ++i) {
        // The animation type follows its velocity type: 3 and 4, 6 and 7, 9 and 10, 11 and 12. The
        // flag stays false because later reads still need this step's multipliers.
        p[velocityTypes[i]].SetValue(c[0][i], false);
        p[velocityTypes[i] + 1].SetValue(c[1][i], false);
    }
    PropagateMaxima(record);
    const unsigned accelerationTypes[4] = {15, 17, 19, 20};
    // Comes after PropagateMaxima, whose fresh maxima clamp these values. A rise in a component
    // from 1 to 1.16 in 16 ms gives 10; a fall gives 0.
    for (unsigned i = 0; i < 4; ++i)
        p[accelerationTypes[i]].SetValue(std::max(0.0f, (c[1][i] - oldAnim[i]) / dt), false);

    const float oldSpeed = ProxyLength(record->animVelocity);
    const float maxSpeed = p[2].EvaluateScaled();
    for (unsigned k = 0; k < 3; ++k) {
        record->velocity[k] = f[k] * (c[0][0] - c[0][1]) + perp[k] * (c[0][2] - c[0][3]);
        // The multipliers of types 3, 6, 9 and 11 scale the animation velocity alone; velocity
        // takes the plain components.
        record->animVelocity[k] = f[k] * (factors[0] * c[1][0] - factors[1] * c[1][1]) +
                                  perp[k] * (factors[2] * c[1][2] - factors[3] * c[1][3]);
    }
    for (float* v : {record->velocity, record->animVelocity}) {
        // Capping the length rather than the components keeps the heading: (6, 8) has length 10,
        // so a maximum of 5 gives (3, 4).
        const float speed = ProxyLength(v);
        if (speed > maxSpeed && speed > 0)
            for (unsigned k = 0; k < 3; ++k)
                v[k] *= std::max(0.0f, maxSpeed) / speed;
    }
    p[14].SetValue(std::max(0.0f, (ProxyLength(record->animVelocity) - oldSpeed) / dt), false);
}

const MovementSettingsDef* CAdvancedMovementProxy::GetMovementSettings(uint32_t owner) const {
    const Record* record = Find(owner);
    return record ? record->settings : nullptr;
}

void CAdvancedMovementProxy::GetMovementModifiers(uint32_t owner, TArray<const MovementModifierDef*>* out) const {
    ASSERTMSG(out, "outputVal");
    Record* record = Find(owner);
    if (!record || !out)
        return;
    // Appended to what out already holds; it is not cleared.
    for (auto& entry : record->moveMods)
        out->Add(entry.value.def);
}

// Points into the owner's record, so the vector changes as steps run, and the slot may go to
// another owner after removal. Copy it to keep it.
const float* CAdvancedMovementProxy::GetFacingVector(uint32_t owner) const {
    const Record* record = Find(owner);
    return record ? record->facing : ZERO_VECTOR;
}
const float* CAdvancedMovementProxy::GetDirectionVector(uint32_t owner) const {
    const Record* record = Find(owner);
    return record ? record->direction : ZERO_VECTOR;
}
const float* CAdvancedMovementProxy::GetVelocity(uint32_t owner) const {
    const Record* record = Find(owner);
    return record ? record->velocity : ZERO_VECTOR;
}
float CAdvancedMovementProxy::GetTurnSpeed(uint32_t owner) const {
    const Record* record = Find(owner);
    return record ? record->turnSpeed : 0.0f;
}

float CAdvancedMovementProxy::GetParameter(uint32_t owner, uint32_t type) const {
    ASSERTMSG(type < MOVEMENT_PARAMETER_TYPES, "paramType < Content::MOVEMENT_PARAMETER_TYPES");
    const Record* record = Find(owner);
    // The range test stands beside the assert, so a type past the array yields 0 instead of a read
    // beyond params.
    return record && type < MOVEMENT_PARAMETER_TYPES ? record->params[type].EvaluateScaled() : 0.0f;
}
float CAdvancedMovementProxy::GetParameterMax(uint32_t owner, uint32_t type) const {
    ASSERTMSG(type < MOVEMENT_PARAMETER_TYPES, "paramType < Content::MOVEMENT_PARAMETER_TYPES");
    const Record* record = Find(owner);
    return record && type < MOVEMENT_PARAMETER_TYPES ? record->params[type].Max() : 0.0f;
}
float CAdvancedMovementProxy::GetParameterMin(uint32_t owner, uint32_t type) const {
    ASSERTMSG(type < MOVEMENT_PARAMETER_TYPES, "paramType < Content::MOVEMENT_PARAMETER_TYPES");
    const Record* record = Find(owner);
    return record && type < MOVEMENT_PARAMETER_TYPES ? record->params[type].Min() : 0.0f;
}
bool CAdvancedMovementProxy::HasMovementSettings(uint32_t owner) const {
    const Record* record = Find(owner);
    return record && record->settings;
}
// After AdvanceProxy has run for the owner this is at most one full step.
uint32_t CAdvancedMovementProxy::GetPendingMs(uint32_t owner) const {
    const Record* record = Find(owner);
    return record ? record->pendingMs : 0;
}

}  // namespace Movement
