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

IOrderManagerHooks* s_orderManager = nullptr;
ITraitWatcher* s_traitWatcher = nullptr;
IEffectContext* s_effectContext = nullptr;
CharConfigValueQuery s_configQuery = nullptr;
ITeleportCamera* s_camera = nullptr;
CharMapRuleQuery s_mapRules = nullptr;

// Combo records, found by id.
constexpr uint32_t CONTENT_TYPE_COMBO = 85;
// The combat handle state that keeps a long move from ending the order.
constexpr uint32_t COMBAT_STATE_KEEPS_ORDER = 53;

bool ConfigValue(uint32_t table, uint32_t entry, float* value) {
    return s_configQuery && s_configQuery(table, entry, value) && std::isfinite(*value);
}

}  // namespace

void CharCliSetOrderManagerHooks(IOrderManagerHooks* hooks) { s_orderManager = hooks; }
void CharCliSetTraitWatcher(ITraitWatcher* watcher) { s_traitWatcher = watcher; }
void CharCliSetEffectContext(IEffectContext* context) { s_effectContext = context; }
void CharCliSetConfigValueQuery(CharConfigValueQuery query) { s_configQuery = query; }
void CharCliSetTeleportCamera(ITeleportCamera* camera) { s_camera = camera; }
void CharCliSetMapRuleQuery(CharMapRuleQuery query) { s_mapRules = query; }

// ---- Agent events for the neighbours ----

void CCharacter::TellOrderManagerOfLife(uint32_t lifeState) {
    if (!s_orderManager)
        return;
    if (lifeState == CHAR_LIFE_DEAD)
        s_orderManager->OnOwnerDead(*this);
    else
        s_orderManager->OnOwnerDowned(*this);
}

void CCharacter::OnOrderEvent(uint32_t flags, const uint8_t* event, uint32_t bytes) {
    if (s_orderManager)
        s_orderManager->OnAgentEvent(*this, flags, event, bytes);
}

void CCharacter::OnEffectEvent(uint8_t code, const uint8_t* event, uint32_t bytes) {
    if (!s_effectContext)
        return;
    uint32_t id;
    std::memcpy(&id, event + 1, sizeof id);
    if (code == 39) {
        s_effectContext->OnAgentEffect(m_agent, id);
        return;
    }
    s_effectContext->OnPlacedEffect(m_agent, id, m_agent->ResolvePlacement(event, bytes));
}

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

// ---- Agent calls ----

void CCharacter::OnAgentSignal3(CAgent*) { Notify(&ICharacterNotify::OnCharacterEvent135); }
void CCharacter::OnAgentSignal6(CAgent*) { Notify(&ICharacterNotify::OnCharacterEvent136); }

void CCharacter::OnAgentOrderCallback(CAgent*, uint32_t operation, const void* data) {
    if (s_orderManager)
        s_orderManager->OnOrderCallback(*this, operation, data);
}

void CCharacter::OnAgentRecord(CAgent*, const void* record) { Notify(&ICharacterNotify::OnCharacterEvent38, record); }
void CCharacter::OnAgentRecord32(CAgent*, const void* record) { Notify(&ICharacterNotify::OnCharacterEvent94, record); }

void CCharacter::OnAgentValuePair(CAgent*, uint32_t a, uint32_t b) {
    Notify(&ICharacterNotify::OnCharacterEvent10, a, b);
    if (!IsControlled() || a != 0 || b != 0 || !(m_flags & FLAG_STATE_800))
        return;
    if (s_orderManager)
        s_orderManager->OnControlledStopped(*this);
    NotifyEvent52(true);
}

void CCharacter::OnAgentMovement(CAgent*, const Movement& movement) {
    Notify(&ICharacterNotify::OnCharacterEvent76, static_cast<const void*>(&movement));
    if (IsControlled() && !HandleState(COMBAT_STATE_KEEPS_ORDER) && m_agent->GetMovementTest() == 0) {
        float limit;
        if (ConfigValue(CHAR_CONFIG_MOVE_TABLE, CHAR_CONFIG_DISTANCE_ENTRY, &limit) && movement.first >= limit &&
            limit > movement.second && !movement.flag && !(m_flags & FLAG_AGENT_2000000)) {
            if (s_orderManager)
                s_orderManager->OnControlledMovedFar(*this);
            NotifyEvent62();
        }
    }
    if (m_flags & FLAG_AGENT_2000000)
        EndAgentState61();
}

void CCharacter::OnAgentSignal29(CAgent*) {
    if (IsPlayer())
        Notify(&ICharacterNotify::OnCharacterEvent77);
}

