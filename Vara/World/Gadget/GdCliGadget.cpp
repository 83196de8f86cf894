// The plain gadget and the attack target.

#include "Vara/World/Gadget/GdCliGadget.h"

#include <cstring>
#include <functional>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"
#include "Vara/World/Combat/CmbtCliBreakBar.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/Char/Cli/CharCliAgentHooks.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Gadget/GdCliKinds.h"
#include "Vara/World/Loot/LootCliContext.h"
#include "Vara/World/Mission/MsCliApi.h"

namespace GadgetClient {

namespace {

// Copies at most chars - 1 units and then ends the text, so 128 chars hold 127 units of a longer
// source. A null source gives an empty text. The end mark is written in any case, so chars must be
// at least 1.
void GdCopyText(char16_t* dest, unsigned chars, const char16_t* source) {
    unsigned i = 0;
    for (; source && i + 1 < chars && source[i]; ++i)
        dest[i] = source[i];
    dest[i] = 0;
}

// The exact size the code needs; a block of another size is dropped.
bool GdDataSize(uint32_t agentId, uint8_t code, uint32_t bytes, uint32_t need) {
    // The needed size counts the code byte too: code 108 carries one 32-bit id and needs 1 + 4 = 5
    // bytes.
    return DATA_CHECK_OK(bytes == need, "gadget %u: agent data %u of %u bytes, not %u", agentId, code, bytes, need);
}

// Keeps the interface's default answers, which are false for both lookups, so GetDisplayName falls
// back to the short text.
class CNoNames final : public IGadgetNameHost {};
CNoNames s_noNames;
// Not null at any time, so GetDisplayName calls through it without a test.
IGadgetNameHost* s_names = &s_noNames;

// The client markers of a skill challenge: not yet completed, completed.
constexpr uint32_t GADGET_MARKER_CHALLENGE_OPEN = 21;
constexpr uint32_t GADGET_MARKER_CHALLENGE_DONE = 23;

}  // namespace

// A gadget's skill challenge: it follows the controlled player (through
// the character context) and that player's skill manager, and keeps the
// gadget agent's challenge marker in step with the challenge.
class CGadget::CChallengeTracker final : public CharClient::IContextNotify, public CharClient::ISkillMgrNotify {
public:
    // Only listens for changes of the controlled player; the caller runs Track to pick up the
    // player already there. m_characters notes that the registration took place, so the destructor
    // withdraws only what was added.
    explicit CChallengeTracker(CGadget* gadget) : m_gadget(gadget) {
        if (CharClient::CContext* characters = CharClientContext()) {
            characters->AddNotify(this);
            m_characters = true;
        }
    }
    // The context is looked up again rather than kept, since it may be gone by the time the gadget
    // ends.
    ~CChallengeTracker() {
        Untrack();
        if (CharClient::CContext* characters = m_characters ? CharClientContext() : nullptr)
            characters->RemoveNotify(this);
    }
    // The context and the skill manager hold this object's address as a listener, so a copy would
    // be unregistered, and its destructor would withdraw a registration it never made.
    CChallengeTracker(const CChallengeTracker&) = delete;
    CChallengeTracker& operator=(const CChallengeTracker&) = delete;

    // The controlled player's manager becomes the one followed.
    void Track() {
        // Without a context or a controlled player the manager followed so far stays; a caller
        // that wants it dropped runs Untrack first.
        CharClient::CContext* characters = CharClientContext();
        CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
        if (!player)
            return;
        CharClient::CSkillMgr* manager = &player->GetSkillMgr();
        // Repeated calls are harmless: the same manager is not registered with twice.
        if (manager == m_manager)
            return;
        // The old manager must lose its listener while m_manager still points to it.
        Untrack();
        m_manager = manager;
        m_manager->RegisterNotify(this);
    }
    // Makes exactly one of the two markers the wanted one. Without a followed manager the
    // completion is unknown, and the markers stay as they are.
    void UpdateMarker() {
        if (!m_manager)
            return;
        MarkerClient::CContext* markers = MarkerClientContext();
        if (!markers)
            return;
        // A completed challenge gives gone = 21 and shown = 23; an open one gives gone = 23 and
        // shown = 21.
        const bool done = m_manager->IsChallengeCompleted(m_gadget->m_skillChallengeMask);
        const uint32_t gone = done ? GADGET_MARKER_CHALLENGE_OPEN : GADGET_MARKER_CHALLENGE_DONE;
        const uint32_t shown = done ? GADGET_MARKER_CHALLENGE_DONE : GADGET_MARKER_CHALLENGE_OPEN;
        const uint32_t agent = m_gadget->m_agentId;
        // Both steps ask first whether the marker is there, so a call that finds nothing changed
        // neither removes nor adds one.
        if (markers->HasClientAgentMarker(agent, gone))
            (void)markers->RemoveClientAgentMarker(agent, gone);
        if (!markers->HasClientAgentMarker(agent, shown))
            (void)markers->AddClientAgentMarker(agent, shown, false);
    }

