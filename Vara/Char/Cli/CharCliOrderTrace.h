/*
 * Stands in for the game behind an order manager: a driver sets the public fields, runs the orders
 * and reads the lines that reach the sink. Actions write a line and leave the answer fields as
 * they are, so a state that should follow from an action must be set by the driver. Questions read
 * the fields at the moment of the call, and a change takes effect with the next one.
 */
#pragma once
// An order host that writes what the orders do as text lines (each
// notification, each client command or agent operation with its bytes) and
// answers the orders' questions from plain fields: for tests, tools and
// fuzz targets that drive an order manager without a character or an agent.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Char/Cli/CharCliOrder.h"

namespace CharClient {

// Takes one line (without a line end); null: the lines are dropped.
using OrderTraceSink = void (*)(void* user, const char* line);

// EnterTimedState, LeaveTimedState, CameraForward and PredictPoint are not overridden here, so
// they behave as IOrderHost defines them and write no line of this class. A derived class can
// override them and use Line.
class COrderTraceHost : public IOrderHost {
public:
    // The user pointer is handed back with each line and must stay valid as long as lines are
    // written.
    COrderTraceHost(OrderTraceSink sink, void* user) : m_sink(sink), m_user(user) {}
    virtual ~COrderTraceHost() = default;

    // ---- Answers ----
    uint32_t ownAgentId = 0;
    bool takesCommands = true;
    // With track 0 set to false, RequestCommand4 sends its command without entering the timed
    // state.
    bool trackFree[ORDER_TRACKS] = {true, true};
    uint32_t stateValue = 0;
    // Holds the bits the orders test, such as ORDER_STATE_BLOCKING. The requests do not change it
    // through this host, so the driver sets and clears them.
    uint32_t stateWord = 0;
    uint64_t effects = 0;  // bit n: effect n (n < 64)
    // False refuses evades and keeps a new server skill order from reading its equipment value.
    bool canAct = true;
    bool mayAct = true;
    bool player = true;
    // 0 is one of the movement states in which an evade is allowed.
    uint32_t movementState = 0;
    // The highest value with a cost of 0 means that endurance refuses no evade until one of the
    // two is changed.
    uint32_t endurance = 0xFFFFFFFFu;
    uint32_t evadeCost = 0;
    // CSkillOrder divides its times by this: 2.0 halves them, and 0 counts as 1.
    float animationSpeed = 1.0f;
    // False keeps an aborted cast from starting a recovery.
    bool showsCast = true;
    // A skill order aims the camera only if this is set, and keeps the aim only if cameraAccepts
    // is set as well.
    bool cameraFollows = false;
    bool cameraAccepts = false;
    bool movementCanControl = false;
    float query107 = 0.0f;
    // A vector of length one, from which an evade that does not follow the camera takes its
    // direction.
    OrderVector facing{0.0f, 1.0f, 0.0f};
    bool skillbar = true;
    // False makes the skill requests send their command without a local order.
    bool canPredict = true;
    bool skillMayStart = true;
    bool skillStoppable = false;
    bool selection = false;
    bool groundTargeting = false;
    OrderPoint groundTarget;
    bool canPickUp = true;
    uint32_t configuredSkills[4] = {};  // entries 529, 530, 555, 556
    // One entry more than ORDER_NO_SLOT, so that this value is itself a valid index.
    const CharSkillDesc* slots[ORDER_NO_SLOT + 1] = {};
    // The descriptions are only pointed to and must outlive both the host and the orders that use
    // them.
    TArray<const CharSkillDesc*> skills;
    TArray<uint32_t> agents;  // the ids that name agents

