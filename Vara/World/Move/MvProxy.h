#pragma once
// The advanced movement proxy: the client's own simulation of the
// content-driven movement of agents that the server gives movement settings
// and movement modifiers. For each such agent (the owner) it keeps a record
// of the 41 movement parameters, sets them up from a settings record, lets
// the modifiers change them through the evaluator's curves, and advances
// the owner's velocity and facing in fixed steps of 16 ms, so that the
// result does not depend on the frame rate. The movement context owns one
// and forwards its operations; the controlled character's order component
// drives it.
//
// Parameter types by role: 0/1 speed and animation speed, 2 maximum speed,
// 3/6/9/11 the forward, backward and two lateral components of the velocity
// (4/7/10/12 the same of the animation velocity), 5/8/13 their maxima,
// 14 animation acceleration, 15/17/19/20 the last step's accelerations,
// 16/18/21 acceleration rates, 22-24 turning brakes, 25-27 turn speed,
// 28-30 maximum turn speed, turn acceleration and deceleration, 31/32 the
// angle to the desired direction, 33/34 values handed to the agent, 35
// friction, 36-40 the held directional inputs.
//
// Client context thread only; no locks.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/World/Move/MvEvaluator.h"

namespace Movement {

// The movement settings record (content type 247): the fields sit at the
// record's byte offsets (floats, except the integers at 168-176 and the
// speed factor at 180, a word copied as it stands).
struct MovementSettingsDef {
    static constexpr unsigned BYTES = 196;
    uint32_t id = 0;
    uint8_t record[BYTES] = {};
    float F(unsigned offset) const;
    int32_t I(unsigned offset) const;
    uint32_t U(unsigned offset) const;
    void SetF(unsigned offset, float value);
    void SetI(unsigned offset, int32_t value);
};

// One curve of a movement modifier record (40 bytes in the record).
struct ModifierCurveDef {
    uint32_t curveType;
    uint32_t input;
    uint32_t output;
    float low, high;
    float scale, offset, base, shape;
    float weight;
};
struct ModifierConstantDef {
    uint32_t parameter;
    float factor;
};

// The movement modifier record (content type 246).
struct MovementModifierDef {
    uint32_t id = 0;
    uint32_t key = 0;  // the instance key within an owner
    const ModifierCurveDef* blend = nullptr;
    uint32_t blendCount = 0;
    const ModifierCurveDef* multiply = nullptr;
    uint32_t multiplyCount = 0;
    const ModifierConstantDef* constants = nullptr;
    uint32_t constantCount = 0;
};

// Where the proxy finds its content records.
class IMovementContent {
public:
    virtual const MovementSettingsDef* FindMovementSettings(uint32_t id) = 0;
    virtual const MovementModifierDef* FindMovementModifier(uint32_t id) = 0;

protected:
    ~IMovementContent() = default;
};

// The simulated agent as the proxy reads and tells it.
class IProxyAgent {
public:
    virtual void GetFacing(float out[3]) const = 0;
    // The agent's 16-bit movement input word: bits 1-4 forward, backward,
    // and the two lateral sides; bits 5 and 6 turning.
    virtual uint32_t GetMovementInput() const = 0;
    virtual void GetDesiredDirection(float out[3]) const = 0;
    virtual float GetTurnFactor() const = 0;
    // Parameter 34 at the start of every step.
    virtual void OnStepValue(float value) = 0;
    // After a frame: the normalised animation velocity, the facing, the
    // animation speed and parameter 33.
    virtual void OnFrame(const float animationDirection[3], const float facing[3], float animationSpeed,
                         uint32_t value33) = 0;
    virtual void OnMovementSettingsCleared() {}

protected:
    ~IProxyAgent() = default;
};

constexpr uint32_t MOVEMENT_MOD_PRIORITY_MULT_START = MOVEMENT_PRIORITY_MULT_START;
constexpr uint32_t PROXY_STEP_MS = 16;

class CAdvancedMovementProxy {
public:
    explicit CAdvancedMovementProxy(IMovementContent* content);
    ~CAdvancedMovementProxy();
    CAdvancedMovementProxy(const CAdvancedMovementProxy&) = delete;
    CAdvancedMovementProxy& operator=(const CAdvancedMovementProxy&) = delete;
    // Where later settings and modifiers are found (the records the owners
    // hold stay the ones they were set up from).
    void SetContent(IMovementContent* content) { m_content = content; }

