#pragma once
// What the skill bar hands its uses to: the order manager of a character
// (the orders themselves belong to the progression subsystem; this keeps the
// slot of the running skill order and tells an observer of every use), the
// profession object of a character, and the skill order check that decides
// whether a character may order a skill in a slot now.

#include <cstdint>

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

class COrderMgr {
public:
    explicit COrderMgr(CCharacter* owner) : m_owner(owner) {}

    void UseSkill(const CAgent* target, uint32_t slot);
    void UseSkillAt(float x, float y, uint32_t slot);
    void EndSkillInput();
    // The slot of the running skill order; 19 when none runs.
    uint32_t GetRunningSkillSlot() const { return m_runningSlot; }
    void SetRunningSkillSlot(uint32_t slot) { m_runningSlot = slot; }
    uint32_t GetUseCount() const { return m_uses; }

private:
    CCharacter* m_owner;
    uint32_t m_runningSlot = 19;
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