    void OnControlledPlayerChanged(CharClient::CPlayer*) override {
        // Track alone would keep the old manager when the new player is null, so the old one is
        // dropped here first.
        Untrack();
        Track();
        UpdateMarker();
    }
    // The arguments are not needed: UpdateMarker asks the manager again for the gadget's own mask.
    void OnChallengeChanged(const Guid&, const void*) override { UpdateMarker(); }
    void OnSkillMgrDestroyed(CharClient::CSkillMgr* manager) override {
        // The comparison keeps a notice from some other manager from ending the link to the
        // current one.
        if (manager == m_manager)
            Untrack();
    }

private:
    void Untrack() {
        // Can be called with nothing followed. Clearing the pointer makes UpdateMarker do nothing
        // until the next Track.
        if (m_manager)
            (void)m_manager->UnregisterNotify(this);
        m_manager = nullptr;
    }
    CGadget* m_gadget;
    CharClient::CSkillMgr* m_manager = nullptr;
    bool m_characters = false;
};

// Copied bytewise because the fields sit at unaligned offsets such as record + 9. The bytes are
// taken in the machine's own order.
uint32_t CGadget::ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Takes the four bytes as the float's bit pattern; no number is converted.
float CGadget::ReadF32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// Reads the base record at fixed offsets and tests no length, so the caller must hand over at
// least 69 bytes: the short text starts at 53 and its 8 units of 2 bytes end there. The agent may
// be null, which leaves the agent id 0.
CGadget::CGadget(CAgent* agent, uint32_t gadgetType, const uint8_t* record)
    : m_agent(agent), m_agentId(agent ? agent->GetAgentId() : 0), m_gadgetType(gadgetType) {
    m_creationWord = ReadU32(record + 0);
    m_linkedAgentId = ReadU32(record + 4);
    m_gate = record[8];
    m_flags = ReadU32(record + 9);
    m_flags2 = ReadU32(record + 13);
    m_creationFloat = ReadF32(record + 45);
    m_nameTextId = ReadU32(record + 49);
    // Reads at most 7 of the 8 units. The array starts zeroed, so the last unit stays 0 and the
    // text is ended even when the record's text is not.
    for (unsigned i = 0; i + 1 < GADGET_SHORT_TEXT_CHARS; ++i) {
        uint16_t c;
        std::memcpy(&c, record + 53 + 2 * i, 2);
        m_shortText[i] = c;
        if (!c)
            break;
    }
    HealthInit init;
    init.current = ReadF32(record + 17);
    init.max = ReadF32(record + 21);
    init.rate = ReadF32(record + 25);
    init.barrier = ReadF32(record + 29);
    init.barrierMax = ReadF32(record + 33);
    init.barrierAgeSec = ReadF32(record + 37);
    init.barrierAmount = ReadF32(record + 41);
    // A maximum of 0 or less means the gadget does not fight: it gets no meter and no buff
    // manager, and IsCombatant stays false for its whole life.
    if (init.max > 0.0f) {
        // The meter comes before the buff manager because IsCombatant, and with it GetCombatant,
        // answers by the meter.
        m_healthMeter.Reset(MemNew<CHealth>(WldMemCategory(), this, init));
        if (CombatClient::CContext* combat = CombatClientContext())
            m_buffs = combat->CreateBuffManager(&m_combatant);
    }
}

// The order matters. The tracker goes first since it reads the gadget's mask and agent id, then
// listeners are told while the meter, bar and buffs still exist, and only then are those parts
// freed. The kind's own part has already ended here, so virtual calls such as AsPropBoss reach the
// plain gadget's versions and return null.
CGadget::~CGadget() {
    MemDelete(m_challenge);
    m_challenge = nullptr;
    m_notifier.Notify(&IGadgetNotify::OnGadgetDestroyed, this);
    if (IsCombatant()) {
        // Listeners leave here; the buff manager is one of them.
        NotifyCombatant(&CombatClient::ICombatantNotify::OnCombatantDestroyed,
                        static_cast<CombatClient::ICombatant*>(&m_combatant));
        // A listener still registered here would later try to withdraw from a list that no longer
        // exists.
        ASSERTMSG(m_combatantNotify.IsEmpty(), "m_combatantNotifyList.IsEmpty()");
    }
    MemDelete(m_buffs);
    m_buffs = nullptr;
    if (m_breakBar)
        CombatClient::BreakBarDestroy(m_breakBar);
    m_breakBar = nullptr;
    // Listeners told that the meter goes still find it through the gadget.
    if (CHealth* meter = m_healthMeter.Get()) {
        // Release afterwards gives up the pointer, so the owning member does not delete the meter
        // a second time.
        MemDelete(meter);
        (void)m_healthMeter.Release();
    }
    m_filter.Reset();
    // The context's advance list holds the gadget's address, which must leave it before the memory
    // goes.
    if (m_advanceLinked)
        if (CContext* context = GadgetClientContext())
            context->UnlinkAdvance(this);
    // After OnDetached the agent is not touched any more, as it may already be gone.
    if (m_agent && !m_detached)
        m_agent->ForgetNotify(this);
}

// The tests run from the strongest to the weakest: a usable lootable on the agent allows
// interaction whatever the flags say, then the flags can refuse, and the animation filter has the
// last word.
bool CGadget::CanInteract() const {
    if (!m_agent)
        return false;
    if (LootClient::CContext* loot = LootClient::LootClientContext()) {
        LootClient::CLootable* lootable = loot->GetLootableByAgentId(m_agentId);
        if (lootable && lootable->HasStatus(false))
            return true;
    }
    // The refusing bit wins over the interactive bit when both are set.
    if (!(m_flags & GADGET_FLAG_INTERACTIVE) || (m_flags & GADGET_FLAG_NO_INTERACT))
        return false;
    // Flags 0x110000 are interactive and gated: gate 0 refuses, gate 1 goes on to the next test.
    // Without the gated bit the gate does not count.
    if ((m_flags & GADGET_FLAG_GATED) && !(m_gate & 1))
        return false;
    if ((m_flags & GADGET_FLAG_NEEDS_MISSION_FLAG) && !MissionCliPlayerFlag4())
        return false;
    // With a filter in state 0 the gadget refuses even though its flags allow interaction.
    return m_filter ? m_filter->AllowsInteraction() : true;
}

uint64_t CGadget::GetAnimationToken() const { return m_filter ? m_filter->MapToken(0) : 0; }

CAgent* CGadget::GetLinkedAgent() const { return m_linkedAgentId ? AgentGet(m_linkedAgentId) : nullptr; }

void CGadget::SetAttitude(uint8_t attitude) {
    // Stored before the notices, so a listener that asks GetAttitude reads the new value.
    m_attitude = attitude;
    m_notifier.Notify(&IGadgetNotify::OnAttitudeChanged, this);
    NotifyCombatant(&CombatClient::ICombatantNotify::OnCombatantAttitudeChanged, uint32_t{attitude});
}

// ---- Combatant ----

bool CGadget::CreateBreakBar(float value, uint32_t state, uint32_t skillId, bool announce) {
    DATA_CHECK(!m_breakBar, false, "gadget %u: a second break bar (m_breakBar == NULL)", m_agentId);
    m_breakBar = CombatClient::BreakBarCreate();
    // A bar that refuses its first values is destroyed at once. m_breakBar therefore never keeps a
    // bar without a filled view, and a later report can create one again.
    if (!m_breakBar->Update(value, state, skillId)) {
        CombatClient::BreakBarDestroy(m_breakBar);
        m_breakBar = nullptr;
        return false;
    }
    // This copy is what the combatant's GetBreakBar hands out, so it must be filled before
    // listeners are told.
    m_breakBarView = CombatClient::BreakBar{skillId, 0, state, value};
    if (announce)
        NotifyCombatant(&CombatClient::ICombatantNotify::OnBreakBarChanged,
                        static_cast<CombatClient::ICombatant*>(&m_combatant));
    return true;
}

bool CGadget::SetBreakBar(float value, uint32_t state) {
    DATA_CHECK(m_breakBar, false, "gadget %u: a break bar change without a bar (m_breakBar)", m_agentId);
    // The view changes only after the bar took the values, so the two stay equal. The skill id
    // remains that of the creation.
    if (!m_breakBar->Set(value, state))
        return false;
    m_breakBarView.state = state;
    m_breakBarView.value = value;
    return true;
}

bool CGadget::RemoveBreakBar() {
    DATA_CHECK(m_breakBar, false, "gadget %u: a break bar removal without a bar (m_breakBar)", m_agentId);
    CombatClient::BreakBarDestroy(m_breakBar);
    // Cleared before the notice: a listener that asks for the bar during OnBreakBarRemoved already
    // gets null.
    m_breakBar = nullptr;
    NotifyCombatant(&CombatClient::ICombatantNotify::OnBreakBarRemoved,
                    static_cast<CombatClient::ICombatant*>(&m_combatant));
    return true;
}

const CombatClient::BreakBar* CGadget::CCombatant::GetBreakBar() const {
    // The view keeps its last values after a removal, so the pointer decides whether there is a
    // bar to show.
    return m_gadget->m_breakBar ? &m_gadget->m_breakBarView : nullptr;
}

CombatClient::CombatHandle* CGadget::CCombatant::GetCombatHandle() const { return m_gadget->m_buffs; }

bool CGadget::CCombatant::AddCombatantNotify(CombatClient::ICombatantNotify* notify) {
    ASSERTMSG(notify, "handler");
    // A second registration is refused, which keeps a listener from being told twice; false means
    // that nothing was added.
    if (!notify || m_gadget->m_combatantNotify.IsRegistered(notify))
        return false;
    m_gadget->m_combatantNotify.Add(notify);
    return true;
}

bool CGadget::CCombatant::RemoveCombatantNotify(CombatClient::ICombatantNotify* notify) {
    ASSERTMSG(notify, "handler");
    return m_gadget->m_combatantNotify.Remove(notify);
}

void CGadget::CCombatant::ForwardEvent(uint32_t event, uint32_t value) {
    using N = CombatClient::ICombatantNotify;
    ASSERTMSG(event == 7 || event == 8, "event");
    // Event 7 goes out as key on and 8 as key off. The range is tested besides the assertion, so
    // any other event is dropped instead of being sent as 8.
    if (event == 7 || event == 8)
        m_gadget->NotifyCombatant(event == 7 ? &N::OnStatusKeyOn : &N::OnStatusKeyOff,
                                  static_cast<CombatClient::ICombatant*>(this), value);
}

void CGadget::CCombatant::ForwardBuffEvent(uint32_t event, const CombatClient::BuffData& buff) {
    using N = CombatClient::ICombatantNotify;
    // Indexed by event - 3: event 3 is OnBuffActivated and event 6 is OnBuffRemoved. The order of
    // the entries must follow the event numbers.
    static constexpr void (N::*const EVENTS[])(CombatClient::ICombatant*, const CombatClient::BuffData&) = {
        &N::OnBuffActivated, &N::OnBuffAdded, &N::OnBuffUpdated, &N::OnBuffRemoved,
    };
    ASSERTMSG(event >= 3 && event <= 6, "event");
    // Guards the table index. std::cref hands on a reference to the caller's buff instead of a
    // copy.
    if (event >= 3 && event <= 6)
        m_gadget->NotifyCombatant(EVENTS[event - 3], static_cast<CombatClient::ICombatant*>(this), std::cref(buff));
}

// Null brings back the host that knows no names. Only the pointer is kept, so a host must be taken
// out this way before it ends.
void GadgetSetNameHost(IGadgetNameHost* host) { s_names = host ? host : &s_noNames; }

TextCoded CGadget::GetNameText() const {
    // Asked through the virtual getter, so a kind that overrides the id is followed here too.
    const uint32_t id = GetNameTextId();
    if (!id || !DATA_CHECK_OK(id < TEXT_MAX_TEXT_STRS, "gadget %u: name text %u", m_agentId, id))
        return TextCoded();
    return TextEncodeStr(id);
}

TextCoded CGadget::GetDisplayName() const {
    const TextCoded shortText(m_shortText);
    TextParam params[3];
    unsigned count = 0;
    // The team flag is tested first, so a gadget with both flags shows the team names. The guild
    // flag counts only with an owner guild that is not zero.
    if (m_flags & GADGET_FLAG_NAME_FROM_WVW_TEAMS) {
        for (uint32_t team = 1; team <= 3; ++team) {
            TextCoded name;
            // One missing name gives up the whole template, so no half-filled text is shown.
            if (!s_names->GetWvwTeamName(team, &name) || !name.words)
                return shortText;
            // Teams 1 to 3 fill parameters 13 to 15; the guild's two texts use 13 and 14.
            params[count++] = TextParam::Coded(12 + team, name);
        }
    } else if ((m_flags & GADGET_FLAG_NAME_FROM_GUILD) && !GuidIsZero(m_ownerGuild)) {
        TextCoded first, second;
        if (!s_names->GetGuildTexts(m_ownerGuild, &first, &second) || !first.words || !second.words)
            return shortText;
        params[count++] = TextParam::Coded(13, first);
        params[count++] = TextParam::Coded(14, second);
    } else {
        return shortText;
    }
    // The template is the server's: it is checked before it is encoded.
    if (!DATA_CHECK_OK(TextValidateCoded(m_shortText), "gadget %u: a short text that is no coded text", m_agentId))
        return shortText;
    // Reached with count 3 for teams or 2 for a guild.
    return TextEncodeCodedWithParamArray(shortText, params, count);
}

void CGadget::SetSkillChallengeMask(const Guid& mask) {
    // Stored first because UpdateMarker asks the manager with this mask.
    m_skillChallengeMask = mask;
    // One tracker serves all later masks and lives until the gadget's destructor; a new mask only
    // refreshes the marker.
    if (!m_challenge)
        m_challenge = MemNew<CChallengeTracker>(WldMemCategory(), this);
    m_challenge->Track();
    m_challenge->UpdateMarker();
}

void CGadget::SetOwnerGuild(const Guid& guild) {
    m_ownerGuild = guild;
    // Listeners get the address of the gadget's own copy, not of the caller's argument.
    m_notifier.Notify(&IGadgetNotify::OnOwnerGuildChanged, &m_ownerGuild);
}

void CGadget::SetDetails(uint8_t attitude, const char16_t* name, const float offsetA[3], const float offsetB[3],
                         uint8_t level, const char16_t* description, const char16_t* thirdText) {
    // Stored without a notice; SetAttitude is the path that tells listeners.
    m_attitude = attitude;
    // Texts longer than 127 units are cut. A null or empty text is stored as empty, which the
    // getters report as null.
    GdCopyText(m_nameOverride, GADGET_TEXT_CHARS, name);
    // The size is taken from the member, because an array parameter is only a pointer and its
    // sizeof would be the pointer's.
    std::memcpy(m_offsetA, offsetA, sizeof m_offsetA);
    std::memcpy(m_offsetB, offsetB, sizeof m_offsetB);
    m_level = level;
    GdCopyText(m_description, GADGET_TEXT_CHARS, description);
    GdCopyText(m_thirdText, GADGET_TEXT_CHARS, thirdText);
}

void CGadget::GetOffsetA(float out[3]) const { std::memcpy(out, m_offsetA, sizeof m_offsetA); }
void CGadget::GetOffsetB(float out[3]) const { std::memcpy(out, m_offsetB, sizeof m_offsetB); }

bool CGadget::GetAgentPosition(float out[3]) const {
    // Zeroed before the body is looked for, so GetPositionA and GetPositionB can ignore the result
    // and still add their offset to a defined value.
    out[0] = out[1] = out[2] = 0.0f;
    if (!m_agent || !m_agent->GetCollider())
        return false;
    m_agent->GetCollider()->GetPosition(out);
    return true;
}

void CGadget::GetPositionA(float out[3]) const {
    (void)GetAgentPosition(out);
    for (unsigned i = 0; i < 3; ++i)
        out[i] += m_offsetA[i];
}

void CGadget::GetPositionB(float out[3]) const {
    (void)GetAgentPosition(out);
    for (unsigned i = 0; i < 3; ++i)
        out[i] += m_offsetB[i];
}

bool CGadget::TestFlag(uint32_t operation) const {
    // Operations 33 to 47 in order: the word (0 flags, 1 flags 2, 2 the
    // gate) and bit of each; 37 and 47 are answered below.
    static constexpr struct {
        uint8_t word;
        uint32_t bit;
    } BITS[15] = {{0, 0x1},   {1, 0x200}, {0, 0x400}, {2, 0x1},    {0, 0},      {0, 0x20},       {1, 0x10}, {0, 0x80},
                  {0, 0x40},  {0, 0x100}, {0, 0x200}, {0, 0x2000}, {1, 0x1},    {0, 0x10000000}, {0, 0}};
    // Keeps the index operation - 33 within the 15 entries.
    if (operation < 33 || operation > 47)
        return false;
    // Operations 37 and 47 have placeholder entries with bit 0, which would always answer false,
    // so they must return before the table is read.
    if (operation == 37)
        return IsCombatant();
    if (operation == 47)
        return IsInteractive();
    // Operation 36 is entry 3, {2, 0x1}: bit 0 of the gate. Operation 45 is entry 12, {1, 0x1}:
    // bit 0 of the second flag word.
    const auto& test = BITS[operation - 33];
    const uint32_t word = test.word == 0 ? m_flags : test.word == 1 ? m_flags2 : m_gate;
    return (word & test.bit) != 0;
}

void CGadget::SetAnimFilter(CAnimFilter* filter) {
    // The gadget takes ownership, so the caller must not delete the filter or hand it to another
    // gadget. Listeners are told for null as well, since the shown token changes then too.
    m_filter.Reset(filter);
    m_notifier.Notify(&IGadgetNotify::OnGadgetChanged, this);
}

void CGadget::SetFilterState(uint32_t state) {
    // Installing the first filter raises the notice even for state 0, as the shown token goes from
    // 0 to an idle one.
    if (!m_filter) {
        SetAnimFilter(MemNew<CAnimFilter>(WldMemCategory(), state));
        return;
    }
    // SetState folds nonzero values to 1, so state 2 after state 1 is no change and tells nobody.
    if (m_filter->SetState(state))
        m_notifier.Notify(&IGadgetNotify::OnGadgetChanged, this);
}

void CGadget::RegisterNotify(IGadgetNotify* notify) {
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

bool CGadget::ApplyAgentData(const uint8_t* data, uint32_t bytes) {
    // Must come first: ApplyBaseData reads data[0] without a test of its own.
    if (!bytes || !data)
        return false;
    // The base codes are tried before the kind's, so ApplyKindData sees only codes the base does
    // not know. A base code of the wrong size also counts as handled and does not reach the kind.
    if (ApplyBaseData(data, bytes))
        return true;
    bool handled = false;
    return ApplyKindData(data, bytes, &handled);
}

// Needs a meter; the caller tests that. Health within 0 to the maximum is taken along with the
// barrier values, while anything else is logged and only the clamped health is stored.
void CGadget::ApplyHealth(float health, float barrier, float barrierAge, float barrierAmount) {
    CHealth* meter = m_healthMeter.Get();
    const float max = meter->GetMax();
    // A NaN fails both comparisons and so takes the logged path as well.
    if (health >= 0.0f && health <= max) {
        meter->SetCurrent(health);
        meter->SetBarrierCurrent(barrier);
        meter->SetBarrierDecay(barrierAmount, barrierAge);
        return;
    }
    // Serves the log line only and stays zero for an agent without a body.
    float position[3] = {0, 0, 0};
    if (m_agent && m_agent->GetCollider())
        m_agent->GetCollider()->GetPosition(position);
    LogPrintfA(LOG_ERROR, "Gadget at (%d, %d, %d) has out of bounds health value (curr: %f, max: %f)!",
               static_cast<int>(position[0]), static_cast<int>(position[1]), static_cast<int>(position[2]),
               static_cast<double>(health), static_cast<double>(max));
    // With a maximum of 100, 120 becomes 100 and -5 becomes 0. A NaN also ends as 0, because
    // neither comparison holds for it.
    meter->SetCurrent(health > max ? max : (health > 0.0f ? health : 0.0f));
}

bool CGadget::ApplyBaseData(const uint8_t* data, uint32_t bytes) {
    const uint8_t code = data[0];
    const uint32_t id = m_agentId;
    // Each known code returns true even when its block is dropped, so true means that the code was
    // recognised, not that the data was applied.
    switch (code) {
    case 107:
        if (GdDataSize(id, code, bytes, 1))
            m_notifier.Notify(&IGadgetNotify::OnGadgetSignal, this);
        return true;
    case 108:
        if (GdDataSize(id, code, bytes, 5))
            m_linkedAgentId = ReadU32(data + 1);
        return true;
    case 109:
        if (GdDataSize(id, code, bytes, 1)) {
            // Cleared before the notice, so listeners that ask for the linked agent already get
            // null.
            m_linkedAgentId = 0;
            m_notifier.Notify(&IGadgetNotify::OnLinkedAgentCleared, this);
        }
        return true;
    case 110:
        // The ten bytes are the code, the float value at 1, a one-byte state at 5 and the skill id
        // at 6.
        if (GdDataSize(id, code, bytes, 10))
            (void)CreateBreakBar(ReadF32(data + 1), data[5], ReadU32(data + 6), false);
        return true;
    case 111:
        if (GdDataSize(id, code, bytes, 1))
            (void)RemoveBreakBar();
        return true;
    case 112:
        if (GdDataSize(id, code, bytes, 6))
            (void)SetBreakBar(ReadF32(data + 1), data[5]);
        return true;
    // Effects go to the effect context the characters' effect events use:
    // one on the agent, or one at the place the 22 bytes after its id name.
    case 120:
        if (GdDataSize(id, code, bytes, 5))
            if (CharClient::IEffectContext* effects = CharClient::CharCliGetEffectContext())
                effects->OnAgentEffect(m_agent, ReadU32(data + 1));
        return true;
    case 121:
        if (GdDataSize(id, code, bytes, 27))
            if (CharClient::IEffectContext* effects = CharClient::CharCliGetEffectContext())
                effects->OnPlacedEffect(m_agent, ReadU32(data + 1), CharClient::CharResolvePlacement(data, bytes));
        return true;
    case 119:
        if (GdDataSize(id, code, bytes, 21)) {
            uint16_t d;
            // Copied like the other fields, since the block has no guaranteed alignment.
            std::memcpy(&d, data + 18, 2);
            m_notifier.Notify(&IGadgetNotify::OnGadgetEvent, this, ReadU32(data + 1), ReadU32(data + 5),
                              static_cast<const void*>(nullptr), AgentGet(ReadU32(data + 13)), data[17], d,
                              data[20]);
        }
        return true;
    case 123:
        // The code and the 16 bytes of the guild id make up 17.
        if (GdDataSize(id, code, bytes, 17)) {
            Guid guild;
            std::memcpy(&guild, data + 1, sizeof guild);
            SetOwnerGuild(guild);
        }
        return true;
    case 124:
        // The meter is tested after the size and before ApplyHealth, which uses it without asking.
        // A gadget created with no positive maximum has none.
        if (GdDataSize(id, code, bytes, 17) && DATA_CHECK_OK(m_healthMeter, "gadget %u: health without meter", id))
            ApplyHealth(ReadF32(data + 1), ReadF32(data + 5), ReadF32(data + 9), ReadF32(data + 13));
        return true;
    case 125:
        if (GdDataSize(id, code, bytes, 9) && DATA_CHECK_OK(m_healthMeter, "gadget %u: health without meter", id)) {
            m_healthMeter->SetMax(ReadF32(data + 1));
            m_healthMeter->SetBarrierMax(ReadF32(data + 5));
        }
        return true;
    case 126:
        if (GdDataSize(id, code, bytes, 9) && DATA_CHECK_OK(m_healthMeter, "gadget %u: health without meter", id)) {
            m_healthMeter->SetRate(ReadF32(data + 5));
            m_healthMeter->SetCurrent(ReadF32(data + 1));
        }
        return true;
    case 127:
        if (GdDataSize(id, code, bytes, 1))
            m_notifier.Notify(&IGadgetNotify::OnGadgetChanged, this);
        return true;
    case 137:
        if (GdDataSize(id, code, bytes, 9)) {
            // Both words are replaced before the notice, so listeners never see a new first word
            // beside an old second one.
            m_flags = ReadU32(data + 1);
            m_flags2 = ReadU32(data + 5);
            m_notifier.Notify(&IGadgetNotify::OnFlagsChanged, this);
            // Resource nodes raise the general change notice too, after the flag notice.
            if (AsResourceNode())
                m_notifier.Notify(&IGadgetNotify::OnGadgetChanged, this);
        }
        return true;
    // Passes the code on to the kind's ApplyKindData.
    default: return false;
    }
}

void CGadget::OnCreated() {
    if (CContext* context = GadgetClientContext())
        context->NotifyGadgetAdded(this);
    // The kind's hook runs here and not in the constructor, where a virtual call would not yet
    // reach the kind's override. The context already knows the gadget by then.
    OnAgentBound();
}

void CGadget::OnRevealed() {
    if (CContext* context = GadgetClientContext())
        context->NotifyGadgetAgentEvent3(this);
}

void CGadget::OnHidden() {
    if (CContext* context = GadgetClientContext())
        context->NotifyGadgetAgentEvent6(this);
}

void CGadget::OnDetached() {
    // Set before the context is called: should the removal delete the gadget, its destructor must
    // already know to leave the agent alone. Nothing may use the gadget after that call.
    m_detached = true;
    if (CContext* context = GadgetClientContext())
        context->RemoveGadget(this);
}

void CGadget::OnEvent(uint32_t, const AgentBehavior& behavior) { (void)ApplyAgentData(behavior.Data(), behavior.size); }

// ---- Attack target ----

CAttackTarget::CAttackTarget(CAgent* agent, CGadget* owner, const uint8_t* record)
    : m_agent(agent), m_agentId(agent->GetAgentId()), m_owner(owner) {
    // Only bit 0 is taken from the record. Bit 1 is this class's own mark for the meter
    // registration and must not come from the data.
    m_flags = record[4] & 1;
    uint32_t words[2];
    std::memcpy(words, record + 5, sizeof words);
    // The first word is the low half: words 1 and 2 give 0x200000001.
    m_token = uint64_t{words[0]} | (uint64_t{words[1]} << 32);
    m_meter = m_owner->GetHealth();
    // The owner must have a meter, as it is used here without a test.
    m_meter->RegisterNotify(this);
    m_flags |= 2;
    // A prop boss also keeps a list of its targets; ForgetOwner takes this one out again.
    if (CPropBoss* boss = m_owner->AsPropBoss())
        boss->AddAttackTarget(this);
}

CAttackTarget::~CAttackTarget() {
    // Withdraws from the meter and the boss first, as both hold this target's address.
    ForgetOwner();
    if (!m_detached)
        m_agent->ForgetNotify(this);
}

void CAttackTarget::ForgetOwner() {
    // The owner pointer doubles as the mark that there is something to undo, so a second call, or
    // one after OnHealthDestroyed, does nothing.
    if (!m_owner)
        return;
    if (m_meter)
        m_meter->UnregisterNotify(this);
    m_meter = nullptr;
    m_flags &= static_cast<uint8_t>(~2u);
    if (CPropBoss* boss = m_owner->AsPropBoss())
        boss->RemoveAttackTarget(this);
    // Cleared last, because the boss is reached through it.
    m_owner = nullptr;
}

void CAttackTarget::RegisterNotify(IHealthNotify* notify) {
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

void CAttackTarget::OnCreated() {
    if (CContext* context = GadgetClientContext())
        context->NotifyAttackTargetAdded(this);
}

void CAttackTarget::OnDetached() {
    // Marked before the removal, as that may end the target, whose destructor reads the mark.
    m_detached = true;
    if (CContext* context = GadgetClientContext())
        context->RemoveAttackTarget(this);
}

void CAttackTarget::OnEvent(uint32_t, const AgentBehavior& behavior) {
    (void)ApplyAgentData(behavior.Data(), behavior.size);
}

bool CAttackTarget::ApplyAgentData(const uint8_t* data, uint32_t bytes) {
    // The code is tested last, so an empty block is refused before its first byte is read. Code
    // 136 is the only one known here.
    if (!bytes || !data || data[0] != 136)
        return false;
    if (GdDataSize(m_agentId, 136, bytes, 2)) {
        // Any nonzero byte makes the target targetable; bit 1, the meter registration, is kept
        // either way.
        m_flags = static_cast<uint8_t>(data[1] ? (m_flags | 1) : (m_flags & ~1u));
        // The context is told of each valid report, even when the bit stays the same.
        if (CContext* context = GadgetClientContext())
            context->NotifyAttackTargetChanged(this);
    }
    return true;
}

void CAttackTarget::OnHealthEvent(CGadget* gadget, float valueA, float valueB, const void* skillDef, CAgent* agentA,
                                  CAgent* agentB, uint16_t c, uint16_t d) {
    // Targets of one gadget share its meter, so each passes on only the events whose second agent
    // is its own.
    if (agentB == m_agent)
        m_notifier.Notify(&IHealthNotify::OnHealthEvent, gadget, valueA, valueB, skillDef, agentA, agentB, c, d);
}

void CAttackTarget::OnHealthCurrent(CGadget* gadget, const float* value) {
    // Passed on without a filter: the value belongs to the whole gadget, and each of its targets
    // shows it.
    m_notifier.Notify(&IHealthNotify::OnHealthCurrent, gadget, value);
}
void CAttackTarget::OnHealthMax(CGadget* gadget, const float* value) {
    m_notifier.Notify(&IHealthNotify::OnHealthMax, gadget, value);
}
void CAttackTarget::OnHealthRate(CGadget* gadget, const float* value) {
    m_notifier.Notify(&IHealthNotify::OnHealthRate, gadget, value);
}

void CAttackTarget::OnHealthDestroyed(CGadget* gadget) {
    // The meter goes only with its gadget: the target has no owner after it.
    if (m_meter)
        m_meter->UnregisterNotify(this);
    // Unlike ForgetOwner this does not ask the owner for its boss side: the meter is deleted in
    // the plain gadget's destructor, when the kind's part no longer exists.
    m_meter = nullptr;
    m_owner = nullptr;
    m_flags &= static_cast<uint8_t>(~2u);
    // Told last, so listeners that ask the target for its owner already get null; the gadget comes
    // only as the argument.
    m_notifier.Notify(&IHealthNotify::OnHealthDestroyed, gadget);
}

}  // namespace GadgetClient
