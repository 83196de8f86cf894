#pragma once
// The client object of one gadget agent (agent type 10): what the server
// says about the gadget in its creation data and later agent data, its
// health meter when it fights, its animation filter, and the kind's own
// state for the gadget types that have one (GdCliKinds.h). Agent data that
// does not have the size its code needs is dropped with a data-check line.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Text/TextFormat.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliCombatant.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Gadget/GdCliHealth.h"

namespace CombatClient {
class CBreakBar;
class CBuffManager;
}  // namespace CombatClient

namespace GadgetClient {

constexpr uint32_t AGENT_TYPE_GADGET = 10;
constexpr uint32_t AGENT_TYPE_GADGET_ATTACK_TARGET = 11;

enum : uint32_t {
    GADGET_TYPE_CAPTURE_POINT = 2,
    GADGET_TYPE_CONTAINER = 3,
    GADGET_TYPE_VALUE_PAIR = 4,
    GADGET_TYPE_SWITCH_A = 5,
    GADGET_TYPE_SWITCH_B = 7,
    GADGET_TYPE_METER = 8,
    GADGET_TYPE_MISSION_GIVER = 9,
    GADGET_TYPE_SWITCH_C = 10,
    GADGET_TYPE_PLAYER_SPECIFIC = 11,
    GADGET_TYPE_PROP_BOSS = 12,
    GADGET_TYPE_REDIRECTOR = 13,
    GADGET_TYPE_TOKEN_GATED_A = 14,
    GADGET_TYPE_RESOURCE_NODE = 15,
    GADGET_TYPE_TURRET = 19,
    GADGET_TYPE_TOKEN_GATED_B = 20,
};

// The base creation record every kind starts with.
constexpr uint32_t GADGET_BASE_BYTES = 69;
constexpr unsigned GADGET_SHORT_TEXT_CHARS = 8;
constexpr unsigned GADGET_TEXT_CHARS = 128;

constexpr uint64_t TOKEN_IDLE_A = 0x18CF;
constexpr uint64_t TOKEN_IDLE_B = 0x1CF;
constexpr uint64_t TOKEN_PORTAL_IDLE = 0x79DEE;
constexpr uint64_t TOKEN_PORTAL_ACTIVE = 0x2CDF07C8BA;
constexpr uint64_t TOKEN_PORTAL_ACTIVE_TRAVEL = 0x1DC9205EC;

enum : uint32_t {
    GADGET_FLAG_AGENT_ANIMATES = 0x1,
    GADGET_FLAG_NEEDS_MISSION_FLAG = 0x40,
    GADGET_FLAG_NO_INTERACT = 0x8000,
    GADGET_FLAG_GATED = 0x10000,
    GADGET_FLAG_INTERACTIVE = 0x100000,
};

// The creation record of a gadget type (0: the plain record).
uint32_t GadgetCreationBytes(uint32_t gadgetType);

enum : uint32_t {
    GADGET_FLAG_NAME_FROM_GUILD = 0x200000,
    GADGET_FLAG_NAME_FROM_WVW_TEAMS = 0x400000,
};

// The names display names are built from, kept by the WvW and guild
// contexts; without a host (or for names it does not know) a gadget shows
// its own short text.
class IGadgetNameHost {
public:
    // The coded name of a WvW team (1 to 3).
    virtual bool GetWvwTeamName(uint32_t team, TextCoded* out) { return (void)team, (void)out, false; }
    // The guild's two coded texts.
    virtual bool GetGuildTexts(const Guid& guild, TextCoded* first, TextCoded* second) {
        return (void)guild, (void)first, (void)second, false;
    }

protected:
    ~IGadgetNameHost() = default;
};
void GadgetSetNameHost(IGadgetNameHost* host);

class CGadget;
class CCapturePoint;
class CContainer;
class CMissionGiver;
class CPropBoss;
class CResourceNode;
class CTurret;

class IGadgetNotify {
public:
    virtual void OnGadgetChanged(CGadget* gadget) { (void)gadget; }
    virtual void OnGadgetSignal(CGadget* gadget) { (void)gadget; }
    virtual void OnAttitudeChanged(CGadget* gadget) { (void)gadget; }
    virtual void OnLinkedAgentCleared(CGadget* gadget) { (void)gadget; }
    // Capture points: 4 to 10 of the gadget's events.
    virtual void OnCaptureEvent(CGadget* gadget, unsigned event, const uint8_t* value) {
        (void)gadget, (void)event, (void)value;
    }
    virtual void OnGadgetEvent(CGadget* gadget, uint32_t a, uint32_t b, const void* skillDef, CAgent* agent,
                               uint8_t c, uint16_t d, uint8_t e) {
        (void)gadget, (void)a, (void)b, (void)skillDef, (void)agent, (void)c, (void)d, (void)e;
    }
    // The gadget goes away: a listener unregisters itself here.
    virtual void OnGadgetDestroyed(CGadget* gadget) { (void)gadget; }
    virtual void OnFlagsChanged(CGadget* gadget) { (void)gadget; }
    virtual void OnOwnerGuildChanged(const Guid* guild) { (void)guild; }
    virtual void OnPhaseChanged(CGadget* gadget) { (void)gadget; }
    virtual void OnTurretTextChanged(const char16_t* text) { (void)text; }
    // Raised by other code through NotifyEvent16 and the turret's
    // NotifyTurret18; the values are theirs.
    virtual void OnGadgetNotify16(CGadget* gadget, uint32_t a, uint32_t b) { (void)gadget, (void)a, (void)b; }
    virtual void OnTurretNotify18(uint32_t value) { (void)value; }

protected:
    ~IGadgetNotify() = default;
};

// An animation filter maps the agent's token to the one shown. The state
// filter shows idle art A in state 0 and B in state 1, and allows
// interaction in state 1 only.
class CAnimFilter {
public:
    explicit CAnimFilter(uint32_t state) : m_state(state ? 1 : 0) {}
    uint64_t MapToken(uint64_t token) const { return (void)token, m_state ? TOKEN_IDLE_B : TOKEN_IDLE_A; }
    bool AllowsInteraction() const { return m_state != 0; }
    uint32_t GetState() const { return m_state; }
    // True when the state changed (the gadget then tells its readers).
    bool SetState(uint32_t state) {
        state = state ? 1 : 0;
        if (state == m_state)
            return false;
        m_state = state;
        return true;
    }

private:
    uint32_t m_state;
};

class CGadget : public IAgentNotify {
public:
    // The record must have the kind's size (checked by the factory).
    CGadget(CAgent* agent, uint32_t gadgetType, const uint8_t* record);
    virtual ~CGadget();
    CGadget(const CGadget&) = delete;
    CGadget& operator=(const CGadget&) = delete;

