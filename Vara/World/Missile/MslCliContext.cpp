// The missile client's missiles: made, launched, re-launched, their effects
// and impacts told to their views, and destroyed.

#include "Vara/World/Missile/MslCliContext.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "Core/Basics/Bytes.h"
#include "Engine/Agent/AgIAgent.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Missile/MslCliGeometry.h"
#include "Vara/World/Mission/MsCliApi.h"

namespace MissileClient {

namespace {

using CMissileSlot = TWorldContextSlot<CContext, PROP_SLOT_MISSILE_CLIENT>;

// Applies missile messages 777 to 782 to the missiles of the client and tells their listeners. The
// context owns the missiles in an array sorted by id: Create adds one, Launch gives it a motion,
// Advance adds to its flight time, and Destroy or a disconnect takes it out and frees it. Each
// message goes to the received sink first and is then checked, and one that fails a check is
// dropped. Positions and velocities are computed from the motion and the elapsed time, so they
// stand still unless Advance is called.
constexpr const char* CLIENT_VALUE_EXTRAPOLATE = "MissileEnableExtrapolateForStraightLineProjectiles";

MissileReceivedSink s_receivedSink = nullptr;

// One line per message as it arrives, before the context judges it.
[[gnu::format(printf, 2, 3)]] void Received(uint32_t msgId, const char* format, ...) {
    if (!s_receivedSink)
        return;
    char line[192];
    // The head is at most 20 characters even for the largest id, so the space left for the rest
    // stays positive. A longer message is cut at the end of the buffer.
    const int head = std::snprintf(line, sizeof line, "missile %u: ", msgId);
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + head, sizeof line - static_cast<size_t>(head), format, args);
    va_end(args);
    s_receivedSink(line);
}

// A straight-line projectile: one that does not bend towards its target.
bool IsStraight(uint32_t kind, uint32_t flags, bool extrapolate) {
    // Tracking outweighs the kind: even a line motion is not straight when it follows its target.
    if (flags & MISSILE_FLAG_TRACK)
        return false;
    return kind == MISSILE_MOTION_LINE || kind == MISSILE_MOTION_LINE_LOW ||
           (kind == MISSILE_MOTION_DIRECT && extrapolate);
}

// Tells each listener, last first; a listener may take itself or others
// off the list meanwhile.
template <class Method, class... Args>
void NotifyEach(const TArray<AgentView::IAvMissileNotify*>& notify, Method method, const Args&... args) {
    // The count is read again at each step because a call can shorten the list. If the last of
    // four listeners takes all four off, indexes 2, 1 and 0 lie past the end and are skipped.
    for (unsigned i = notify.Count(); i-- > 0;)
        if (i < notify.Count())
            (notify[i]->*method)(args...);
}

}  // namespace

void MissileSetReceivedSink(MissileReceivedSink sink) { s_receivedSink = sink; }

CContext* MissileClientContext() { return CMissileSlot::Get(); }

// ---- Missile ----

CMissile::CMissile(const MissileCreate& create)
    : m_creationFlags(create.flags),
      m_id(create.missileId),
      m_ownerAgentId(create.ownerAgentId),
      m_skillDef(create.skillDef),
      m_itemDef(create.itemDef),
      m_motion(create.position, create.motionByte, create.ownerAgentId) {
    m_notify.SetChunk(4);
    m_viewSkill.id = create.skillId;
    ReadSkillEffects(create.skillDef);
    m_motion.SetOwner(this);
}

CMissile::~CMissile() { m_motion.SetOwner(nullptr); }

