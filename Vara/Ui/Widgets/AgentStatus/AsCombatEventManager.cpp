// The floater manager's combat text.

#include "Vara/Ui/Widgets/AgentStatus/AsCombatEventManager.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Common/Random.h"
#include "Engine/Agent/AgAgent.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui::AgentStatus {

namespace {

constexpr uint32_t FLAG_A = 0x1, FLAG_B = 0x2, FLAG_D = 0x8;
// The flag of the skills whose hits merge into one floater.
constexpr uint32_t SKILL_FLAG_ACCUMULATES = 0x100000;

// The input's own mark is enough. Without it the skill's facts are looked up, and a missing skill
// or a failed lookup counts as not accumulating.
bool Accumulates(const AsCombatInput& in) {
    if (in.accumulates)
        return true;
    AsSkillFacts facts;
    return in.skill && AsEnv().SkillFacts(in.skill, &facts) && (facts.flags & SKILL_FLAG_ACCUMULATES);
}

uint32_t Nearest(float value) {
    // The negated test also catches NaN, which fails every comparison, so it becomes 0 along with
    // zero and negative numbers.
    if (!(value > 0))
        return 0;
    // As a float the literal rounds to 2^32, so anything at or past that, infinity included, stops
    // at the largest value before the cast. Halves round up: 2.5 gives 3.
    return value >= 4294967295.0f ? UINT32_MAX : static_cast<uint32_t>(std::lround(value));
}

// Picks one of four consecutive types, the first matching flag winning: with 17 as the first type,
// flags 0x2 and 0x8 together give 18, and none of the three gives 20.
uint32_t ByFlags(uint32_t flags, uint32_t first) {
    if (flags & FLAG_A)
        return first;
    if (flags & FLAG_B)
        return first + 1;
    if (flags & FLAG_D)
        return first + 2;
    return first + 3;
}

}  // namespace

// Turns an event into a floater type and its two numbers. The type count stands for "show
// nothing", so callers must test for it before using the result. The numbers are zeroed first and
// are therefore defined on every path.
uint32_t AsCombatEventType(const AsCombatInput& in, uint32_t controlled, uint32_t values[2]) {
    values[0] = values[1] = 0;
    // Agent 0 means nobody is controlled. Without that check an event with no source or target
    // would match it and pass as the player's own.
    const bool targetOwn = controlled && in.target == controlled, sourceOwn = controlled && in.source == controlled;
    if (!targetOwn && !sourceOwn)
        return AGENT_STATUS_COMBAT_EVENT_TYPES;
    switch (in.kind) {
    case COMBAT_TRACKER_EVENT_TYPE_EXPERIENCE_ADJUSTMENT:
        // Experience shows only when the controlled agent receives it. A base that is zero,
        // negative or NaN shows nothing, whatever the bonus is.
        if (!targetOwn || !(in.experience > 0))
            return AGENT_STATUS_COMBAT_EVENT_TYPES;
        values[0] = Nearest(in.experience);
        values[1] = Nearest(in.secondExperience);
        return 11;
    case COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT: {
        if (in.hiddenConditionTick || !std::isfinite(in.health) || !std::isfinite(in.secondHealth))
            return AGENT_STATUS_COMBAT_EVENT_TYPES;
        // The signed sum decides between gain and loss, while the numbers keep their separate
        // magnitudes: -30 and +10 sum to -20, so the event is a loss carrying 30 and 10.
        const float sum = in.health + in.secondHealth;
        values[0] = Nearest(std::fabs(in.health));
        values[1] = Nearest(std::fabs(in.secondHealth));
        // A change of nothing is a loss, not a gain.
        if (sum > 0)
            return 12;
        // The target is asked first, so damage the player does to themselves takes types 13 to 16,
        // not the outgoing 17 to 20.
        if (targetOwn)
            return ByFlags(in.flags, 13);
        return ByFlags(in.flags, 17);
    }
    default: return AGENT_STATUS_COMBAT_EVENT_TYPES;
    }
}

