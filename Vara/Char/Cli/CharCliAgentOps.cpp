// The character's answers to its agent's calls and the forwarders the order
// manager calls, with the neighbours they tell (CharCliAgentHooks.h): the
// order manager, the trait watcher, the effect context, the configuration
// values, the camera and the map's rules.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Vara/Char/Cli/CharCliAgentHooks.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/Content.h"

namespace CharClient {

namespace {

// Turns what an agent reports about its character into order changes, flag updates and listener
// notifications, and passes some of it on to neighbours installed from outside. An agent command
// first changes the character's own orders and then reaches the order manager; landings, teleports
// and layer changes also test the configured limits or the controlled character's flags. The
// NotifyEvent functions are the common way out to the listeners, and some of them update a flag or
// command the agent first. The neighbour pointers are shared by all characters and start null, and
// a missing neighbour just drops its part of the work.
IOrderManagerHooks* s_orderManager = nullptr;
ITraitWatcher* s_traitWatcher = nullptr;
IEffectContext* s_effectContext = nullptr;
CharConfigValueQuery s_configQuery = nullptr;
ITeleportCamera* s_camera = nullptr;
CharMapRuleQuery s_mapRules = nullptr;
ICharAgentOps* s_agentOps = nullptr;
CharContentResolver s_contentResolver = nullptr;

// Combo records, found by id.
constexpr uint32_t CONTENT_TYPE_COMBO = 85;
// The combat handle state that keeps a long move from ending the order.
constexpr uint32_t COMBAT_STATE_KEEPS_ORDER = 53;

// The agent's command calls go to the hooks unchanged.
void TellOrderManager(CCharacter& owner, uint32_t callback, uint32_t flags, const AgentBehavior* behavior) {
    if (s_orderManager)
        s_orderManager->OnOrderCallback(owner, callback, flags, behavior);
}

// OrderRecord hands over the agent's bytes and size without a length check of its own, so it
// relies on both record kinds having the same capacity. Changing one limit alone stops the build
// here.
static_assert(AGENT_BEHAVIOR_MAX_BYTES == ORDER_BEHAVIOR_MAX_BYTES);

// The agent's behaviour record as the orders keep it.
OrderBehavior OrderRecord(const AgentBehavior& behavior) {
    OrderBehavior record;
    record.id = behavior.sequence;
    record.Set(behavior.Data(), behavior.size);
    record.extra[0] = behavior.extra[0];
    record.extra[1] = behavior.extra[1];
    return record;
}

// False means no query is installed, the entry was not found, or the number is infinite or NaN.
// The callers declare their limit uninitialised, so they may read it only after a true result,
// which is why this call stands before the comparison in their conditions.
bool ConfigValue(uint32_t table, uint32_t entry, float* value) {
    return s_configQuery && s_configQuery(table, entry, value) && std::isfinite(*value);
}

}  // namespace

// The setters keep a bare pointer and take no ownership, so whatever is installed must outlive its
// use here. Passing null switches that neighbour off again.
void CharCliSetOrderManagerHooks(IOrderManagerHooks* hooks) { s_orderManager = hooks; }
void CharCliSetTraitWatcher(ITraitWatcher* watcher) { s_traitWatcher = watcher; }
void CharCliSetEffectContext(IEffectContext* context) { s_effectContext = context; }
IEffectContext* CharCliGetEffectContext() { return s_effectContext; }
void CharCliSetConfigValueQuery(CharConfigValueQuery query) { s_configQuery = query; }
void CharCliSetTeleportCamera(ITeleportCamera* camera) { s_camera = camera; }
void CharCliSetMapRuleQuery(CharMapRuleQuery query) { s_mapRules = query; }
void CharCliSetAgentOps(ICharAgentOps* ops) { s_agentOps = ops; }
void CharCliSetContentResolver(CharContentResolver resolver) { s_contentResolver = resolver; }

// Reference 0 names no record and never reaches the resolver; a null result therefore covers both
// that case and a resolver that is not installed.
const void* CharCliResolveContent(uint32_t reference) {
    return reference && s_contentResolver ? s_contentResolver(reference) : nullptr;
}

// The placement follows the code byte and the four-byte id, hence the start at offset 5. A 17-byte
// event leaves 12 bytes to copy, before the cap to the size of the placement's buffer.
CharAgentPlacement CharResolvePlacement(const uint8_t* event, uint32_t bytes) {
    CharAgentPlacement placement;
    const uint32_t from = 5;
    // The comparison must come before the subtraction because both values are unsigned: for a
    // 3-byte event, 3 - 5 would wrap to a huge count.
    placement.count = bytes > from ? bytes - from : 0;
    if (placement.count > sizeof placement.bytes)
        placement.count = sizeof placement.bytes;
    for (uint32_t i = 0; i < placement.count; ++i)
        placement.bytes[i] = event[from + i];
    return placement;
}

// ---- Agent events for the neighbours ----

void CCharacter::TellOrderManagerOfLife(uint32_t lifeState) {
    // The orders are cancelled even when no order manager is installed, and before it is told, so
    // its callback already finds them cancelled.
    m_orders.GetOrders().CancelAll();
    if (!s_orderManager)
        return;
    // Any state other than dead is reported as downed, so this is meant to be called for those two
    // states only.
    if (lifeState == CHAR_LIFE_DEAD)
        s_orderManager->OnOwnerDead(*this);
    else
        s_orderManager->OnOwnerDowned(*this);
}

void CCharacter::OnOrderEvent(uint32_t flags, const AgentBehavior& behavior) {
    m_orders.GetOrders().OnInstantBehavior(flags, OrderRecord(behavior));
    if (s_orderManager)
        s_orderManager->OnAgentEvent(*this, flags, behavior.Data(), behavior.size);
}

void CCharacter::OnEffectEvent(uint8_t code, const uint8_t* event, uint32_t bytes) {
    if (!s_effectContext)
        return;
    // The id sits at offset 1, right after the code byte, where it need not be aligned for a
    // uint32_t; copying the bytes avoids a misaligned read.
    uint32_t id;
    std::memcpy(&id, event + 1, sizeof id);
    // Code 39 carries just the id. Any other code that arrives here is taken to have placement
    // bytes after it.
    if (code == 39) {
        s_effectContext->OnAgentEffect(m_agent, id);
        return;
    }
    s_effectContext->OnPlacedEffect(m_agent, id, CharResolvePlacement(event, bytes));
}

// True means the trait watcher accepted and handled the event; false leaves it to the caller. A
// 255 in byte 10, a missing source, or a source agent that has no character ends the offer before
// the watcher is asked.
bool CCharacter::OfferCombatEventToTraits(CAgent* source, const uint8_t* event) {
    if (event[10] == 255 || !s_traitWatcher || !source)
        return false;
    CCharacter* sourceCharacter = CharClientContext()->CharacterGet(source->GetAgentId());
    if (!sourceCharacter)
        return false;
    // The server names the source; a character still being made is its
    // fault, not ours: logged, and the listeners hear the event.
    DATA_CHECK(sourceCharacter->IsFinalized(), false, "character %u: combat event from unfinished character %u",
               m_agentId, sourceCharacter->m_agentId);
    if (sourceCharacter->m_flags & FLAG_PRELOAD_WANTED)
        return false;
    if (!s_traitWatcher->AcceptCombatEvent(*sourceCharacter, *this, event))
        return false;
    s_traitWatcher->HandleSyncEvent(*sourceCharacter, event);
    return true;
}

// ---- The agent's calls ----

void CCharacter::OnHidden() { Notify(&ICharacterNotify::OnCharacterEvent135); }
void CCharacter::OnRevealed() { Notify(&ICharacterNotify::OnCharacterEvent136); }

// A tracked command that carries a behaviour begins the order; ending after
// an interruption aborts it, ending normally completes it, a pending command
// that a later one superseded discards it, and a stop on the track
// interrupts a skill order there.
void CCharacter::OnCommandInterrupted(uint32_t flags, const AgentBehavior& behavior) {
    // In all the command calls, and in OnStop, the character's own orders change first, so the
    // order manager's callback already sees the new order state.
    m_orders.GetOrders().OnBehaviorAbort(flags, OrderRecord(behavior));
    TellOrderManager(*this, CHAR_ORDER_CALLBACK_INTERRUPTED, flags, &behavior);
}
void CCharacter::OnCommandStarted(uint32_t flags, const AgentBehavior& behavior) {
    m_orders.GetOrders().OnBehaviorBegin(flags, OrderRecord(behavior));
    TellOrderManager(*this, CHAR_ORDER_CALLBACK_STARTED, flags, &behavior);
}
void CCharacter::OnCommandFinished(uint32_t flags, const AgentBehavior& behavior) {
    m_orders.GetOrders().OnBehaviorComplete(flags, OrderRecord(behavior));
    TellOrderManager(*this, CHAR_ORDER_CALLBACK_FINISHED, flags, &behavior);
}
void CCharacter::OnCommandSuperseded(uint32_t flags, const AgentBehavior& behavior) {
    m_orders.GetOrders().OnBehaviorDiscard(flags, OrderRecord(behavior));
    TellOrderManager(*this, CHAR_ORDER_CALLBACK_SUPERSEDED, flags, &behavior);
}
void CCharacter::OnStop(uint32_t flags) {
    m_orders.GetOrders().OnTrackInterrupt(flags);
    // A stop carries no behaviour record, so for this callback code the order manager receives a
    // null pointer.
    TellOrderManager(*this, CHAR_ORDER_CALLBACK_STOP, flags, nullptr);
}

void CCharacter::OnOffset(const float motion[4]) {
    Notify(&ICharacterNotify::OnCharacterEvent38, static_cast<const void*>(motion));
}

void CCharacter::OnFace(const float facing[3], uint32_t, const AgentBehavior&) {
    Notify(&ICharacterNotify::OnCharacterEvent94, static_cast<const void*>(facing));
}

void CCharacter::OnLayerControlChanged(uint32_t layer, bool on) {
    Notify(&ICharacterNotify::OnCharacterEvent10, layer, static_cast<uint32_t>(on));
    // The listeners hear every layer change, but the rest is only for the controlled character
    // losing layer 0 while FLAG_STATE_800 is set. NotifyEvent52 clears that flag, so losing the
    // layer a second time does not end the state again. The order manager is told first, while the
    // flag still stands.
    if (!IsControlled() || layer != 0 || on || !(m_flags & FLAG_STATE_800))
        return;
    if (s_orderManager)
        s_orderManager->OnControlledStopped(*this);
    NotifyEvent52(true);
}

void CCharacter::OnLanded(const AgentCharLanding& landing) {
    Notify(&ICharacterNotify::OnCharacterEvent76, static_cast<const void*>(&landing));
    // The listeners have heard of the landing by now; these tests only decide whether it ends the
    // order. Without installed agent operations there is no movement test, which counts as no
    // objection.
    if (IsControlled() && !HandleState(COMBAT_STATE_KEEPS_ORDER) &&
        (!s_agentOps || s_agentOps->MovementTest(m_agent) == 0)) {
        // A fall at least the configured distance long, not merged from an
        // earlier one at least as long, and whose last part was not short.
        float limit;
        // Both comparisons are against the configured limit. With a limit of 10, a level change of
        // 12 with a merged part of 4 passes, while 12 with a merged part of 10 does not, since the
        // earlier fall had already reached the limit.
        if (ConfigValue(CHAR_CONFIG_MOVE_TABLE, CHAR_CONFIG_DISTANCE_ENTRY, &limit) && landing.levelChange >= limit &&
            limit > landing.mergedLevelChange && !landing.shortLastSegment && !(m_flags & FLAG_AGENT_2000000)) {
            if (s_orderManager)
                s_orderManager->OnControlledMovedFar(*this);
            NotifyEvent62();
        }
    }
    // This applies to characters that are not controlled as well, and it stays after the distance
    // test because that test reads the same flag.
    if (m_flags & FLAG_AGENT_2000000)
        EndAgentState61();
}

void CCharacter::OnFallContinues() {
    if (IsPlayer())
        Notify(&ICharacterNotify::OnCharacterEvent77);
}

void CCharacter::OnFallStarted() { Notify(&ICharacterNotify::OnCharacterEvent78); }

void CCharacter::OnTeleport(const AgentCharPoint& to, const float*, const float from[3], uint32_t, uint32_t,
                            const AgentBehavior&) {
    // The origin has to be built before m_section is overwritten: the old position arrives without
    // a section, and the member still holds the one it belongs to.
    const SectionPoint origin = {from[0], from[1], from[2], m_section};
    const SectionPoint destination = {to.position[0], to.position[1], to.position[2], to.section};
    m_section = to.section;
    float limit;
    if (IsControlled() && s_camera && ConfigValue(CHAR_CONFIG_TELEPORT_TABLE, CHAR_CONFIG_DISTANCE_ENTRY, &limit)) {
        // Positions in different sections have different frames, so the destination is brought
        // into the origin's section before subtracting. The squares are compared to save a root:
        // with a limit of 50, a move of 30, 40, 0 gives 2500 against 2500 and counts as far
        // enough.
        const SectionPoint local = s_camera->ToSectionFrame(destination, origin.section);
        const float dx = local.x - origin.x, dy = local.y - origin.y, dz = local.z - origin.z;
        if (dx * dx + dy * dy + dz * dz >= limit * limit && s_camera->AcceptsHeading())
            s_camera->SetHeading(std::atan2(local.y, local.x), s_camera->GetPitch());
    }
    // The listeners get an untyped pointer to this pair, origin first. It lives on the stack, so a
    // listener that needs it later has to copy it.
    const SectionPoint record[2] = {origin, destination};
    Notify(&ICharacterNotify::OnCharacterEvent130, static_cast<const void*>(record));
}

void CCharacter::OnPathSegmentEnded(uint32_t value) {
    // Clears the flag that a targeted OnJump sets; a value of 0 leaves it standing.
    if (value)
        m_flags &= ~FLAG_AGENT_40000000;
}

void CCharacter::OnJump(uint32_t, const AgentBehavior&, bool targeted) {
    if (targeted)
        m_flags |= FLAG_AGENT_40000000;
    // Notifies directly instead of through NotifyEvent54, so FLAG_STATE_800 stays as it is and no
    // command goes back to the agent.
    Notify(&ICharacterNotify::OnCharacterEvent54);
}

const AgentCharOverride* CCharacter::QueryOverride() {
    // Null means that no override applies. Otherwise the pointer leads into this character and is
    // valid no longer than the character itself.
    return s_mapRules && s_mapRules(m_agent, CHAR_MAP_RULE_OVERRIDE) ? &m_override : nullptr;
}

void CCharacter::OnAgentAboutToCrash() {
    float position[3] = {}, centre[3] = {};
    if (const IAgent* outer = m_agent->GetOuter()) {
        outer->GetPosition(position);
        outer->GetCentre(centre);
    }
    // The species records carry no model name here: "(null)" stands in.
    char line[256];
    // The PositionFast values come from the outer agent's centre. Without an outer agent both
    // triples print as zeros, and a line over 255 characters is cut but still terminated.
    std::snprintf(line, sizeof line,
                  "OnAgentAboutToCrash: m_speciesDef=\"%s\" Position=\"%g %g "
                  "%g\" PositionFast=\"%g %g %g\"",
                  "(null)", position[0], position[1], position[2], centre[0], centre[1], centre[2]);
    CrashLogErrorLine(line);
}

void CCharacter::OnControllerValue(uint32_t value) { NotifyBare(&ICharacterNotify::OnCharacterEvent127, value); }

void CCharacter::GetMoveDefaults(float* speed, uint32_t* durationMs) {
    *speed = CHAR_AGENT_DEFAULT_DISTANCE;
    *durationMs = CHAR_AGENT_DEFAULT_COUNT;
}

void CCharacter::ForwardToAgent71(uint32_t x) {
    if (s_agentOps)
        s_agentOps->Forward(m_agent, 71, x);
}

void CCharacter::ForwardToAgent72(uint32_t x) {
    if (s_agentOps)
        s_agentOps->Forward(m_agent, 72, x);
}

// ---- Order manager forwarders ----

#define CHAR_ORDER_DEFINE_0(n) \
    void CCharacter::NotifyEvent##n() { Notify(&ICharacterNotify::OnCharacterEvent##n); }
// Each macro writes one forwarder for its number of arguments. For example, CHAR_ORDER_DEFINE_1(7)
// would define NotifyEvent7(uint32_t a), which passes a to OnCharacterEvent7.
#define CHAR_ORDER_DEFINE_1(n) \
    void CCharacter::NotifyEvent##n(uint32_t a) { Notify(&ICharacterNotify::OnCharacterEvent##n, a); }
#define CHAR_ORDER_DEFINE_2(n) \
    void CCharacter::NotifyEvent##n(uint32_t a, uint32_t b) { Notify(&ICharacterNotify::OnCharacterEvent##n, a, b); }
#define CHAR_ORDER_DEFINE_3(n)                                            \
    void CCharacter::NotifyEvent##n(uint32_t a, uint32_t b, uint32_t c) { \
        Notify(&ICharacterNotify::OnCharacterEvent##n, a, b, c);          \
    }
#define CHAR_ORDER_DEFINE_4(n)                                                        \
    void CCharacter::NotifyEvent##n(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { \
        Notify(&ICharacterNotify::OnCharacterEvent##n, a, b, c, d);                   \
    }
#define CHAR_ORDER_DEFINE_5(n)                                                                    \
    void CCharacter::NotifyEvent##n(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) { \
        Notify(&ICharacterNotify::OnCharacterEvent##n, a, b, c, d, e);                            \
    }
// The lists supply the event numbers. An event written out by hand below must not also stand in a
// list with the same signature, or the function would be defined twice.
CHAR_ORDER_EVENTS_0(CHAR_ORDER_DEFINE_0)
CHAR_ORDER_EVENTS_1(CHAR_ORDER_DEFINE_1)
CHAR_ORDER_EVENTS_2(CHAR_ORDER_DEFINE_2)
CHAR_ORDER_EVENTS_3(CHAR_ORDER_DEFINE_3)
CHAR_ORDER_EVENTS_4(CHAR_ORDER_DEFINE_4)
CHAR_ORDER_EVENTS_5(CHAR_ORDER_DEFINE_5)
CHAR_PRIMARY_EVENTS_0(CHAR_ORDER_DEFINE_0)
CHAR_PRIMARY_EVENTS_1(CHAR_ORDER_DEFINE_1)
CHAR_PRIMARY_EVENTS_2(CHAR_ORDER_DEFINE_2)
#undef CHAR_ORDER_DEFINE_0
#undef CHAR_ORDER_DEFINE_1
#undef CHAR_ORDER_DEFINE_2
#undef CHAR_ORDER_DEFINE_3
#undef CHAR_ORDER_DEFINE_4
#undef CHAR_ORDER_DEFINE_5

void CCharacter::NotifyEvent14(float a, float b, const Guid& record, int32_t c, int32_t d, CAgent* source, uint8_t e,
                               uint16_t f) {
    // An unknown skill does not stop the event: the listeners then get a null skill and have to
    // allow for it.
    const void* skill = ContentContext() ? ContentContext()->FindByGuid(record) : nullptr;
    Notify(&ICharacterNotify::OnCharacterEvent14, a, b, skill, c, d, source, e, f);
}

void CCharacter::NotifyEvent17() {
    // Event 18 sets this flag and event 17 clears it, in both cases before the listeners are
    // called, so they see the new state.
    m_flags2 &= ~FLAG2_EVENT18;
    Notify(&ICharacterNotify::OnCharacterEvent17);
}

void CCharacter::NotifyEvent18(uint32_t value) {
    m_flags2 |= FLAG2_EVENT18;
    Notify(&ICharacterNotify::OnCharacterEvent18, value);
}

void CCharacter::NotifyEvent121(const uint32_t (&values)[8]) {
    // The parameter type fixes the length at eight, but the listeners receive a bare pointer
    // without a count.
    Notify(&ICharacterNotify::OnCharacterEvent121, static_cast<const uint32_t*>(values));
}

bool CCharacter::NotifyCombo(uint32_t comboId, uint32_t agentId) {
    const void* combo = ContentContext() ? ContentContext()->FindByDataId(CONTENT_TYPE_COMBO, comboId) : nullptr;
    // Unlike event 14, a combo that cannot be found, or a content context that is not there, ends
    // the call with false and the listeners hear nothing.
    DATA_CHECK(combo, false, "character %u: no combo %u", m_agentId, comboId);
    Notify(&ICharacterNotify::OnCombo, combo, AgentGet(agentId));
    return true;
}

void CCharacter::SetState200(uint8_t value) {
    // Setting state 200 drops FLAG_STATE_100, so the two never stand together afterwards. Clearing
    // it does not bring FLAG_STATE_100 back: 100, then value 1, then value 0 leaves neither flag.
    m_flags = value ? (m_flags | FLAG_STATE_200) & ~FLAG_STATE_100 : m_flags & ~FLAG_STATE_200;
    Notify(&ICharacterNotify::OnState200Changed, value);
}

void CCharacter::NotifyEvent52(bool command) {
    // The flag goes first, so an agent or listener that calls back finds the state already over.
    // With command false the agent is not told, only the listeners.
    m_flags &= ~FLAG_STATE_800;
    if (command && s_agentOps)
        s_agentOps->Command(m_agent, CHAR_AGENT_COMMAND_52);
    Notify(&ICharacterNotify::OnCharacterEvent52);
}

void CCharacter::NotifyEvent54(bool command) {
    // Events 52 and 54 both end the state behind FLAG_STATE_800; they differ in the agent command
    // and in the listener call.
    m_flags &= ~FLAG_STATE_800;
    if (command && s_agentOps)
        s_agentOps->Command(m_agent, CHAR_AGENT_COMMAND_54);
    Notify(&ICharacterNotify::OnCharacterEvent54);
}

void CCharacter::NotifyEvent68(const void* record, uint32_t value) {
    Notify(&ICharacterNotify::OnCharacterEvent68, record, value);
}

void CCharacter::NotifyEvent118(CAgent* target, uint32_t value, uint32_t c) {
    Notify(&ICharacterNotify::OnCharacterEvent118, target, value, c);
}

void CCharacter::NotifyEvent132(const void* record, uint32_t value) {
    m_flags &= ~FLAG_STATE_400;
    Notify(&ICharacterNotify::OnCharacterEvent132, record, value);
}

}  // namespace CharClient
