// The gadget kinds and the factory's table of them.

#include "Vara/World/Gadget/GdCliKinds.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Vara/AgentView/AvEffectHost.h"
#include "Engine/Agent/AgIAgent.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliJoin.h"

namespace GadgetClient {

namespace {

// Builds gadget objects from creation records and keeps the state that each kind adds to the
// common gadget. GadgetCreate checks the record's size against GadgetCreationBytes and picks the
// class, whose constructor reads its extra fields from offset 69 on. Later changes come through
// ApplyKindData, where the first byte is a code: a kind returns false for a code it does not know
// and true for one it does, even if the size was wrong and nothing was stored. The queries for
// name, animation and interaction combine this state with the gadget's flags and fall back on
// CGadget where the kind has no answer of its own.
uint64_t GdReadU64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The size must match exactly, code byte included. On a mismatch the callers skip their writes and
// events, so the old state stays.
bool GdKindSize(uint32_t agentId, uint8_t code, uint32_t bytes, uint32_t need) {
    return DATA_CHECK_OK(bytes == need, "gadget %u: agent data %u of %u bytes, not %u", agentId, code, bytes, need);
}

// The tokens a prop boss starts with; SetTokens can replace them one by one.
constexpr uint64_t PROP_BOSS_TOKENS[4] = {0x1491581, 0x8A04A4, 0x5CAAC, 0x172AB1D5};

}  // namespace

// Each size is where the kind's last field ends: the capture point's last float is at 90, giving
// 94, and a switch's last byte is at 77, giving 78. A constructor that reads a further field needs
// its size raised here, as the constructors do no bounds checks themselves.
uint32_t GadgetCreationBytes(uint32_t gadgetType) {
    switch (gadgetType) {
    case GADGET_TYPE_CAPTURE_POINT: return 94;
    case GADGET_TYPE_CONTAINER: return 74;
    case GADGET_TYPE_VALUE_PAIR: return 72;
    case GADGET_TYPE_SWITCH_A:
    case GADGET_TYPE_SWITCH_B:
    case GADGET_TYPE_SWITCH_C:
    case GADGET_TYPE_REDIRECTOR:
    case GADGET_TYPE_TURRET: return 78;
    case GADGET_TYPE_METER: return 73;
    case GADGET_TYPE_MISSION_GIVER: return 83;
    case GADGET_TYPE_PLAYER_SPECIFIC: return 77;
    case GADGET_TYPE_RESOURCE_NODE: return 75;
    default: return GADGET_BASE_BYTES;
    }
}

// Returns null for a missing record or a wrong size. The agent must not be null, as the failure
// message asks it for its id. A type without a case here, such as GADGET_TYPE_VALUE_PAIR, becomes
// a plain CGadget even if it has a record size of its own.
CGadget* GadgetCreate(CAgent* agent, uint32_t gadgetType, const uint8_t* record, uint32_t bytes) {
    const uint32_t need = GadgetCreationBytes(gadgetType);
    DATA_CHECK(record && bytes == need, nullptr, "gadget %u of type %u: creation data of %u bytes, not %u",
               agent->GetAgentId(), gadgetType, record ? bytes : 0, need);
    const int cat = WldMemCategory();
    switch (gadgetType) {
    case GADGET_TYPE_CAPTURE_POINT: return MemNew<CCapturePoint>(cat, agent, record);
    case GADGET_TYPE_CONTAINER: return MemNew<CContainer>(cat, agent, record);
    case GADGET_TYPE_SWITCH_A:
    case GADGET_TYPE_SWITCH_B:
    case GADGET_TYPE_SWITCH_C: return MemNew<CSwitch>(cat, agent, gadgetType, record);
    case GADGET_TYPE_METER: return MemNew<CMeter>(cat, agent, record);
    case GADGET_TYPE_MISSION_GIVER: return MemNew<CMissionGiver>(cat, agent, record);
    case GADGET_TYPE_PLAYER_SPECIFIC: return MemNew<CPlayerSpecific>(cat, agent, record);
    case GADGET_TYPE_PROP_BOSS: return MemNew<CPropBoss>(cat, agent, record);
    case GADGET_TYPE_REDIRECTOR: return MemNew<CRedirector>(cat, agent, record);
    case GADGET_TYPE_TOKEN_GATED_A:
    case GADGET_TYPE_TOKEN_GATED_B: return MemNew<CTokenGated>(cat, agent, gadgetType, record);
    case GADGET_TYPE_RESOURCE_NODE: return MemNew<CResourceNode>(cat, agent, record);
    case GADGET_TYPE_TURRET: return MemNew<CTurret>(cat, agent, record);
    default: return MemNew<CGadget>(cat, agent, gadgetType, record);
    }
}

// ---- Capture point ----

CCapturePoint::CCapturePoint(CAgent* agent, const uint8_t* record)
    : CGadget(agent, GADGET_TYPE_CAPTURE_POINT, record), m_corners(8) {
    // The record gives a centre but no area; radius, heights and corners are set by SetCircle or
    // SetPolygon.
    m_a = ReadU32(record + 69);
    m_b = ReadU32(record + 73);
    m_c = ReadU32(record + 77);
    std::memcpy(&m_d, record + 81, 2);
    m_flag[0] = record[83];
    m_flag[1] = record[84];
    m_e = record[85];
    m_centre[0] = ReadF32(record + 86);
    m_centre[1] = ReadF32(record + 90);
}

// With a linked agent the stored heights only supply a span, which is laid both below and above
// the agent's z. Heights of 10 and 14 with the agent at 100 give 96 to 104.
void CCapturePoint::GetHeightRange(float out[2]) const {
    const CAgent* linked = GetLinkedAgent();
    if (!linked || !linked->GetCollider()) {
        GetHeights(out);
        return;
    }
    float position[3];
    linked->GetCollider()->GetPosition(position);
    const float span = m_heights[1] - m_heights[0];
    out[0] = position[2] - span;
    out[1] = position[2] + span;
}

// The stored centre holds only while no linked agent id is set. With an id, the linked agent's
// collider gives the position, and if that agent or its collider is absent, the gadget's own agent
// does.
void CCapturePoint::GetCenter(float out[2]) const {
    out[0] = m_centre[0];
    out[1] = m_centre[1];
    if (!GetLinkedAgentId())
        return;
    // Zeroed so that the result is defined even if GetAgentPosition fails without writing.
    float position[3] = {};
    if (const CAgent* linked = GetLinkedAgent(); linked && linked->GetCollider())
        linked->GetCollider()->GetPosition(position);
    else
        (void)GetAgentPosition(position);
    out[0] = position[0];
    out[1] = position[1];
}

// Clearing the corners keeps a former polygon from lingering beside the circle. The event goes out
// last, so listeners find the new area complete.
void CCapturePoint::SetCircle(float radius, float lower, float upper) {
    m_corners.Clear();
    m_radius = radius;
    m_heights[0] = lower;
    m_heights[1] = upper;
    m_areaState = AREA_CIRCLE;
    Notify(&IGadgetNotify::OnCaptureEvent, static_cast<CGadget*>(this), 8u, static_cast<const uint8_t*>(nullptr));
}

// Fewer than three corners leave the old area in place and send no event. A polygon sets the
// radius to 0, the counterpart of SetCircle clearing the corners.
bool CCapturePoint::SetPolygon(const TArray<CapturePointF2>& corners, float lower, float upper) {
    if (!DATA_CHECK_OK(corners.Count() > 2, "capture point %u: a polygon of %u corners", GetAgentId(),
                       corners.Count()))
        return false;
    m_corners = corners;
    m_radius = 0.0f;
    m_heights[0] = lower;
    m_heights[1] = upper;
    m_areaState = AREA_POLYGON;
    Notify(&IGadgetNotify::OnCaptureEvent, static_cast<CGadget*>(this), 8u, static_cast<const uint8_t*>(nullptr));
    return true;
}

bool CCapturePoint::ApplyKindData(const uint8_t* data, uint32_t bytes, bool*) {
    // Read before any size check, so the caller must pass at least one byte.
    const uint8_t code = data[0];
    CGadget* self = this;
    const uint8_t* none = nullptr;
    switch (code) {
    case 113:
        if (GdKindSize(GetAgentId(), code, bytes, 2)) {
            m_flag[1] = data[1];
            Notify(&IGadgetNotify::OnCaptureEvent, self, 4u, none);
        }
        return true;
    case 114:
        if (GdKindSize(GetAgentId(), code, bytes, 2)) {
            m_flag[0] = data[1];
            Notify(&IGadgetNotify::OnCaptureEvent, self, 5u, none);
        }
        return true;
    case 115:
        // Seven bytes are the code, a four-byte value that replaces the record's m_b, and two
        // single bytes.
        if (GdKindSize(GetAgentId(), code, bytes, 7)) {
            m_b = ReadU32(data + 1);
            m_byte115[0] = data[5];
            m_byte115[1] = data[6];
            Notify(&IGadgetNotify::OnCaptureEvent, self, 6u, none);
        }
        return true;
    case 116:
        // This code carries no payload; the event is its whole effect.
        if (GdKindSize(GetAgentId(), code, bytes, 1))
            Notify(&IGadgetNotify::OnCaptureEvent, self, 7u, none);
        return true;
    case 117:
    case 118:
        // Both codes store the same byte and differ only in the event, 9 for 117 and 10 for 118.
        // These events also pass a pointer to the byte, where the others pass null.
        if (GdKindSize(GetAgentId(), code, bytes, 2)) {
            m_e = data[1];
            const uint8_t* e = &m_e;
            Notify(&IGadgetNotify::OnCaptureEvent, self, code == 117 ? 9u : 10u, e);
        }
        return true;
    default: return false;
    }
}

// ---- Container ----

CContainer::CContainer(CAgent* agent, const uint8_t* record) : CGadget(agent, GADGET_TYPE_CONTAINER, record) {
    m_lootBits = record[69];
    m_itemDefId = ReadU32(record + 70);
    // Loot that is already closed has nothing left to report, so only open tracked loot is
    // listened to. m_listening is set only after a real registration, which is what the destructor
    // relies on.
    if (TracksLoot() && !IsLootClosed())
        if (LootClient::CContext* loot = LootClient::LootClientContext()) {
            loot->RegisterNotify(this);
            m_listening = true;
        }
}

CContainer::~CContainer() {
    if (m_listening)
        if (LootClient::CContext* loot = LootClient::LootClientContext())
            loot->UnregisterNotify(this);
}

// Reports for other agents' lootables arrive here too and are told apart by agent id. After the
// first match the container stops listening, and clearing m_listening keeps the destructor from
// unregistering a second time.
void CContainer::OnLootClosed(LootClient::CLootable* lootable) {
    if (!m_listening || lootable->GetAgentId() != GetAgentId())
        return;
    m_lootBits |= 1;
    m_listening = false;
    if (LootClient::CContext* loot = LootClient::LootClientContext())
        loot->UnregisterNotify(this);
}

// Once tracked loot is closed, the base rule no longer counts: the lootable's status decides, and
// without a loot context or a lootable the answer is no.
bool CContainer::CanInteract() const {
    if (!(TracksLoot() && IsLootClosed()))
        return CGadget::CanInteract();
    LootClient::CContext* loot = LootClient::LootClientContext();
    LootClient::CLootable* lootable = loot ? loot->GetLootableByAgentId(GetAgentId()) : nullptr;
    return lootable && lootable->HasStatus(false);
}

bool CContainer::IsInteractive() const {
    if (!(GetFlags() & GADGET_FLAG_INTERACTIVE))
        return false;
    if (TracksLoot())
        return true;
    LootClient::CContext* loot = LootClient::LootClientContext();
    LootClient::CLootable* lootable = loot ? loot->GetLootableByAgentId(GetAgentId()) : nullptr;
    // A lootable can only have come from a context, so loot is not null once the first test
    // passes. Any lootable being looted at the moment also makes the container non-interactive.
    return lootable && lootable->IsEmptyAndFree() && !loot->GetLootingLootable();
}

bool CContainer::TestFlag(uint32_t operation) const {
    // Flag 0x200 is required in any case; beside it, either being interactive or flag 0x20 is
    // enough.
    if (operation == 43)
        return (GetFlags() & 0x200) && (IsInteractive() || (GetFlags() & 0x20));
    return CGadget::TestFlag(operation);
}

// ---- Two-name switches ----

CSwitch::CSwitch(CAgent* agent, uint32_t gadgetType, const uint8_t* record) : CGadget(agent, gadgetType, record) {
    m_onText = ReadU32(record + 69);
    m_offText = ReadU32(record + 73);
    m_on = record[77] != 0;
    // Each switch type answers to its own update code; the last value covers GADGET_TYPE_SWITCH_C,
    // the only other type GadgetCreate passes.
    m_code = gadgetType == GADGET_TYPE_SWITCH_A ? 122 : gadgetType == GADGET_TYPE_SWITCH_B ? 128 : 132;
}

// A text id of 0 means the current position has no name of its own, so the base name is used.
uint32_t CSwitch::GetNameTextId() const {
    const uint32_t id = m_on ? m_onText : m_offText;
    return id ? id : CGadget::GetNameTextId();
}

bool CSwitch::ApplyKindData(const uint8_t* data, uint32_t bytes, bool*) {
    if (data[0] != m_code)
        return false;
    // No event is sent from here; GetNameTextId gives the other name the next time it is asked.
    if (GdKindSize(GetAgentId(), m_code, bytes, 2))
        m_on = data[1] != 0;
    return true;
}

// ---- Meter ----

CMeter::CMeter(CAgent* agent, const uint8_t* record) : CGadget(agent, GADGET_TYPE_METER, record) {
    m_value = ReadF32(record + 69);
}

bool CMeter::ApplyKindData(const uint8_t* data, uint32_t bytes, bool*) {
    if (data[0] != 129)
        return false;
    // Five bytes are the code and one float.
    if (GdKindSize(GetAgentId(), 129, bytes, 5))
        m_value = ReadF32(data + 1);
    return true;
}

// ---- Mission giver ----

CMissionGiver::CMissionGiver(CAgent* agent, const uint8_t* record) : CGadget(agent, GADGET_TYPE_MISSION_GIVER, record) {
    // The record holds the text for state 1 first, then the flagged text, then the one for state
    // 0.
    m_state1Text = ReadU32(record + 69);
    m_flaggedText = ReadU32(record + 73);
    m_state0Text = ReadU32(record + 77);
    m_state = record[81];
    SetFlagged(record[82] != 0);
}

// The flag wins over the state. State 2 uses the base name by design of the switch, while a state
// above 2 is reported first and then gets the base name as well.
uint32_t CMissionGiver::GetNameTextId() const {
    if (IsFlagged())
        return m_flaggedText;
    switch (m_state) {
    case 0: return m_state0Text;
    case 1: return m_state1Text;
    case 2: return CGadget::GetNameTextId();
    default:
        DATA_CHECK_OK(false, "No valid case for switch variable 'EMissionGiverState' (%u)", m_state);
        return CGadget::GetNameTextId();
    }
}

bool CMissionGiver::ApplyKindData(const uint8_t* data, uint32_t bytes, bool*) {
    if (data[0] != 133)
        return false;
    // The byte is stored without a range check, so an unknown state is only reported when
    // GetNameTextId meets it.
    if (GdKindSize(GetAgentId(), 133, bytes, 2))
        m_state = data[1];
    return true;
}

// ---- Player specific ----

CPlayerSpecific::CPlayerSpecific(CAgent* agent, const uint8_t* record)
    : CGadget(agent, GADGET_TYPE_PLAYER_SPECIFIC, record), m_token(GdReadU64(record + 69)) {}

// Listeners are told even if the token is the same as before.
void CPlayerSpecific::SetToken(uint64_t token) {
    m_token = token;
    Notify(&IGadgetNotify::OnGadgetChanged, static_cast<CGadget*>(this));
}

// ---- Prop boss ----

CPropBoss::CPropBoss(CAgent* agent, const uint8_t* record)
    : CGadget(agent, GADGET_TYPE_PROP_BOSS, record), m_targets(8), m_phases(8) {
    std::memcpy(m_tokens, PROP_BOSS_TOKENS, sizeof m_tokens);
}

CPropBoss::~CPropBoss() {
    // The effects preloaded for the phases are let go.
    AgentView::IAvEffects* layer = AgentView::AvEffects();
    // Mirrors AddPhaseEffects: each stored effect whose definition is found is unloaded once, so
    // an effect added twice is unloaded twice.
    for (const Phase& entry : m_phases)
        for (const PhaseEffect& effect : entry.effects)
            if (const AgentView::AvEffectDef def = layer->FindDefById(effect.effectId))
                layer->Unload(def);
    // Top is read anew on each pass. The loop ends only because ForgetOwner is expected to take
    // the target out of m_targets, as RemoveAttackTarget does.
    while (m_targets.Count())
        m_targets.Top()->ForgetOwner();
}

// A zero token means no change: {0, 7, 0, 0} replaces only the second one.
void CPropBoss::SetTokens(const uint64_t tokens[4]) {
    for (unsigned i = 0; i < 4; ++i)
        if (tokens[i])
            m_tokens[i] = tokens[i];
}

// Null if no effects were added for the phase. The pointer leads into m_phases, so it must not be
// kept across AddPhaseEffects, which can insert entries.
const TArray<PhaseEffect>* CPropBoss::GetPhaseEffects(uint8_t phase) const {
    for (const Phase& entry : m_phases)
        if (entry.phase == phase)
            return &entry.effects;
    return nullptr;
}

// Keeps m_phases sorted by phase with one entry for each. With phases 1 and 3 present, adding 2
// inserts at index 1, while adding 3 again appends to the effects already there.
void CPropBoss::AddPhaseEffects(uint8_t phase, const TArray<PhaseEffect>& effects) {
    unsigned index = 0;
    while (index < m_phases.Count() && m_phases[index].phase < phase)
        ++index;
    if (index == m_phases.Count() || m_phases[index].phase != phase) {
        Phase& entry = m_phases.InsertAt(index);
        entry.phase = phase;
        entry.effects.SetChunk(8);
    }
    // Each effect that names a definition is preloaded for its phase.
    AgentView::IAvEffects* layer = AgentView::AvEffects();
    for (const PhaseEffect& effect : effects) {
        // Stored even when no definition is found; the lookup below only decides about preloading.
        m_phases[index].effects.Add(effect);
        if (const AgentView::AvEffectDef def = layer->FindDefById(effect.effectId))
            layer->Preload(def);
    }
}

void CPropBoss::RemoveAttackTarget(CAttackTarget* target) {
    for (unsigned i = 0; i < m_targets.Count(); ++i)
        if (m_targets[i] == target) {
            // The last target fills the gap, so removal does not keep the order. If the target is
            // itself the last, it is copied onto itself and then popped.
            m_targets[i] = m_targets.Top();
            m_targets.Pop();
            return;
        }
    DATA_CHECK_OK(false, "Attack target not found.");
}

bool CPropBoss::ApplyKindData(const uint8_t* data, uint32_t bytes, bool*) {
    if (data[0] == 134) {
        // 33 bytes are the code and four tokens of eight bytes. They are copied to a local array
        // because data + 1 need not be aligned for uint64_t.
        if (GdKindSize(GetAgentId(), 134, bytes, 33)) {
            uint64_t tokens[4];
            std::memcpy(tokens, data + 1, sizeof tokens);
            SetTokens(tokens);
        }
        return true;
    }
    if (data[0] == 135) {
        if (GdKindSize(GetAgentId(), 135, bytes, 2)) {
            // Stored before the event, so a listener that asks for the phase gets the new one.
            m_phase = data[1];
            Notify(&IGadgetNotify::OnPhaseChanged, static_cast<CGadget*>(this));
        }
        return true;
    }
    return false;
}

// ---- Redirector ----

CRedirector::CRedirector(CAgent* agent, const uint8_t* record) : CGadget(agent, GADGET_TYPE_REDIRECTOR, record) {
    m_listening = MissionCliAddNotify(this);
    m_destination = ReadU32(record + 69);
    m_word = ReadU32(record + 73);
    // In m_kindFlags, 4 comes from the record, 2 means the destination is the active map, and 1 is
    // set when the manifest reports progress.
    if (record[77] & 1)
        m_kindFlags |= 4;
    if (m_destination && m_destination == MissionCliGetActiveMapId())
        m_kindFlags |= 2;
    // The helper can be null, in which case no manifest reports come and ReleaseHelper has nothing
    // to do.
    if ((m_helper = MissionCliCreateMapManifestHelper(m_destination)))
        m_helper->AddListener(this);
    Refresh();
}

CRedirector::~CRedirector() {
    ReleaseHelper();
    if (m_listening)
        MissionCliRemoveNotify(this);
}

uint64_t CRedirector::GetAnimationToken() const {
    if (GetFlags() & GADGET_FLAG_AGENT_ANIMATES)
        return CGadget::GetAnimationToken();
    // No destination, or bit 4, gives the idle token whatever the other bits are. Otherwise flags
    // of 3 give the travel token, and 1 or 2 alone the active one.
    if (!m_destination || (m_kindFlags & 4))
        return TOKEN_PORTAL_IDLE;
    return (m_kindFlags & 3) == 3 ? TOKEN_PORTAL_ACTIVE_TRAVEL : TOKEN_PORTAL_ACTIVE;
}

void CRedirector::Refresh() { Notify(&IGadgetNotify::OnGadgetChanged, static_cast<CGadget*>(this)); }

void CRedirector::ReleaseHelper() {
    // m_helper is cleared before the calls below, so a callback made during them no longer sees
    // the helper and cannot release it twice.
    IMsManifestHelper* helper = std::exchange(m_helper, nullptr);
    if (helper) {
        helper->RemoveListener(this);
        helper->Release();
    }
}

bool CRedirector::IsOwnHelper(IMsManifestHelper* helper) const {
    return DATA_CHECK_OK(helper && helper == m_helper, "redirector %u: a manifest report of another helper "
                         "(helper == m_manifestHelper)", GetAgentId());
}

// Only a real change of bit 2 reaches Refresh; a repeated report for the same map returns early.
void CRedirector::OnRedirectAccepted(uint32_t mapId, uint32_t) {
    const bool active = (m_kindFlags & 2) != 0;
    if (mapId == m_destination && !active)
        m_kindFlags |= 2;
    else if (mapId != m_destination && active)
        m_kindFlags &= ~2u;
    else
        return;
    Refresh();
}

void CRedirector::OnManifestProgress(IMsManifestHelper* helper, uint32_t, uint32_t) {
    if (!IsOwnHelper(helper))
        return;
    // A helper that is already prepared is dropped here without setting bit 1 or telling the
    // listeners.
    if (helper->IsPrepared()) {
        ReleaseHelper();
        return;
    }
    m_kindFlags |= 1;
    Refresh();
}

void CRedirector::OnManifestReady(IMsManifestHelper* helper) {
    if (!IsOwnHelper(helper))
        return;
    // Clears bits 1 and 2 together, then tells the listeners. The helper goes last, as it may not
    // be used after its release.
    m_kindFlags &= ~3u;
    Refresh();
    ReleaseHelper();
}

// Only forgets the pointer and makes no Release call; a report from a different helper is ignored.
void CRedirector::OnManifestDetach(IMsManifestHelper* helper) {
    if (helper == m_helper)
        m_helper = nullptr;
}

// ---- Token-gated ----

CTokenGated::CTokenGated(CAgent* agent, uint32_t gadgetType, const uint8_t* record)
    : CGadget(agent, gadgetType, record) {}

bool CTokenGated::TestFlag(uint32_t operation) const {
    if (operation != 38 && operation != 43)
        return CGadget::TestFlag(operation);
    // Operation 38 is tied to flag 0x20 and 43 to 0x200, but neither passes while the animation
    // token is TOKEN_IDLE_A.
    const uint32_t bit = operation == 38 ? 0x20 : 0x200;
    return GetAnimationToken() != TOKEN_IDLE_A && (GetFlags() & bit);
}

// ---- Resource node ----

CResourceNode::CResourceNode(CAgent* agent, const uint8_t* record) : CGadget(agent, GADGET_TYPE_RESOURCE_NODE, record) {
    m_value = record[69];
    m_bits = record[70];
    m_word = ReadU32(record + 71);
}

uint64_t CResourceNode::GetAnimationToken() const {
    if (GetFlags() & GADGET_FLAG_AGENT_ANIMATES)
        return CGadget::GetAnimationToken();
    // Both low bits must be set for idle B, and bit 4 flips the outcome: bits of 3 give
    // TOKEN_IDLE_B, 7 gives TOKEN_IDLE_A, and 4 alone gives TOKEN_IDLE_B.
    bool idleB = (m_bits & 3) == 3;
    if (m_bits & 4)
        idleB = !idleB;
    return idleB ? TOKEN_IDLE_B : TOKEN_IDLE_A;
}

bool CResourceNode::CanInteract() const {
    if (!CGadget::CanInteract())
        return false;
    // A value of 3 allows interaction even while something is being looted. For other values a
    // lootable in use blocks it, and a missing loot context does not.
    if (m_value == 3)
        return true;
    LootClient::CContext* loot = LootClient::LootClientContext();
    return !(loot && loot->GetLootingLootable());
}

bool CResourceNode::IsInteractive() const {
    return (GetFlags() & GADGET_FLAG_INTERACTIVE) && (m_bits & 3) == 3;
}

bool CResourceNode::TestFlag(uint32_t operation) const {
    // Needs only bit 2 of m_bits, where IsInteractive needs both low bits.
    if (operation == 43)
        return (GetFlags() & 0x200) && (m_bits & 2);
    return CGadget::TestFlag(operation);
}

void CResourceNode::SetNodeBit(unsigned bit, bool on) {
    // The index is taken modulo 8, so the shift stays within the byte: 9 acts on the same bit as
    // 1. Setting index 1 on bits of 1 gives 3, which also makes the node's idle token change.
    const uint8_t mask = static_cast<uint8_t>(1u << (bit & 7));
    m_bits = static_cast<uint8_t>(on ? (m_bits | mask) : (m_bits & ~mask));
    Notify(&IGadgetNotify::OnGadgetChanged, static_cast<CGadget*>(this));
}

// ---- Turret ----

CTurret::CTurret(CAgent* agent, const uint8_t* record) : CGadget(agent, GADGET_TYPE_TURRET, record) {
    m_word = ReadU32(record + 69);
    m_value = ReadF32(record + 73);
    m_byte = record[77];
}

// Without an agent or its outer object the facing stays as it was.
void CTurret::OnAgentBound() {
    const CAgent* agent = GetAgent();
    const IAgent* outer = agent ? agent->GetOuter() : nullptr;
    if (!outer)
        return;
    // Subtracting from a full turn keeps the cosine and negates the sine: a yaw of a quarter turn
    // gives a facing of about (0, -1, 0).
    const float angle = 6.28318531f - outer->GetYaw();
    m_facing[0] = std::cos(angle);
    m_facing[1] = std::sin(angle);
    m_facing[2] = 0.0f;
}

void CTurret::SetText(const char16_t* text) {
    unsigned i = 0;
    // Stops one short of GADGET_TEXT_CHARS, so a longer text is cut and the terminator still fits.
    // A null text stores an empty string.
    for (; text && i + 1 < GADGET_TEXT_CHARS && text[i]; ++i)
        m_text[i] = text[i];
    m_text[i] = 0;
    Notify(&IGadgetNotify::OnTurretTextChanged, static_cast<const char16_t*>(m_text));
}

}  // namespace GadgetClient