void CCharacter::OnAgentSignal30(CAgent*) { Notify(&ICharacterNotify::OnCharacterEvent78); }

void CCharacter::OnAgentTeleport(CAgent*, const SectionPoint& from, const SectionPoint& to) {
    float limit;
    if (IsControlled() && s_camera && ConfigValue(CHAR_CONFIG_TELEPORT_TABLE, CHAR_CONFIG_DISTANCE_ENTRY, &limit)) {
        const SectionPoint local = s_camera->ToSectionFrame(to, from.section);
        const float dx = local.x - from.x, dy = local.y - from.y, dz = local.z - from.z;
        if (dx * dx + dy * dy + dz * dz >= limit * limit && s_camera->AcceptsHeading())
            s_camera->SetHeading(std::atan2(local.y, local.x), s_camera->GetPitch());
    }
    const SectionPoint record[2] = {from, to};
    Notify(&ICharacterNotify::OnCharacterEvent130, static_cast<const void*>(record));
}

void CCharacter::OnAgentFlag(CAgent*, bool flag) {
    if (flag)
        m_flags &= ~FLAG_AGENT_40000000;
}

void CCharacter::OnAgentRecord43(CAgent*, const Record43& record) {
    if (record.third)
        m_flags |= FLAG_AGENT_40000000;
    Notify(&ICharacterNotify::OnCharacterEvent54);
}

bool CCharacter::OnAgentRuleQuery(CAgent* agent, uint32_t operation) {
    return s_mapRules && s_mapRules(agent, operation);
}

void CCharacter::OnAgentAboutToCrash(CAgent*) {
    float position[3], fast[3];
    m_agent->GetPositions(position, fast);
    // The species records carry no model name here: "(null)" stands in.
    char line[256];
    std::snprintf(line, sizeof line,
                  "OnAgentAboutToCrash: m_speciesDef=\"%s\" Position=\"%g %g "
                  "%g\" PositionFast=\"%g %g %g\"",
                  "(null)", position[0], position[1], position[2], fast[0], fast[1], fast[2]);
    CrashLogErrorLine(line);
}

void CCharacter::OnAgentValue(CAgent*, uint32_t value) { NotifyBare(&ICharacterNotify::OnCharacterEvent127, value); }

void CCharacter::GetAgentDefaults(CAgent*, float* distance, uint32_t* count) {
    *distance = CHAR_AGENT_DEFAULT_DISTANCE;
    *count = CHAR_AGENT_DEFAULT_COUNT;
}

// ---- Order manager forwarders ----

#define CHAR_ORDER_DEFINE_0(n) \
    void CCharacter::NotifyEvent##n() { Notify(&ICharacterNotify::OnCharacterEvent##n); }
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
    const void* skill = ContentContext() ? ContentContext()->FindByGuid(record) : nullptr;
    Notify(&ICharacterNotify::OnCharacterEvent14, a, b, skill, c, d, source, e, f);
}

void CCharacter::NotifyEvent17() {
    m_flags2 &= ~FLAG2_EVENT18;
    Notify(&ICharacterNotify::OnCharacterEvent17);
}

void CCharacter::NotifyEvent18(uint32_t value) {
    m_flags2 |= FLAG2_EVENT18;
    Notify(&ICharacterNotify::OnCharacterEvent18, value);
}

void CCharacter::NotifyEvent121(const uint32_t (&values)[8]) {
    Notify(&ICharacterNotify::OnCharacterEvent121, static_cast<const uint32_t*>(values));
}

bool CCharacter::NotifyCombo(uint32_t comboId, uint32_t agentId) {
    const void* combo = ContentContext() ? ContentContext()->FindByDataId(CONTENT_TYPE_COMBO, comboId) : nullptr;
    DATA_CHECK(combo, false, "character %u: no combo %u", m_agentId, comboId);
    Notify(&ICharacterNotify::OnCombo, combo, AgentWorld().Find(agentId));
    return true;
}

void CCharacter::SetState200(uint8_t value) {
    m_flags = value ? (m_flags | FLAG_STATE_200) & ~FLAG_STATE_100 : m_flags & ~FLAG_STATE_200;
    Notify(&ICharacterNotify::OnState200Changed, value);
}

void CCharacter::NotifyEvent52(bool command) {
    m_flags &= ~FLAG_STATE_800;
    if (command)
        m_agent->Command(CHAR_AGENT_COMMAND_52);
    Notify(&ICharacterNotify::OnCharacterEvent52);
}

void CCharacter::NotifyEvent54(bool command) {
    m_flags &= ~FLAG_STATE_800;
    if (command)
        m_agent->Command(CHAR_AGENT_COMMAND_54);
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