    virtual bool CanInteract() const;
    CAgent* GetAgent() const { return m_agent; }
    uint32_t GetAgentId() const { return m_agentId; }
    // The shown animation token: the agent's (0 here: the agent layer does
    // not carry one) through the filter.
    virtual uint64_t GetAnimationToken() const;
    CAgent* GetLinkedAgent() const;
    uint32_t GetLinkedAgentId() const { return m_linkedAgentId; }
    uint8_t GetAttitude() const { return m_attitude; }
    // Told to the gadget's listeners, then to its combatant's.
    void SetAttitude(uint8_t attitude);
    // Null when empty.
    const char16_t* GetNameOverride() const { return m_nameOverride[0] ? m_nameOverride : nullptr; }
    virtual uint32_t GetNameTextId() const { return m_nameTextId; }
    // The coded text of the name text id; null for id 0 or one past the
    // text tables (logged).
    TextCoded GetNameText() const;
    // The short text, as the template of the three WvW team names (flag
    // 0x400000) or of the owner guild's two texts (flag 0x200000) when all
    // of them are known; a template that is no valid coded text stays as it
    // is (logged).
    TextCoded GetDisplayName() const;
    const char16_t* GetShortText() const { return m_shortText; }
    const Guid& GetOwnerGuild() const { return m_ownerGuild; }
    void SetOwnerGuild(const Guid& guild);
    CHealth* GetHealth() const { return m_healthMeter.Get(); }
    bool IsCombatant() const { return m_healthMeter.Get() != nullptr; }
    // The gadget in its role as a combatant (the combat context finds it by
    // agent id); null unless it fights.
    CombatClient::ICombatant* GetCombatant() { return IsCombatant() ? &m_combatant : nullptr; }
    // The break bar, between its first report (agent data 110, message 611)
    // and its removal (111); null otherwise.
    CombatClient::CBreakBar* GetBreakBar() const { return m_breakBar; }
    // The combatant's buffs (null without the combat context).
    CombatClient::CBuffManager* GetBuffManager() const { return m_buffs; }
    // The server's break-bar reports: a second bar, or changes and a
    // removal without one, are dropped with a data-check line (false).
    // Message 611 announces the new bar to the combatant's listeners; agent
    // data 110 does not.
    bool CreateBreakBar(float value, uint32_t state, uint32_t skillId, bool announce);
    bool SetBreakBar(float value, uint32_t state);
    bool RemoveBreakBar();
    bool IsAlive() const { return IsCombatant() && m_healthMeter->GetCurrent() > 0.0f; }
    float GetCreationFloat() const { return m_creationFloat; }
    uint32_t GetCreationWord() const { return m_creationWord; }
    uint8_t GetLevel() const { return m_level; }
    const char16_t* GetDescription() const { return m_description[0] ? m_description : nullptr; }
    const char16_t* GetThirdText() const { return m_thirdText[0] ? m_thirdText : nullptr; }
    uint32_t GetType() const { return m_gadgetType; }
    bool IsPropBoss() const { return m_gadgetType == GADGET_TYPE_PROP_BOSS; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetFlags2() const { return m_flags2; }
    uint8_t GetInteractionGate() const { return m_gate; }
    void SetInteractionGate(bool on) { m_gate = static_cast<uint8_t>(on ? (m_gate | 1) : (m_gate & ~1u)); }
    void SetFlagBits(uint32_t bits, bool on) { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    uint32_t GetWvwTeam() const { return m_wvwTeam; }
    void SetWvwTeam(uint32_t team) { m_wvwTeam = team; }
    const Guid& GetSkillChallengeMask() const { return m_skillChallengeMask; }
    // The skill challenge the gadget stands for (message 616; not zero):
    // while it is set the gadget follows the controlled player's skill
    // manager and shows the challenge's marker, client type 23 once the
    // player completed it, else 21.
    void SetSkillChallengeMask(const Guid& mask);
    // Message 635's texts and values.
    void SetDetails(uint8_t attitude, const char16_t* name, const float offsetA[3], const float offsetB[3],
                    uint8_t level, const char16_t* description, const char16_t* thirdText);
    void GetOffsetA(float out[3]) const;
    void GetOffsetB(float out[3]) const;
    // The agent's position plus offset A or B (the offset alone without a
    // body).
    void GetPositionA(float out[3]) const;
    void GetPositionB(float out[3]) const;
    // The agent's position; false (zero) without a body.
    bool GetAgentPosition(float out[3]) const;

    // The single-bit tests of the interface code, by operation 33 to 47
    // (false for any other): flag bits, the interaction gate, IsCombatant
    // (37) and IsInteractive (47); kinds refine 38, 43 and 47.
    virtual bool TestFlag(uint32_t operation) const;

    // The kind interfaces, null in the plain gadget.
    virtual CCapturePoint* AsCapturePoint() { return nullptr; }
    virtual CContainer* AsContainer() { return nullptr; }
    virtual CMissionGiver* AsMissionGiver() { return nullptr; }
    virtual CPropBoss* AsPropBoss() { return nullptr; }
    virtual CResourceNode* AsResourceNode() { return nullptr; }
    virtual CTurret* AsTurret() { return nullptr; }

    // The interactive bit (flags 0x100000); kinds refine it.
    virtual bool IsInteractive() const { return (m_flags & GADGET_FLAG_INTERACTIVE) != 0; }

    // The animation filter (owned); null removes it.
    CAnimFilter* GetAnimFilter() const { return m_filter.Get(); }
    void SetAnimFilter(CAnimFilter* filter);
    // The state filter's state, installing the filter when there is none.
    void SetFilterState(uint32_t state);

    void NotifyEvent16(uint32_t a, uint32_t b) { m_notifier.Notify(&IGadgetNotify::OnGadgetNotify16, this, a, b); }
    void RegisterNotify(IGadgetNotify* notify);
    void UnregisterNotify(IGadgetNotify* notify) { m_notifier.Remove(notify); }
    template <class M, class... A>
    void Notify(M method, A&&... args) {
        m_notifier.Notify(method, args...);
    }

    // One block of agent data: its code, then the fields. Kinds take their
    // codes first; false when neither knew the code.
    bool ApplyAgentData(const uint8_t* data, uint32_t bytes);

    // The advance list's mark, kept by the context.
    bool IsAdvanceLinked() const { return m_advanceLinked; }
    void SetAdvanceLinked(bool on) { m_advanceLinked = on; }

    // The agent layer's side.
    void OnCreated() override;
    void OnRevealed() override;
    void OnHidden() override;
    void OnDetached() override;
    void OnEvent(uint32_t flags, const AgentBehavior& behavior) override;

protected:
    // The kind's own agent data codes; true when the code was the kind's.
    virtual bool ApplyKindData(const uint8_t* data, uint32_t bytes, bool* handled) {
        (void)data, (void)bytes, (void)handled;
        return false;
    }
    virtual void OnAgentBound() {}
    // The kind's record past the base; its size was checked.
    static uint32_t ReadU32(const uint8_t* p);
    static float ReadF32(const uint8_t* p);

private:
    class CChallengeTracker;
    // What the combat context and the buffs ask of a fighting gadget: no
    // stats, its level, its break bar, its buff manager as handle.
    class CCombatant final : public CombatClient::ICombatant {
    public:
        explicit CCombatant(CGadget* gadget) : m_gadget(gadget) {}
        uint32_t GetStat2() const override { return 0; }
        uint32_t GetCappedStat2() const override { return 0; }
        CAgent* GetAgent() const override { return m_gadget->m_agent; }
        uint32_t GetStat1() const override { return 0; }
        uint32_t GetStat8() const override { return 0; }
        const CombatClient::BreakBar* GetBreakBar() const override;
        CombatClient::CombatHandle* GetCombatHandle() const override;
        CharClient::CCharacter* GetCharacter() const override { return nullptr; }
        uint32_t GetLevel() const override { return m_gadget->m_level; }
        uint32_t GetStat7() const override { return 0; }
        uint32_t GetStat9() const override { return 0; }
        uint32_t GetStat5() const override { return 0; }
        float GetLevelScale() const override { return 0.0f; }
        uint32_t GetStat6() const override { return 0; }
        bool AddCombatantNotify(CombatClient::ICombatantNotify* notify) override;
        bool RemoveCombatantNotify(CombatClient::ICombatantNotify* notify) override;
        void ForwardEvent(uint32_t event, uint32_t value) override;
        void ForwardBuffEvent(uint32_t event, const CombatClient::BuffData& buff) override;

    private:
        CGadget* m_gadget;
    };
    template <class M, class... A>
    void NotifyCombatant(M method, A&&... args) {
        m_combatantNotify.Notify(method, args...);
    }
    bool ApplyBaseData(const uint8_t* data, uint32_t bytes);
    void ApplyHealth(float health, float barrier, float barrierAge, float barrierAmount);
    CAgent* m_agent;
    uint32_t m_agentId;
    TMemOwner<CAnimFilter> m_filter;
    uint32_t m_linkedAgentId = 0;
    uint8_t m_attitude = 3;
    char16_t m_nameOverride[GADGET_TEXT_CHARS] = {};
    uint8_t m_gate = 0;
    float m_offsetA[3] = {};
    float m_offsetB[3] = {};
    uint32_t m_flags = 0;
    uint32_t m_flags2 = 0;
    uint32_t m_gadgetType;
    Guid m_ownerGuild{};
    TMemOwner<CHealth> m_healthMeter;
    uint32_t m_creationWord = 0;
    float m_creationFloat = 0.0f;
    uint32_t m_nameTextId = 0;
    uint8_t m_level = 1;
    char16_t m_shortText[GADGET_SHORT_TEXT_CHARS] = {};
    char16_t m_description[GADGET_TEXT_CHARS] = {};
    char16_t m_thirdText[GADGET_TEXT_CHARS] = {};
    TWorldListeners<IGadgetNotify> m_notifier;
    Guid m_skillChallengeMask{};
    uint32_t m_wvwTeam = 0;
    bool m_advanceLinked = false;
    bool m_detached = false;
    CCombatant m_combatant{this};
    TTagList<CombatClient::ICombatantNotify> m_combatantNotify;
    CombatClient::CBreakBar* m_breakBar = nullptr;
    CombatClient::BreakBar m_breakBarView;
    CombatClient::CBuffManager* m_buffs = nullptr;
    CChallengeTracker* m_challenge = nullptr;
};

// The targetable part of a combat gadget (agent type 11). Its 13-byte
// creation record names the owner gadget, the targetable bit and a token.
constexpr uint32_t ATTACK_TARGET_BYTES = 13;

class CAttackTarget final : public IAgentNotify, public IHealthNotify {
public:
    // The owner must be a combat gadget (the factory checks it).
    CAttackTarget(CAgent* agent, CGadget* owner, const uint8_t* record);
    ~CAttackTarget();
    CAttackTarget(const CAttackTarget&) = delete;
    CAttackTarget& operator=(const CAttackTarget&) = delete;

    CAgent* GetAgent() const { return m_agent; }
    uint32_t GetAgentId() const { return m_agentId; }
    uint64_t GetToken() const { return m_token; }
    CGadget* GetOwner() const { return m_owner; }
    bool IsTargetable() const { return (m_flags & 1) != 0; }
    void RegisterNotify(IHealthNotify* notify);
    void UnregisterNotify(IHealthNotify* notify) { m_notifier.Remove(notify); }
    // The owner's meter went away before the target did.
    void ForgetOwner();

    void OnCreated() override;
    void OnDetached() override;
    void OnEvent(uint32_t flags, const AgentBehavior& behavior) override;

    // The owner's meter: health events reach the listeners only when aimed
    // at this target's agent.
    void OnHealthEvent(CGadget* gadget, float valueA, float valueB, const void* skillDef, CAgent* agentA,
                       CAgent* agentB, uint16_t c, uint16_t d) override;
    void OnHealthCurrent(CGadget* gadget, const float* value) override;
    void OnHealthMax(CGadget* gadget, const float* value) override;
    void OnHealthRate(CGadget* gadget, const float* value) override;
    void OnHealthDestroyed(CGadget* gadget) override;

    bool ApplyAgentData(const uint8_t* data, uint32_t bytes);

private:
    CAgent* m_agent;
    uint32_t m_agentId;
    uint64_t m_token;
    uint8_t m_flags = 0;  // bit 0 targetable, bit 1 registered with the owner's meter
    TWorldListeners<IHealthNotify> m_notifier;
    CGadget* m_owner;
    CHealth* m_meter = nullptr;
    bool m_detached = false;
};

}  // namespace GadgetClient
