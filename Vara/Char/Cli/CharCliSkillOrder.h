#pragma once
// What the skill bar hands its uses to: the order manager of a character
// (CharCliOrder.h), which tells an observer of every use, the profession
// object of a character, and the skill order check that decides whether a
// character may order a skill in a slot now.

#include <cstdint>

#include "Vara/Char/Cli/CharCliOrder.h"

namespace CharClient {

class CCharacter;
class CProfession;

}  // namespace CharClient
class CAgent;
class ISkillbarOwner;

namespace CharClient {

// Hears every use the order managers take (tests and tools).
class IOrderObserver {
public:
    virtual void OnUseSkill(CCharacter* owner, uint32_t targetAgentId, uint32_t slot) {
        (void)owner, (void)targetAgentId, (void)slot;
    }
    virtual void OnUseSkillAt(CCharacter* owner, float x, float y, uint32_t slot) {
        (void)owner, (void)x, (void)y, (void)slot;
    }
    virtual void OnEndSkillInput(CCharacter* owner) { (void)owner; }

protected:
    ~IOrderObserver() = default;
};
void CharCliSetOrderObserver(IOrderObserver* observer);

// Where the characters' orders find skills by id. By default (and after
// null is installed) the skill definitions of the calling thread's content:
// a skill record (content type 47) with its ability block is an ability, its
// flag word the definition's flags and the ability block's flag word the
// skill data's; the content has no ability animations, so the order plays
// no timeline. A skill the content lacks makes no order of its own kind.
using CharOrderSkillFinder = const CharSkillDesc* (*)(uint32_t skillId);
void CharCliSetOrderSkillFinder(CharOrderSkillFinder finder);
const CharSkillDesc* CharCliContentSkillDesc(uint32_t skillId);

// The order host of a character: notifications go to the character's
// listeners (agents by id, records of type 209 from the content), agents
// are found in the agent world. The agent's client-control operations are
// the engine agent's local commands of the character the client controls:
// a client command or behaviour goes to the server as the agent's client
// event (the client behaviour message), a move, a facing, a turn and a stop
// are the character agent's own commands, each carrying the order's
// behaviour id so that the server's answer meets the local order. Without
// a controlled character agent they do nothing. The timed commands of the
// local casts and recoveries stay the orders' own: the agent has no timed
// command of the client's to run them.
class CCharacterOrderHost final : public IOrderHost {
public:
    explicit CCharacterOrderHost(CCharacter* character) : m_character(character) {}
    void Notify(const OrderNote& note) override;
    bool AgentExists(uint32_t agentId) const override;
    uint32_t GetOwnAgentId() const override;
    uint32_t GetStateWord() const override;
    bool IsPlayer() const override;
    // The timed movement state is the character's agent state 61.
    bool EnterTimedState(bool subMode) override;
    void LeaveTimedState() override;
    bool HasSkillbar() const override;
    // The slot of a running cast shows as casting on the skill bar.
    void MarkSlotCasting(uint32_t slot, bool casting) override;
    const CharSkillDesc* FindSkill(uint32_t skillId) const override;

    void SendClientBehavior(uint32_t commandFlags, const OrderBehavior& behavior) override;
    void SendClientCommand(uint32_t commandFlags, const OrderBehavior& behavior) override;
    void StopClientMotion(uint32_t mode) override;
    void IssueFacing(uint32_t commandFlags, const OrderBehavior& behavior, const OrderVector& facing) override;
    void IssueMoveFacing(uint32_t commandFlags, const OrderBehavior& behavior, const OrderVector& direction,
                         const OrderVector& facing) override;
    void IssueMoveDirection(uint32_t commandFlags, const OrderBehavior& behavior, const OrderVector& direction,
                            const OrderVector& facing, float speed) override;
    void IssueFloatCommand(uint32_t commandFlags, const OrderBehavior& behavior, float value) override;
    void IssueValueFacing(uint32_t commandFlags, const OrderBehavior& behavior, float value,
                          const OrderVector& facing) override;

private:
    CCharacter* m_character;
};

// A character's order manager with the skill bar's uses of the shell it
// replaces: each use is counted and told to the observer; the controlled
// character's uses become skill requests.
class CCharacterOrders {
public:
    explicit CCharacterOrders(CCharacter* owner) : m_owner(owner), m_host(owner), m_orders(&m_host) {}

    COrderMgr& GetOrders() { return m_orders; }
    const COrderMgr& GetOrders() const { return m_orders; }
    void UseSkill(const CAgent* target, uint32_t slot);
    void UseSkillAt(float x, float y, uint32_t slot);
    void EndSkillInput();
    // The slot of the running skill order (the casting order's, else the one
    // set last); 19 when none runs.
    uint32_t GetRunningSkillSlot() const;
    void SetRunningSkillSlot(uint32_t slot) { m_runningSlot = slot; }
    uint32_t GetUseCount() const { return m_uses; }

private:
    CCharacter* m_owner;
    CCharacterOrderHost m_host;
    COrderMgr m_orders;
    uint32_t m_runningSlot = ORDER_NO_SLOT;
    uint32_t m_uses = 0;
};

// Whether the character may order the skill in the slot now: the skill flags
// that its state demands, the profession's consent for its mechanic slots
// 12-16 (refused without a profession object), and with checkBar the owner
// query's recharge, resource, endurance and health checks (slot 10 also
// needs a server-set skill).
bool CharOrder(uint32_t slot, const CCharacter& character, const void* skill, const CProfession* profession,
               const ISkillbarOwner& query, bool checkBar);

}  // namespace CharClient