// The effect entries of the skill record, as the view finds its projectile
// and impact effects in them. A record too short for the list, or a list
// that is not all in the arena, gives none.
void CMissile::ReadSkillEffects(const void* skillRecord) {
    using namespace ContentSchema;
    if (!skillRecord)
        return;
    // Asks for the whole fixed part of the record at once, so the loads below stay inside the
    // arena.
    const uint8_t* record = ContentArenaRange(ContentArenaOffsetOf(skillRecord), SKILL_RECORD_BYTES);
    if (!record)
        return;
    const uint32_t count = BytesLoadLe32(record + SKILL_EFFECT_COUNT);
    // Bounded before it is multiplied into a byte length. With no entries the view skill keeps
    // just its id.
    if (!count || count > MISSILE_SKILL_EFFECTS_MAX)
        return;
    const uint8_t* entries = ContentArenaRange(BytesLoadLe32(record + SKILL_EFFECTS), count * SKILL_EFFECT_BYTES);
    if (!entries)
        return;
    m_viewEntries.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entries + i * SKILL_EFFECT_BYTES;
        AgentView::AvSkillEffectEntry& entry = m_viewEntries[i];
        entry.def = BytesLoadLe32(e + SKILL_EFFECT_DEF);
        entry.targetKind = BytesLoadLe32(e + SKILL_EFFECT_TARGET);
        entry.attachPoint = BytesLoadLe64(e + SKILL_EFFECT_POINT);
        entry.placement = BytesLoadLe32(e + SKILL_EFFECT_PLACEMENT);
        entry.slot = BytesLoadLe32(e + SKILL_EFFECT_SLOT);
    }
    // The view skill points into m_viewEntries, so it is set after the array has its final size;
    // resizing the array later would leave the pointer stale.
    m_viewSkill.entries = m_viewEntries.Data();
    m_viewSkill.entryCount = count;
}

// Looked up by id on each call rather than held, so no pointer to an agent outlives it here.
IAgent* CMissile::GetOwnerAgent() const { return m_ownerAgentId ? AgentGetOuter(m_ownerAgentId) : nullptr; }

Coord3f CMissile::GetMissileVelocity() const {
    return m_motion.GetMotion() == MISSILE_MOTION_NONE ? Coord3f{0.0f, 0.0f, 0.0f} : m_motion.VelocityAt(m_elapsed);
}

Coord3f CMissile::GetMissileDirection() const {
    const Coord3f v = GetMissileVelocity();
    const float lengthSq = v.x * v.x + v.y * v.y + v.z * v.z;
    // Written as a negated comparison so that a NaN length also gives the zero direction instead
    // of a division.
    if (!(lengthSq >= MISSILE_EPSILON_SQ))
        return {0.0f, 0.0f, 0.0f};
    const float length = std::sqrt(lengthSq);
    return {v.x / length, v.y / length, v.z / length};
}

Coord3f CMissile::GetMissileStep() const {
    if (m_motion.GetMotion() == MISSILE_MOTION_NONE)
        return {0.0f, 0.0f, 0.0f};
    const Coord3f step = MissileDelta(m_motion.GetCurrPoint(), m_motion.GetNextPoint());
    // The sum is not finite when any one of the three is not, so a single test covers them all.
    return std::isfinite(step.x + step.y + step.z) ? step : Coord3f{0.0f, 0.0f, 0.0f};
}

// The time is counted from now: 0.5 on a missile 1.5 seconds into its flight asks the motion for
// 2.0.
SectionPoint CMissile::GetMissilePositionAt(float seconds) const { return m_motion.PositionAt(m_elapsed + seconds); }

bool CMissile::UsesCreationPoint() const {
    return (m_creationFlags & MISSILE_CREATE_FLAG_AT_CREATION) || m_motion.GetMotion() == MISSILE_MOTION_ORBIT;
}

void CMissile::SetLaunchPoint(const SectionPoint& point) {
    // Accepted only before the missile flies, since only the first launch uses the point. Until
    // then a later call replaces an earlier one.
    if (m_motion.GetMotion() != MISSILE_MOTION_NONE || !MissileIsWorldPoint(point))
        return;
    m_launchPoint = point;
    m_hasLaunchPoint = true;
}

void CMissile::RegisterNotify(AgentView::IAvMissileNotify* notify) {
    // A listener already there is not added again, so a single UnregisterNotify removes it.
    for (AgentView::IAvMissileNotify* there : m_notify)
        if (there == notify)
            return;
    if (notify)
        m_notify.Add(notify);
}

void CMissile::UnregisterNotify(AgentView::IAvMissileNotify* notify) {
    for (unsigned i = 0; i < m_notify.Count(); ++i)
        if (m_notify[i] == notify) {
            m_notify.RemoveAt(i);
            return;
        }
}

bool CMissile::LaunchMotion(CMissileMotion& motion, const MissileLaunch& launch, uint32_t offsetMs, float radius) {
    // An agent that is named but not present on this client falls through to the target point.
    if (launch.targetAgentId && AgentGetOuter(launch.targetAgentId))
        return motion.LaunchAtAgent(launch.kind, launch.targetAgentId, launch.speed, launch.flags, offsetMs, radius);
    return motion.LaunchAtPoint(launch.kind, launch.targetPoint, launch.speed, launch.flags, offsetMs, radius);
}