    // ---- Lines ----
    void Notify(const OrderNote& note) override;
    void SendClientBehavior(uint32_t commandFlags, const OrderBehavior& behavior) override;
    void SendClientCommand(uint32_t commandFlags, const OrderBehavior& behavior) override;
    void IssueTimedCommand(uint32_t commandFlags, const OrderBehavior& behavior, uint32_t ms) override;
    void ResetClientMotion(uint32_t track, uint32_t mode) override;
    void StopClientMotion(uint32_t mode) override;
    void IssueFacing(uint32_t commandFlags, const OrderBehavior& behavior, const OrderVector& facing) override;
    void IssueMoveFacing(uint32_t commandFlags, const OrderBehavior& behavior, const OrderVector& direction,
                         const OrderVector& facing) override;
    void IssueMoveDirection(uint32_t commandFlags, const OrderBehavior& behavior, const OrderVector& direction,
                            const OrderVector& facing, float speed) override;
    void IssueFloatCommand(uint32_t commandFlags, const OrderBehavior& behavior, float value) override;
    void IssueValueFacing(uint32_t commandFlags, const OrderBehavior& behavior, float value,
                          const OrderVector& facing) override;
    void MarkSlotCasting(uint32_t slot, bool casting) override;
    bool CameraAimAt(const OrderPoint& point, float seconds) override;
    void CameraEnterMode(uint32_t mode, uint32_t argument) override;
    void CameraLeaveMode() override;
    void ReportRefusedEvade() override;
    void LeaveInstant49State() override;
    void MovementInteract(uint32_t agentId) override;

    // ---- Questions ----
    bool AgentExists(uint32_t agentId) const override;
    uint32_t GetOwnAgentId() const override { return ownAgentId; }
    uint32_t GetStateValue() const override { return stateValue; }
    uint32_t GetStateWord() const override { return stateWord; }
    // The range test comes first because shifting a 64-bit value by 64 or more is undefined.
    // Setting bit 57 alone makes effect 57 true and refuses evades.
    bool HasEffect(uint32_t effect) const override { return effect < 64 && ((effects >> effect) & 1); }
    bool CanAct() const override { return canAct; }
    bool IsPlayer() const override { return player; }
    float GetAnimationSpeed() const override { return animationSpeed; }
    uint32_t GetEndurance() const override { return endurance; }
    uint32_t GetEvadeCost() const override { return evadeCost; }
    bool TakesClientCommands() const override { return takesCommands; }
    // A track outside the array counts as busy.
    bool TrackFreeForClient(uint32_t track) const override { return track < ORDER_TRACKS && trackFree[track]; }
    uint32_t GetMovementState() const override { return movementState; }
    bool MayAct() const override { return mayAct; }
    bool ShowsCast() const override { return showsCast; }
    OrderVector GetFacing() const override { return facing; }
    float GetQuery107() const override { return query107; }
    bool MovementCanControl() const override { return movementCanControl; }
    const CharSkillDesc* FindSkill(uint32_t skillId) const override;
    const CharSkillDesc* GetSkillInSlot(uint32_t slot) const override {
        // The bound is inclusive to match the extra entry of the array; higher slots are answered
        // as empty.
        return slot <= ORDER_NO_SLOT ? slots[slot] : nullptr;
    }
    bool HasSkillbar() const override { return skillbar; }
    bool CanPredictSkill(const CharSkillDesc&) const override { return canPredict; }
    bool IsSkillStoppable(const CharSkillDesc&) const override { return skillStoppable; }
    bool SkillMayStart(const CharSkillDesc&, uint32_t) const override { return skillMayStart; }
    uint32_t GetConfiguredSkill(uint32_t entry) const override;
    bool HasSelection() const override { return selection; }
    bool IsGroundTargeting() const override { return groundTargeting; }
    // One point serves every skill, so the driver changes the field between uses to tell them
    // apart.
    OrderPoint GroundTarget(const CharSkillDesc&) const override { return groundTarget; }
    bool CanPickUp(uint32_t) const override { return canPickUp; }
    bool CameraFollowsCharacter() const override { return cameraFollows; }

protected:
    // Formats and hands a line to the sink.
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Behavior(const char* what, uint32_t commandFlags, const OrderBehavior& behavior, const char* tail);

private:
    // May be null, which Line tests before it formats.
    OrderTraceSink m_sink;
    void* m_user;
};

// The bytes of a behaviour as hex pairs separated by spaces.
void OrderFormatBytes(const OrderBehavior& behavior, char* out, unsigned capacity);

}  // namespace CharClient