// Shrinks the foot-to-head span towards the middle of the screen until both ends fit, then
// converts the result back into the units of the height. With a screen from 0 to 100, foot 30,
// head 150 and height 12, the factor is 0.5: the head lands on 100, the foot on 40, the raise is 1
// and the height 6. On an early return the raise is 0 and the height is unchanged.
void AsFitToScreen(float footY, float headY, float top, float bottom, float* anchorRaise, float* height) {
    *anchorRaise = 0;
    const float span = headY - footY;
    // Nothing to scale by: an agent of no height, or points off the number line.
    if (!(std::fabs(span) > 1e-6f) || !std::isfinite(span) || !(*height > 0))
        return;
    const float mid = (top + bottom) / 2;
    float foot = footY, head = headY;
    // y grows upward: the top is the larger value.
    const float hi = std::fmax(top, bottom), lo = std::fmin(top, bottom);
    if (head > hi && head != mid) {
        const float k = (hi - mid) / (head - mid);
        head = mid + (head - mid) * k;
        foot = mid + (foot - mid) * k;
    }
    // Works on the span as the first step left it. The factor is below 1, so the head only moves
    // nearer the middle and cannot leave the top again.
    if (foot < lo && foot != mid) {
        const float k = (lo - mid) / (foot - mid);
        head = mid + (head - mid) * k;
        foot = mid + (foot - mid) * k;
    }
    const float oldHeight = *height;
    *anchorRaise = (foot - footY) / span * oldHeight;
    *height = (head - foot) / span * oldHeight;
}

CAsCombatEventManager::~CAsCombatEventManager() { Shutdown(); }

// Child codes are handed out from firstCode up to, but not including, termCode. A second call
// needs a Shutdown first, which clears the manager frame id the assertion tests.
void CAsCombatEventManager::Init(uint32_t managerFrameId, uint32_t firstCode, uint32_t termCode) {
    ASSERTMSG(!m_managerFrameId, "!m_floaterManagerFrameId");
    ASSERTMSG(managerFrameId, "floaterManagerFrameId");
    m_managerFrameId = managerFrameId;
    m_firstCode = firstCode;
    m_termCode = termCode;
    m_nextCode = firstCode;
    // A tracker that is not running yet is no error: OnUpdate keeps trying until it can register.
    if (CCombatTracker* tracker = CombatTrackerGet(); tracker && tracker->IsInitialized()) {
        tracker->RegisterNotify(this);
        m_trackerRegistered = true;
    }
}

// Drops the bookkeeping only; the floater frames themselves are not destroyed here. With the frame
// id at 0, later events are ignored until the next Init.
void CAsCombatEventManager::Shutdown() {
    if (m_trackerRegistered)
        CombatTrackerGet()->UnregisterNotify(this);
    m_trackerRegistered = false;
    m_managerFrameId = 0;
    m_liveFirst = m_liveCount = 0;
    m_merges.Clear();
    m_freeCodes.Clear();
}

// Ends the registration but keeps the floaters and the manager frame, so OnUpdate can register
// again once an initialized tracker is found. Clearing the flag also keeps Shutdown from
// unregistering a second time.
void CAsCombatEventManager::OnShutdown() {
    if (m_trackerRegistered)
        CombatTrackerGet()->UnregisterNotify(this);
    m_trackerRegistered = false;
}

// Copies the event into a plain input, so that the decisions in OnCombatEvent don't depend on the
// tracker's event class. The health and experience getters are called only for their own kind.
void CAsCombatEventManager::OnEventAdded(CCombatTrackerEvent* event) {
    if (!event)
        return;
    AsCombatInput in;
    in.kind = event->GetEventType();
    in.source = event->GetSourceAgentId();
    in.target = event->GetTargetAgentId();
    in.flags = event->GetFlags();
    in.skill = event->GetSourceSkillDef();
    if (in.kind == COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT) {
        in.health = event->GetHealthDelta();
        in.secondHealth = event->GetSecondaryHealthDelta();
        // Condition damage that the event does not mark as displayed; AsCombatEventType gives it
        // no floater.
        in.hiddenConditionTick = event->IsConditionDamage() && !event->IsDisplayedBuffDamage();
    } else if (in.kind == COMBAT_TRACKER_EVENT_TYPE_EXPERIENCE_ADJUSTMENT) {
        in.experience = event->GetExperienceBaseDelta();
        in.secondExperience = event->GetExperienceBonusDelta();
    }
    OnCombatEvent(in);
}