bool CMissile::LaunchExtrapolated(const MissileLaunch& launch) {
    // The target as a flight from the creation point would find it (with
    // the lead on a moving agent); the missile flies from its launch point
    // along that line, so that it does not bend towards the target.
    CMissileMotion probe(m_motion.GetCurrPoint(), m_motion.GetMotionByte(), m_ownerAgentId);
    // The probe flies only to work out the target, so it gets no offset and no radius; a failure
    // here leaves the missile's own motion untouched.
    if (!LaunchMotion(probe, launch, 0, 0.0f))
        return false;
    const SectionPoint from = m_motion.GetCurrPoint();
    // Read before Clear ends the probe's flight.
    const SectionPoint to = probe.GetTargetPoint();
    probe.Clear();
    Coord3f d = MissileDelta(from, to);
    const float lengthSq = d.x * d.x + d.y * d.y + d.z * d.z;
    // A difference of (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). A target on top of the
    // creation point gives no direction, and the far point then falls on the start.
    if (lengthSq >= MISSILE_EPSILON_SQ) {
        const float length = std::sqrt(lengthSq);
        d = {d.x / length, d.y / length, d.z / length};
    } else {
        d = {0.0f, 0.0f, 0.0f};
    }
    // The creation point is restated in the target's section so that the far point has all its
    // coordinates in one section. The distance is measured from here, although the flight itself
    // begins at the launch point.
    const SectionPoint start = MissileRelativeTo(from, to.section);
    const SectionPoint far{start.x + d.x * MISSILE_EXTRAPOLATE_DISTANCE, start.y + d.y * MISSILE_EXTRAPOLATE_DISTANCE,
                           start.z + d.z * MISSILE_EXTRAPOLATE_DISTANCE, to.section};
    m_motion.SetPoint(m_launchPoint);
    return m_motion.LaunchAtPoint(launch.kind, far, launch.speed, launch.flags, 0, 0.0f);
}

// Takes one of three ways: a missile in flight is sent on anew, a straight one with a launch point
// goes through LaunchExtrapolated, and the rest fly from their launch point or, without one, from
// where they were created.
bool CMissile::Launch(const MissileLaunch& launch, bool extrapolate, TWorldListeners<IContextNotify>& listeners) {
    m_launchPointName = launch.launchPointName;
    m_launchType = launch.launchType;
    if (m_motion.GetMotion() != MISSILE_MOTION_NONE) {
        // A re-launch restarts the flight clock and goes on from the motion's own point; the
        // launch point is not applied again.
        m_elapsed = 0.0f;
        return LaunchMotion(m_motion, launch, launch.startOffsetMs, launch.radius);
    }
    // Listeners are told before the motion starts because SetLaunchPoint refuses a missile that
    // already flies. A view that sets the point during this notice has it used just below, so the
    // notice must stay ahead of the tests of m_hasLaunchPoint. The flag keeps a second try after a
    // failed launch from announcing the missile again.
    if (!m_announced) {
        m_announced = true;
        listeners.Notify(&IContextNotify::OnMissileLaunched, this);
    }
    if (IsStraight(launch.kind, launch.flags, extrapolate) && m_hasLaunchPoint)
        return LaunchExtrapolated(launch);
    // Kept so that a failed launch puts the missile back at its creation point, from which a later
    // launch can start.
    const SectionPoint creation = m_motion.GetCurrPoint();
    if (m_hasLaunchPoint)
        m_motion.SetPoint(m_launchPoint);
    if (LaunchMotion(m_motion, launch, launch.startOffsetMs, launch.radius))
        return true;
    m_motion.SetPoint(creation);
    return false;
}

void CMissile::NotifyEffectStart(AgentView::AvEffectDef def, uint32_t number, uint32_t targetMissileId,
                                 uint32_t targetAgentId, uint64_t targetPoint) {
    NotifyEach(m_notify, &AgentView::IAvMissileNotify::OnPlayEffect, def, number, targetMissileId, targetAgentId,
               targetPoint);
}

void CMissile::NotifyEffectEnd(uint32_t number) {
    NotifyEach(m_notify, &AgentView::IAvMissileNotify::OnEndEffect, number);
}

void CMissile::NotifyImpact() { NotifyEach(m_notify, &AgentView::IAvMissileNotify::OnImpact); }