    // A missing record is logged and refused (false).
    bool SetMovementSettings(uint32_t owner, uint32_t settingsId);
    void ClearMovementSettings(uint32_t owner, IProxyAgent* agent);
    bool AddMovementModifier(uint32_t owner, uint32_t modifierId);
    void RemoveMovementModifier(uint32_t owner, uint32_t modifierId);
    void RemoveOwner(uint32_t owner);
    // Every owner's settings and modifiers, before their content goes.
    void RemoveAllOwners();
    void SetDesiredFacing(uint32_t owner, const float facing[2]);
    void ClearDesiredFacing(uint32_t owner);
    void SetMoveInput(uint32_t owner, const float input[3]);
    void AdvanceProxy(uint32_t owner, IProxyAgent* agent, uint32_t elapsedMs);

    const MovementSettingsDef* GetMovementSettings(uint32_t owner) const;
    void GetMovementModifiers(uint32_t owner, TArray<const MovementModifierDef*>* out) const;
    const float* GetFacingVector(uint32_t owner) const;
    const float* GetDirectionVector(uint32_t owner) const;
    const float* GetVelocity(uint32_t owner) const;
    float GetTurnSpeed(uint32_t owner) const;
    float GetParameter(uint32_t owner, uint32_t type) const;
    float GetParameterMax(uint32_t owner, uint32_t type) const;
    float GetParameterMin(uint32_t owner, uint32_t type) const;
    bool HasMovementSettings(uint32_t owner) const;
    bool HasRecord(uint32_t owner) const { return m_owners.Get(owner) != nullptr; }
    // Milliseconds the owner's next frame starts with.
    uint32_t GetPendingMs(uint32_t owner) const;

private:
    struct Instance {
        const MovementModifierDef* def = nullptr;
        CListenerHandle handle;
        uint32_t topBlend = 0, topMultiply = 0, topConstant = 0;  // highest priorities used, 0 when none
        uint8_t counts[MOVEMENT_PARAMETER_TYPES] = {};
    };
    struct Record {
        uint32_t id = 0;
        uint32_t owner = 0;
        const MovementSettingsDef* settings = nullptr;
        TDictionary<uint32_t, Instance> moveMods{4};
        CParameter params[MOVEMENT_PARAMETER_TYPES];
        uint32_t affected[MOVEMENT_PARAMETER_TYPES] = {};
        float velocity[3] = {};
        float animVelocity[3] = {};
        float facing[3] = {1, 0, 0};
        float direction[3] = {1, 0, 0};
        float turnSpeed = 0;
        uint32_t speedFactor = 0;
        float desired[3] = {};
        bool hasDesired = false;
        uint32_t pendingMs = 0;
    };
    static constexpr unsigned PAGE_RECORDS = 32;
    struct Page {
        uint32_t usedMask = 0;
        Record records[PAGE_RECORDS];
    };

    Record* Find(uint32_t owner) const;
    Record* FindOrCreate(uint32_t owner);
    void FreeIfEmpty(Record* record);
    static void Reset(Record* record);
    void Free(Record* record);
    void RemoveInstance(Record* record, uint32_t key);
    void Step(Record* record, IProxyAgent* agent);
    void PropagateMaxima(Record* record);

    IMovementContent* m_content;
    CEventDispatcher m_dispatcher;
    CEvaluator m_evaluator;
    TArray<Page*> m_pages{4};
    TDictionary<uint32_t, Record*> m_owners{8};
};

}  // namespace Movement