void CAsCombatEventManager::Forget(unsigned index) {
    ASSERT(index < m_liveCount);
    // A copy, not a reference: closing the gap below overwrites this slot, and the code and frame
    // id are still needed afterwards.
    const Live live = LiveAt(index);
    if (index == 0)
        m_liveFirst = (m_liveFirst + 1) % AS_COMBAT_EVENT_MAX_LIVE;
    else
        for (unsigned i = index; i + 1 < m_liveCount; ++i)
            LiveAt(i) = LiveAt(i + 1);
    --m_liveCount;
    m_freeCodes.Add(live.code);
    // A merge entry must not outlive its floater. Walking backwards means a removal never skips an
    // entry that is still to be tested.
    for (unsigned i = m_merges.Count(); i-- > 0;)
        if (m_merges[i].frameId == live.frameId)
            m_merges.RemoveAt(i);
}

void CAsCombatEventManager::Sweep() {
    // Backwards, because Forget moves later entries down. The child code is compared too, since a
    // valid id alone would not show that the frame is still the floater recorded here.
    for (unsigned i = m_liveCount; i-- > 0;)
        if (const Live& live = LiveAt(i); !FrameIsValid(live.frameId) || FrameGetChildCode(live.frameId) != live.code)
            Forget(i);
}

// A floater at the end of its life destroys itself: it is forgotten as it
// goes, so that an event never looks at a floater that has gone.
void CAsCombatEventManager::OnNotify(uint32_t childFrameId, uint32_t notifyId) {
    if (notifyId != FRAME_NOTIFY_DESTROYING)
        return;
    for (unsigned i = 0; i < m_liveCount; ++i)
        if (LiveAt(i).frameId == childFrameId) {
            Forget(i);
            return;
        }
}

void CAsCombatEventManager::OnUpdate(float seconds) {
    (void)seconds;
    // The tracker may start after the scene (it starts with play).
    if (!m_trackerRegistered && m_managerFrameId)
        if (CCombatTracker* tracker = CombatTrackerGet(); tracker && tracker->IsInitialized()) {
            tracker->RegisterNotify(this);
            m_trackerRegistered = true;
        }
    // Catches floaters that went without OnNotify forgetting them.
    Sweep();
}

// Either adds the event to a living floater of the same skill, source, target and direction, or
// creates a new one. Returns the frame that shows it, or 0 when nothing is shown.
uint32_t CAsCombatEventManager::OnCombatEvent(const AsCombatInput& in) {
    if (!m_managerFrameId)
        return 0;
    IAsEnv& env = AsEnv();
    uint32_t values[2];
    const uint32_t type = AsCombatEventType(in, env.ControlledAgent(), values);
    if (type >= AGENT_STATUS_COMBAT_EVENT_TYPES)
        return 0;
    // Where the target stands starts its floater's path; the source is
    // looked up only where a hit could merge.
    Coord3f targetAt, sourceAt;
    float targetHeight = 0, sourceHeight = 0;
    const bool targetExists = env.Place(in.target, &targetAt, &targetHeight);
    const bool accumulates = Accumulates(in);
    // Only the source's existence matters here; its place and height are not used further.
    const bool merges = in.kind == COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT && accumulates && targetExists &&
                        env.Place(in.source, &sourceAt, &sourceHeight);
    // Keeps a skill's healing apart from its damage. A sum of zero counts as a loss, in line with
    // AsCombatEventType.
    const uint32_t loss = in.health + in.secondHealth <= 0 ? 1 : 0;
    if (merges) {
        for (const Merge& m : m_merges) {
            // An entry whose floater is no longer a child is passed over, and the code after
            // creation points it at the new frame.
            if (m.skill != in.skill || m.source != in.source || m.target != in.target || m.loss != loss ||
                !OwnsChild(m.frameId))
                continue;
            // The type is sent again because a later hit of the same skill may carry other flags;
            // the floater takes the type of the latest hit.
            FrameSendMsg(m.frameId, COMBAT_EVENT_MSG_SET_TYPE, reinterpret_cast<void*>(uintptr_t{type}), nullptr);
            FrameSendMsg(m.frameId, COMBAT_EVENT_MSG_ADD_VALUES, values, nullptr);
            FrameSendMsg(m.frameId, COMBAT_EVENT_MSG_RESTART, nullptr, nullptr);
            return m.frameId;
        }
    }
    if (!targetExists)
        return 0;
    const uint32_t frame = CreateFloater(type, values, in.skill, in.target, targetAt, targetHeight, accumulates);
    if (frame && merges) {
        // Reuses the entry with the same key, so that each key has at most one.
        for (Merge& m : m_merges)
            if (m.skill == in.skill && m.source == in.source && m.target == in.target && m.loss == loss) {
                m.frameId = frame;
                return frame;
            }
        m_merges.Add(Merge{in.skill, in.source, in.target, loss, frame});
    }
    return frame;
}