void CMissile::NotifyDestroyed() { NotifyEach(m_notify, &AgentView::IAvMissileNotify::OnMissileDestroyed); }

// ---- Context ----

CContext::CContext() { m_missiles.Entries().SetChunk(32); }

// Missiles left when the context goes (the client ended in the game) go as
// a disconnect takes them, so that no view keeps a freed one.
CContext::~CContext() { OnDisconnect(); }

void CContext::Advance(float seconds) {
    // Refuses NaN, infinite and negative steps: one NaN added to the elapsed time would stay in it
    // for good.
    if (!std::isfinite(seconds) || seconds < 0.0f)
        return;
    // Missiles that wait for their launch gather no time, so the first flight begins at zero.
    for (unsigned i = 0; i < m_missiles.Count(); ++i)
        if (m_missiles[i].value->IsLaunched())
            m_missiles[i].value->AddElapsed(seconds);
}

void CContext::OnConnect() {
    // Holds whether the registration succeeded; after a failure the next connect tries again.
    if (!m_connected)
        m_connected = MissionCliAddNotify(this);
}

void CContext::OnDisconnect() {
    // Destroyed in id order; a listener that asks meanwhile finds none.
    TArray<TSortedArray<CMissile*>::Entry> missiles(std::move(m_missiles.Entries()));
    // Moving from an array need not leave it empty, so it is cleared explicitly before any
    // listener runs.
    m_missiles.Entries().Clear();
    for (unsigned i = 0; i < missiles.Count(); ++i)
        DestroyMissile(missiles[i].value);
    // Only a registration that was made is undone, so the destructor can call this again after an
    // ordinary disconnect without effect.
    if (m_connected)
        MissionCliRemoveNotify(this);
    m_connected = false;
}

