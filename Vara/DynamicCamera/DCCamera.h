#pragma once
// A dynamic camera and its states. A camera blends in over its activation
// time and out over the time its successor gives it; inside an activated
// camera the first state whose conditions hold becomes active (a state
// with a deactivation delay holds on for that delay after its conditions
// stop holding). Behaviours of the camera and of its states write the
// camera's data every update; its state modifiers then ease the current
// values toward the base values.
//
// The camera does not own the objects it is given: the adapter builds and
// destroys them (DynamicCameraManagerAdapter).

#include <cstdint>

#include "Core/Basics/String.h"
#include "Vara/DynamicCamera/DCCameraData.h"

class DCCameraManager;

enum : uint32_t {
    CAMERA_STATE_ACTIVATION_STATE_ACTIVATED = 0,
    CAMERA_STATE_ACTIVATION_STATE_DEACTIVATED = 1,
    CAMERA_STATE_ACTIVATION_STATE_DEACTIVATING = 2,
};
enum : uint32_t {
    CAMERA_ACTIVATION_STATE_ACTIVATED = 0,
    CAMERA_ACTIVATION_STATE_DEACTIVATED = 1,
    CAMERA_ACTIVATION_STATE_DEACTIVATING = 2,
};

class DCCameraState {
public:
    DCCameraState() : m_behaviors(64), m_conditions(64) {}

    void Init(const TArray<IDCBehavior*>& behaviors, const TArray<IDCCondition*>& conditions,
              IDCFinalizer* finalizer, uint32_t activationTime, uint32_t deactivationDelay,
              uint32_t orientationMode);
    void Activate(DCCameraData* data, IDCSubject* subject);
    void Deactivate(bool forced, IDCSubject* subject, DCCameraData* data);
    void ForceDeactivate(DCCameraData* data, IDCSubject* subject);
    void Update(uint32_t elapsedMs, IDCSubject* subject, DCCameraData* data);
    bool ConditionsMet(uint32_t elapsedMs, IDCSubject* subject, DCCameraData* data);

    bool IsActivated() const { return m_activationState == CAMERA_STATE_ACTIVATION_STATE_ACTIVATED; }
    bool IsDeactivated() const { return m_activationState == CAMERA_STATE_ACTIVATION_STATE_DEACTIVATED; }
    bool IsDeactivating() const { return m_activationState == CAMERA_STATE_ACTIVATION_STATE_DEACTIVATING; }
    bool HasPendingDeactivation() const { return m_delayCountdown != 0; }
    float GetActivationPercent() const { return m_activationPercent; }
    uint32_t GetActivationRemaining() const { return m_activationRemaining; }
    uint32_t GetOrientationMode() const { return m_orientationMode; }
    IDCFinalizer* GetFinalizer() const { return m_finalizer; }
    TArray<IDCBehavior*>& Behaviors() { return m_behaviors; }
    TArray<IDCCondition*>& Conditions() { return m_conditions; }

private:
    void NotifyDeactivate(DCCameraData* data, IDCSubject* subject);

    TArray<IDCBehavior*> m_behaviors;
    TArray<IDCCondition*> m_conditions;
    IDCFinalizer* m_finalizer = nullptr;
    uint32_t m_orientationMode = 0;
    uint32_t m_deactivationDelay = 0, m_delayCountdown = 0;
    uint32_t m_activationTime = 0, m_activationRemaining = 0;
    uint32_t m_activationState = CAMERA_STATE_ACTIVATION_STATE_DEACTIVATED;
    float m_activationPercent = 0;
};

class DCCamera {
public:
    void Init(const char16_t* name, IDCFinalizer* defaultFinalizer, const TArray<IDCStateModifier*>& modifiers,
              IDCSubject* subject, uint32_t defaultOrientationMode);
    void AddBehavior(IDCBehavior* behavior) { m_behaviors.Add(behavior); }
    void AddState(const DCCameraState& state) { m_states.Add(state); }
    void Activate(uint32_t time, const DCCameraData& managerData);
    void Deactivate(uint32_t time);
    void Update(uint32_t elapsedMs, DCCameraManager* manager);
    void Publish(const DCCameraData& managerData, bool destroying);

    bool IsActivated() const { return m_activationState == CAMERA_ACTIVATION_STATE_ACTIVATED; }
    bool IsDeactivated() const { return m_activationState == CAMERA_ACTIVATION_STATE_DEACTIVATED; }
    bool IsDeactivating() const { return m_activationState == CAMERA_ACTIVATION_STATE_DEACTIVATING; }
    bool IsInitialized() const { return m_initialized; }
    IDCFinalizer* CurrentFinalizer() const;
    IDCSubject* GetSubject() const { return m_subject; }
    float GetActivationPercent() const { return m_activationPercent; }
    int GetActiveState() const { return m_activeState; }
    const TString<char16_t>& GetName() const { return m_name; }
    DCCameraData& Data() { return m_data; }
    TArray<DCCameraState>& States() { return m_states; }
    TArray<IDCBehavior*>& Behaviors() { return m_behaviors; }
    TArray<IDCStateModifier*>& Modifiers() { return m_modifiers; }
    IDCFinalizer* DefaultFinalizer() const { return m_defaultFinalizer; }

private:
    void SelectState(uint32_t elapsedMs);
    void EndActivation();

    uint32_t m_activationTime = 0, m_activationRemaining = 0;
    float m_activationPercent = 0;
    TString<char16_t> m_name;
    DCCameraData m_data;
    TArray<DCCameraState> m_states;
    TArray<IDCBehavior*> m_behaviors;
    int m_activeState = -1;
    uint32_t m_defaultOrientationMode = 0;
    uint32_t m_activationState = CAMERA_ACTIVATION_STATE_DEACTIVATED;
    IDCFinalizer* m_defaultFinalizer = nullptr;
    TArray<IDCStateModifier*> m_modifiers;
    IDCSubject* m_subject = nullptr;
    bool m_initialized = false;
};