uint32_t CAsCombatEventManager::CreateFloater(uint32_t type, const uint32_t values[2], const void* skill,
                                              uint32_t pathAgent, const Coord3f& at, float agentHeight,
                                              bool accumulates) {
    IAsEnv& env = AsEnv();
    // A flood of hits: the oldest floater makes way rather than the frames
    // growing without bound.
    // Its destroy notification forgets it, finding it first in the list.
    while (m_liveCount >= AS_COMBAT_EVENT_MAX_LIVE) {
        const uint32_t oldest = LiveAt(0).frameId;
        if (FrameIsValid(oldest))
            FrameDestroy(oldest);
        // If the notification has already forgotten the floater, another one is first and nothing
        // happens. Otherwise it is forgotten here, without which the loop would not end.
        if (m_liveCount && LiveAt(0).frameId == oldest)
            Forget(0);
    }
    uint32_t code;
    // Codes given back by Forget are used before new ones, so a long fight does not run through
    // the range.
    if (m_freeCodes.Count()) {
        code = m_freeCodes[m_freeCodes.Count() - 1];
        m_freeCodes.RemoveAt(m_freeCodes.Count() - 1);
    } else {
        code = m_nextCode++;
    }
    ASSERTMSG(code < m_termCode, "childCode < m_allocatedChildCodesTerm");
    if (code >= m_termCode)
        return 0;
    // The path: over the agent, fitted to the screen.
    Coord3f anchor = at;
    float height = agentHeight;
    // The rectangle comes from the latest PlaceChild call; while its top and bottom are equal
    // there is nothing to fit to.
    if (m_screen.y1 != m_screen.y0) {
        Coord2f foot, head;
        float d0 = 0, d1 = 0;
        // World z falls as height rises, so the head is at z minus the agent's height. Later
        // subtractions from z likewise move the text up.
        if (env.Project(anchor, &foot, &d0) && env.Project(Coord3f{at.x, at.y, at.z - agentHeight}, &head, &d1)) {
            const float h = m_screen.y1 - m_screen.y0;
            float raise = 0;
            AsFitToScreen((foot.y + 1) * 0.575f * h, (head.y + 1) * 0.575f * h, m_screen.y1, m_screen.y0, &raise,
                          &height);
            anchor.z -= raise;
        }
    }
    const bool self = pathAgent == env.ControlledAgent();
    // The band above the anchor, in fractions of the fitted height, and the sideways spread. Other
    // agents' numbers start over their heads, the player's gains near the top of the body, and the
    // player's other numbers around the feet.
    float low = 1.25f, high = 1.5f, spread = 0.75f;
    if (self && AsCombatEventIsGain(type))
        low = 0.8f, high = 1.0f, spread = 0.5f;
    else if (self)
        low = -0.15f, high = 0.15f, spread = 0.5f;
    const float radius = 30.0f * spread;
    const RandomPoint disc = RandomPointInUnitDisc();
    const float dx = disc.x, dy = disc.y;
    const float k = RandomFloat01();
    AsCombatEventPath path;
    // The random offset keeps simultaneous numbers from stacking. For another agent with a height
    // of 60 and k of 0.5, the text starts 1.375 * 60 = 82.5 above the anchor, within 22.5 of it
    // sideways.
    path.start = Coord3f{anchor.x + dx * radius, anchor.y + dy * radius, anchor.z - (low + (high - low) * k) * height};
    path.end = path.start;
    // Gains rise a little as they show.
    if (AsCombatEventIsGain(type))
        path.end.z -= 0.5f * height;
    // A gain, and the merged hits of an accumulating skill, follow their agent.
    path.trackedAgent = AsCombatEventIsGain(type) || accumulates ? pathAgent : 0;
    const uint32_t frame = FrameCreate(m_managerFrameId, 0, code, AsCombatEventProc, nullptr);
    FrameSendMsg(frame, COMBAT_EVENT_MSG_SET_PATH, &path, nullptr);
    // A floater starts without a skill: a hit without one has nothing to set.
    if (skill)
        FrameSendMsg(frame, COMBAT_EVENT_MSG_SET_SKILL, const_cast<void*>(skill), nullptr);
    // The numbers before the type: the text is made once, when the type
    // comes.
    FrameSendMsg(frame, COMBAT_EVENT_MSG_SET_VALUES, const_cast<uint32_t*>(values), nullptr);
    FrameSendMsg(frame, COMBAT_EVENT_MSG_SET_TYPE, reinterpret_cast<void*>(uintptr_t{type}), nullptr);
    ASSERT(m_liveCount < AS_COMBAT_EVENT_MAX_LIVE);
    // Appending keeps the list in order of age, which the eviction above relies on when it takes
    // index 0.
    LiveAt(m_liveCount++) = Live{frame, code};
    return frame;
}