void CContext::AddNotify(IContextNotify* notify) {
    if (notify && !m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CContext::RemoveNotify(IContextNotify* notify) {
    if (notify && m_notify.IsRegistered(notify))
        m_notify.Remove(notify);
}

void CContext::OnClientValuesChanged() {
    // A value that is not set counts as 0, which turns extrapolation off. The result is kept as a
    // flag that Launch reads, so a change affects only launches after this call.
    if (MissionCliGetClientValue(CLIENT_VALUE_EXTRAPOLATE, 0))
        m_flags |= FLAG_EXTRAPOLATE;
    else
        m_flags &= ~FLAG_EXTRAPOLATE;
}

CMissile* CContext::MissileFind(uint32_t missileId) const {
    auto* entry = m_missiles.Find(missileId);
    return entry ? entry->value : nullptr;
}

CMissile* CContext::GetMissileAt(unsigned index) const {
    return index < m_missiles.Count() ? m_missiles[index].value : nullptr;
}

void CContext::DestroyMissile(CMissile* missile) {
    // Views hear first, then the context's listeners, and the memory goes last, so both can still
    // read the missile. The caller has already taken it out of the array, and a lookup by its id
    // finds nothing.
    missile->NotifyDestroyed();
    // Pairs with OnMissileLaunched: a missile destroyed before any launch was never announced, so
    // its removal is not told either.
    if (missile->IsAnnounced())
        m_notify.Notify(&IContextNotify::OnMissileRemoved, missile);
    // A listener left on a missile that goes would be told of a freed one.
    if (missile->GetNotifyCount())
        (void)DataCheckFailed(__FILE__, __LINE__, "missile %u destroyed with %u listeners left", missile->GetId(),
                              missile->GetNotifyCount());
    MemDelete(missile);
}

void CContext::EffectStart(uint32_t missileId, uint32_t effectId, uint32_t number, uint32_t target,
                           uint64_t targetPoint) {
    Received(777, "missile %u, effect %u number %u, target 0x%x, point 0x%llx", missileId, effectId, number, target,
             static_cast<unsigned long long>(targetPoint));
    CMissile* missile = MissileFind(missileId);
    if (!WLD_MSG_CHECK(missile, 777, "missile"))
        return;
    uint32_t targetMissileId = 0, targetAgentId = 0;
    // The flag bit says that the remaining bits are a missile id; without it the whole word is an
    // agent id. A target that is not known here becomes 0 and the effect still starts, without a
    // target.
    if (target & MISSILE_TARGET_IS_MISSILE) {
        const uint32_t other = target & ~MISSILE_TARGET_IS_MISSILE;
        targetMissileId = MissileFind(other) ? other : 0u;
    } else if (target && AgentGetOuter(target)) {
        targetAgentId = target;
    }
    const Content::CContext* content = ContentContext();
    if (!WLD_MSG_CHECK(content && content->GetEffectDef(effectId), 777, "effectDef"))
        return;
    missile->NotifyEffectStart(AgentView::AvEffects()->FindDefById(effectId), number, targetMissileId, targetAgentId,
                               targetPoint);
}

void CContext::EffectEnd(uint32_t missileId, uint32_t number) {
    Received(778, "missile %u, effect number %u ends", missileId, number);
    CMissile* missile = MissileFind(missileId);
    if (WLD_MSG_CHECK(missile, 778, "missile"))
        missile->NotifyEffectEnd(number);
}

void CContext::Create(const MissileCreate& create) {
    Received(779, "missile %u made by agent %u, skill %u at (%g, %g, %g), motion byte %u, flags %u", create.missileId,
             create.ownerAgentId, create.skillId, static_cast<double>(create.position.x),
             static_cast<double>(create.position.y), static_cast<double>(create.position.z), create.motionByte,
             create.flags);
    // An id in use is refused, as a second missile under it would replace the stored pointer and
    // the first would never be freed.
    if (!WLD_MSG_CHECK(!MissileFind(create.missileId), 779, "!missile") ||
        !WLD_MSG_CHECK(create.skillDef, 779, "skillDef") ||
        !WLD_MSG_CHECK(MissileIsWorldPoint(create.position), 779, "IsValidPoint(position)"))
        return;
    CMissile* missile = MemNew<CMissile>(WldMemCategory(), create);
    // Stored only once it is fully made; from here on the context owns it.
    m_missiles.Insert(create.missileId).value = missile;
}

void CContext::Destroy(uint32_t missileId) {
    Received(780, "missile %u destroyed", missileId);
    unsigned index = 0;
    auto* entry = m_missiles.Find(missileId, &index);
    if (!WLD_MSG_CHECK(entry, 780, "missile"))
        return;
    // Copied out first, because the entry lies in the array and is no longer valid after the
    // removal.
    CMissile* missile = entry->value;
    m_missiles.RemoveAt(index);
    DestroyMissile(missile);
}

void CContext::Impact(uint32_t missileId) {
    Received(781, "missile %u impact", missileId);
    CMissile* missile = MissileFind(missileId);
    if (WLD_MSG_CHECK(missile, 781, "missile"))
        missile->NotifyImpact();
}

void CContext::Launch(uint32_t missileId, const MissileLaunch& launch) {
    Received(782, "missile %u launched: kind %u at agent %u or (%g, %g, %g), speed %g, flags 0x%x, offset %u, radius %g",
             missileId, launch.kind, launch.targetAgentId, static_cast<double>(launch.targetPoint.x),
             static_cast<double>(launch.targetPoint.y), static_cast<double>(launch.targetPoint.z),
             static_cast<double>(launch.speed), launch.flags, launch.startOffsetMs, static_cast<double>(launch.radius));
    CMissile* missile = MissileFind(missileId);
    // The speed test is false for NaN, and its upper bound refuses infinity. The target needs
    // either a valid point or an agent id; which of them is used is settled in LaunchMotion.
    if (!WLD_MSG_CHECK(missile, 782, "missile") ||
        !WLD_MSG_CHECK(launch.speed > 0.0f && launch.speed <= MISSILE_WORLD_LIMIT, 782, "speed > 0.0f") ||
        !WLD_MSG_CHECK(launch.kind <= MISSILE_MOTION_ORBIT, 782, "motion") ||
        !WLD_MSG_CHECK(MissileIsWorldPoint(launch.targetPoint) || launch.targetAgentId, 782, "IsValidPoint(target)"))
        return;
    // Read at each launch, so missiles already flying keep the path they were given. A launch that
    // fails is reported below, and the missile stays in the array until it is destroyed.
    const bool extrapolate = m_flags & FLAG_EXTRAPOLATE;
    (void)WLD_MSG_CHECK(missile->Launch(launch, extrapolate, m_notify), 782, "launch");
}

}  // namespace MissileClient

// Registers the slot that MissileClientContext reads, so it has to run before anything asks for
// the context.
void MslCliContextStartup() { MissileClient::CMissileSlot::Register(); }
