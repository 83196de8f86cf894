#pragma once
// A character's side of the movement context: the mover record the context
// knows the character by, the forwarding of the link's operations to the
// context, and the three messages that report the controlled character's
// point and movement state to the game server (101, 102, 107).
//
// The movement context lives in the world module above this one; it
// installs itself (CharCliSetMovementLinkContext). Until then the link
// forwards nothing and the character cannot be controlled through it.

#include <cstdint>

namespace CharClient {

class CCharacter;

// What the context identifies a character by.
struct CMoverRecord {
    CCharacter* character = nullptr;
    uint16_t movementState = 0;
    float point[3] = {};
    bool pointPending = false;
    bool pointReported = false;
};

// The link's second interface, handed to the context; it hears nothing.
class IMoveLinkListener {
public:
    virtual void OnMoverEvent(uint32_t event) { (void)event; }

protected:
    ~IMoveLinkListener() = default;
};

// The movement client context as the links call it, by its operation
// numbers.
class IMovementLinkContext {
public:
    // Operations with a value (32, 33, 36, 37, 38).
    virtual void Forward(uint32_t operation, CMoverRecord& mover, float value) {
        (void)operation, (void)mover, (void)value;
    }
    // Operations with a content record, by its data id: 15 the movement
    // settings (type 247), 17 and 18 a movement modifier (type 246) added
    // or removed.
    virtual void ForwardRecord(uint32_t operation, CMoverRecord& mover, uint32_t contentId) {
        (void)operation, (void)mover, (void)contentId;
    }
    // 13: the mover's input vector.
    virtual void SetMoveInput(CMoverRecord& mover, const float input[3]) { (void)mover, (void)input; }
    // Operations without one (19, 21, 34, 35).
    virtual void Call(uint32_t operation, CMoverRecord& mover) { (void)operation, (void)mover; }
    virtual void SetPoint(CMoverRecord& mover, const float point[3]) { (void)mover, (void)point; }  // 20
    virtual void Advance(CMoverRecord& mover, IMoveLinkListener* listener, float elapsed) {             // 14
        (void)mover, (void)listener, (void)elapsed;
    }
    // 16: the movement settings cleared; the listener hears it.
    virtual void Listen(CMoverRecord& mover, IMoveLinkListener* listener) { (void)mover, (void)listener; }
    virtual bool CanControl(const CMoverRecord& mover) const { return (void)mover, false; }          // 39

protected:
    ~IMovementLinkContext() = default;
};
void CharCliSetMovementLinkContext(IMovementLinkContext* context);

// What the link asks of the character's agent and account.
class IMoveLinkHost {
public:
    // Account configuration flag 59: nobody controls characters.
    virtual bool AccountFlag59() const { return false; }
    virtual bool Track0TakesClientCommands() const { return true; }
    // The agent's movement sync (agent operation 58): on, or not asked.
    virtual void SetMovementSync(bool on) { (void)on; }

protected:
    ~IMoveLinkHost() = default;
};

// A character's answers to its own link: flag 59 from the account's
// configuration (the world query), and track 0 takes client commands while
// the agent world is a client's and the character's agent is the one the
// client controls. The engine's agents keep no movement sync of their own,
// so switching it changes nothing here.
class CCharacterMoveLinkHost final : public IMoveLinkHost {
public:
    explicit CCharacterMoveLinkHost(CCharacter* character) : m_character(character) {}
    bool AccountFlag59() const override;
    bool Track0TakesClientCommands() const override;

private:
    CCharacter* m_character;
};

class CCharMovementLink final : private IMoveLinkListener {
public:
    CCharMovementLink(CCharacter* character, IMoveLinkHost* host);
    CCharMovementLink(const CCharMovementLink&) = delete;
    CCharMovementLink& operator=(const CCharMovementLink&) = delete;

    CMoverRecord& GetMover() { return m_mover; }
    // 0: reports a pending point (or its end) and advances the context.
    void Update(float elapsed);
    void Forward32(float value) { Forward(32, value); }
    void Forward33(float value) { Forward(33, value); }
    // 3: the word, with 0x02 while the character is in its timed state.
    uint16_t GetMovementState() const;
    void Call34() { Call(34); }
    void Call35() { Call(35); }
    void Forward36(float value) { Forward(36, value); }
    void Forward37(float value) { Forward(37, value); }
    void Forward38(float value) { Forward(38, value); }
    // 9: false with account flag 59; else the context's answer while the
    // agent's track 0 takes client commands.
    bool CanControl() const;
    // 10-14, what the server sets (messages 290, 291, 286, 287, 288): the
    // movement settings, their end, a modifier added or removed, and the
    // end of all of them.
    void SetMovementSettings(uint32_t settingsId) { ForwardRecord(15, settingsId); }
    void Listen16();
    void AddMovementModifier(uint32_t modifierId) { ForwardRecord(17, modifierId); }
    void RemoveMovementModifier(uint32_t modifierId) { ForwardRecord(18, modifierId); }
    void Call19() { Call(19); }
    // 15: reports the point (message 101) unless it is the last one.
    void ReportPoint(const float point[3]);
    void SetMovementState(uint16_t word) { m_mover.movementState = word; }
    // 17: the input vector the server gives (message 289).
    void SetMoveInput(const float input[3]);
    // 18: the word of ten booleans; a change is stored and sent (107).
    void ReportStateFlags(const bool (&flags)[10]);

private:
    void Forward(uint32_t operation, float value);
    void Call(uint32_t operation);
    void ForwardRecord(uint32_t operation, uint32_t contentId);

    IMoveLinkHost* m_host;
    CMoverRecord m_mover;
};

}  // namespace CharClient