// The floater itself answers with its position, through a message that writes to out. The child
// must belong to this manager.
bool CAsCombatEventManager::GetChildPosition(uint32_t childFrameId, Coord3f* out) {
    ASSERTMSG(childFrameId, "childFrameId");
    ASSERTMSG(OwnsChild(childFrameId), "OwnsChild(childFrameId)");
    FrameSendMsg(childFrameId, COMBAT_EVENT_MSG_GET_POSITION, nullptr, out);
    return true;
}

void CAsCombatEventManager::PlaceChild(uint32_t childFrameId, const Rect2f& screen) {
    ASSERTMSG(childFrameId, "childFrameId");
    ASSERTMSG(OwnsChild(childFrameId), "OwnsChild(childFrameId)");
    // Kept for CreateFloater, which fits new paths to this rectangle.
    m_screen = screen;
    Coord3f world;
    GetChildPosition(childFrameId, &world);
    Coord2f point;
    float depth = 0;
    // A point that is not a number (a broken position or camera) hides the
    // floater instead of placing it nowhere.
    if (!AsEnv().Project(world, &point, &depth) || !std::isfinite(point.x) || !std::isfinite(point.y) ||
        !(depth > 0)) {
        FrameShow(childFrameId, false);
        return;
    }
    const float length2 = point.x * point.x + point.y * point.y;
    // Limits a far-off point to a distance of 5 from the centre and keeps its direction: (6, 8)
    // has length 10 and becomes (3, 4).
    if (length2 > 25) {
        const float scale = 5 / std::sqrt(length2);
        point = Coord2f{point.x * scale, point.y * scale};
    }
    // Maps -1 to 1 onto the rectangle: on a width of 800 starting at 0, an x of 0.5 lands at 600.
    const Coord2f at{screen.x0 + (screen.x1 - screen.x0) * (point.x + 1) / 2,
                     screen.y0 + (screen.y1 - screen.y0) * (point.y + 1) / 2};
    const Coord2f size = FrameMeasure(childFrameId, Coord2f{0, 0});
    // Half the measured size is taken off to centre the text on the point, before snapping to
    // pixels.
    FrameSetPosSize(childFrameId, FrameSnapPointToPixels(Coord2f{at.x - size.x / 2, at.y - size.y / 2}), size);
}

}  // namespace Ui::AgentStatus
