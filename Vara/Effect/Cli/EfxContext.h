#pragma once
// The effect context: every visual, audio and camera effect the client plays
// in the world. It makes effects from their definitions for the agent views,
// gadgets, markers and the game server, advances them once per frame (the
// view's effect step), stops and destroys them, keeps the server's tracked
// effects by their ids, loads the model files that definitions name once per
// file, and gathers the frame's camera shake and the pad's rumble.
//
// One context per client thread, in property slot 32; everything runs on
// that thread without locks. The rest of the game answers through the
// installed IEffectWorld (neutral answers without one).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/List.h"
#include "Vara/Effect/Cli/EfxDefTable.h"
#include "Vara/Effect/Cli/EfxEffect.h"

namespace EffectClient {

constexpr unsigned PROP_SLOT_EFFECT_CLIENT = 32;
// How deep definitions that make definitions are walked.
constexpr unsigned EFFECT_CHILD_DEPTH = 8;

// Listeners of the context, told in registration order.
class IEffectContextNotify {
public:
    // An effect was made for a known source agent.
    virtual void OnEffectCreated(CEffect* effect, uint32_t sourceAgentId) { (void)effect, (void)sourceAgentId; }
    // An effect between two agents (message 577 and NotifyAgentEffect).
    virtual void OnAgentsEffect(uint32_t firstAgentId, const EffectDef* def, uint32_t secondAgentId,
                               const uint32_t values[5]) {
        (void)firstAgentId, (void)def, (void)secondAgentId, (void)values;
    }
    // The effect is stopping or being destroyed.
    virtual void OnEffectStopping(CEffect* effect) { (void)effect; }
    // The effect leaves the context's list for good (however it ends); its
    // weak references read null from now on.
    virtual void OnEffectDestroyed(CEffect* effect) { (void)effect; }

protected:
    ~IEffectContextNotify() = default;
};

// Joins every frame's update: Begin before the effects advance (after the
// camera shake was reset), End after them, in registration order. The
// effect budget, the render-target atlas and the post-process sums hang
// here.
class IEffectFrameHook {
public:
    virtual void OnFrameBegin(float seconds) { (void)seconds; }
    virtual void OnFrameEnd(float seconds) { (void)seconds; }
    // The context is cleared (disconnect, map change).
    virtual void OnClear() {}

protected:
    ~IEffectFrameHook() = default;
};

// What the context asks of the rest of the game.
class IEffectWorld {
public:
    // The active camera's position; false without one.
    virtual bool GetCameraPosition(Coord3f* out) {
        (void)out;
        return false;
    }
    // The frame's camera-shake sum, handed to the active camera.
    virtual void ApplyCameraShake(float sum) { (void)sum; }
    // Both pad motors at the intensity.
    virtual void SetPadRumble(float intensity) { (void)intensity; }
    // Development flags 9 and 10 both set (rumble is a development feature).
    virtual bool RumbleAllowed() { return false; }
    // The interface hides effects (its flag 32).
    virtual bool UiHidesEffects() { return false; }
    // The graphics option that lowers far effects.
    virtual bool EffectLodEnabled() { return false; }
    // Model files: preload and release by name.
    virtual void PreloadModelFile(const char16_t* fileName) { (void)fileName; }
    virtual void ReleaseModelFile(const char16_t* fileName) { (void)fileName; }

    // ---- Agents ----
    virtual bool AgentExists(uint32_t agentId) { return agentId != 0; }
    // A non-zero kind keeps the agents' effect from the listeners.
    virtual uint32_t GetAgentKind(uint32_t agentId) { return (void)agentId, 0u; }
    virtual uint32_t GetControlledAgentId() { return 0; }
    // The agent's character's model scale (1 without a character).
    virtual float GetAgentScale(uint32_t agentId) { return (void)agentId, 1.0f; }
    // Whether the character of the agent shows effects (agents without a character do).
    virtual bool AgentShowsEffects(uint32_t agentId) { return (void)agentId, true; }
    // The controlled character's attitude toward the agent (7 and 8 pick the
    // second list of selecting compounds).
    virtual uint32_t GetAttitudeToward(uint32_t agentId) { return (void)agentId, 0u; }
    // For the alternate rule: the agent of the character's top owner (0: no
    // character), whether it is a player, the character mode's flag (-1: no
    // mode object) and the kept attitude (0 friendly, 1 hostile, 2
    // indifferent, 3 neutral).
    virtual uint32_t GetOwnerAgent(uint32_t agentId) { return (void)agentId, 0u; }
    virtual bool IsPlayer(uint32_t agentId) { return (void)agentId, false; }
    virtual int32_t GetCharacterModeFlag() { return -1; }
    virtual uint32_t GetKeptAttitude(uint32_t agentId) { return (void)agentId, 0u; }

protected:
    ~IEffectWorld() = default;
};
void EffectSetWorld(IEffectWorld* world);
IEffectWorld* EffectWorld();

class CContext {
public:
    CContext();
    virtual ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // The frame's advance (seconds of this frame).
    void Update(float seconds);
    // The effect of the definition, or null (a normal answer).
    CEffect* CreateEffect(const EffectDef* def, int32_t durationMs, uint32_t createFlags, uint32_t selectAgent,
                          uint32_t sourceAgent, int32_t listSelector, float scale, uint32_t trackedId);
    // The same with the list chosen by the controlled character's attitude.
    CEffect* CreateEffectForAgent(const EffectDef* def, int32_t durationMs, uint32_t createFlags,
                                  uint32_t selectAgent, uint32_t sourceAgent, float scale, uint32_t trackedId);
    void StopEffect(CEffect* effect, bool kill);
    void StopEffectWithParam(CEffect* effect, uint32_t param);
    void Clear();
    void Start();
    // The graphics settings' effect level of detail: the model effects'
    // budget works only while it is on (its extras take it when installed).
    void SetEffectLod(bool on);
    bool GetEffectLod() const { return m_effectLod; }
    void SetMaterialBlendScale(float value);
    float GetMaterialBlendScale() const { return m_materialBlendScale; }
    void StartRumble(float intensity, float decaySeconds);
    float GetRumble() const { return m_rumble; }
    void AddContextNotify(IEffectContextNotify* notify);
    void RemoveContextNotify(IEffectContextNotify* notify);
    void AddFrameHook(IEffectFrameHook* hook);
    void RemoveFrameHook(IEffectFrameHook* hook);
    void StopTrackedEffect(uint32_t id);
    void NotifyAgentEffect(uint32_t firstAgentId, uint32_t secondAgentId, uint32_t defId, const uint32_t values[5]);
    // Tells the listeners of an effect made for the agent (again, once it stands where it belongs).
    void AnnounceCreated(CEffect* effect, uint32_t sourceAgentId);

    // ---- Model files ----
    // Counts a use of the definition's model file (children walked); the
    // file is preloaded on its first use.
    void PreloadEffectDef(const EffectDef* def);
    void ReleaseEffectDef(const EffectDef* def);
    bool WalkChildren(const EffectDef* def, void (CContext::*visit)(const EffectDef*));
    // Uses of a file name (0: not loaded).
    uint32_t GetModelFileUses(const char16_t* fileName) const;

    // ---- Tracked effects (ids as the server numbers them) ----
    CEffect* GetTrackedEffect(uint32_t id) const;
    void SetTrackedEffect(uint32_t id, CEffect* effect);
    void ClearTrackedEffect(uint32_t id);
    unsigned GetTrackedCount() const { return m_tracked.Count(); }

    // ---- The frame's sums ----
    void AddCameraShake(float amount) { m_cameraShake += amount; }
    float GetCameraShake() const { return m_cameraShake; }
    bool IsInUpdate() const { return m_updateFlags & 1; }
    const Coord3f& GetCameraPosition() const { return m_camera; }
    // Whether the world had an active camera at the frame's start.
    bool HasCamera() const { return m_hasCamera; }

    // ---- Effects ----
    CEffect* FindEffect(uint32_t serial) const;
    unsigned GetEffectCount() const { return m_effectCount; }
    // Effects made of each definition type since the context began.
    uint32_t GetMadeCount(uint32_t type) const { return type < EFFECT_DEF_TYPES ? m_made[type] : 0; }
    CEffect* FirstEffect() const { return m_effects.Head(); }
    CEffect* NextEffect(const CEffect* effect) const { return m_effects.Next(effect); }
    CEffectDefTable& Defs() { return m_defs; }

    // The alternate rule: whether the agent's effects use the alternate definition.
    bool UsesAlternate(const EffectDef* def, uint32_t selectAgent) const;

private:
    friend class CEffect;
    void Link(CEffect* effect);
    void Unlink(CEffect* effect);
    void NotifyStopping(CEffect* effect);

    struct Preload {
        const EffectDef* def;
        const char16_t* fileName;  // null once released
        uint32_t refCount;
    };

    CEffectDefTable m_defs;
    TDictionary<uint32_t, Preload> m_preloads;  // by the file name's hash
    TList<CEffect> m_effects;
    unsigned m_effectCount = 0;
    TDictionary<uint32_t, CEffect*> m_bySerial;
    uint32_t m_nextSerial = 0;
    float m_materialBlendScale = 1.0f;
    TArray<IEffectContextNotify*> m_notify;
    TArray<IEffectFrameHook*> m_hooks;
    float m_rumbleDecay = 1.0f;
    float m_rumble = 0.0f;
    float m_rumbleVelocity = 0.0f;
    float m_cameraShake = 0.0f;
    Coord3f m_camera{0.0f, 0.0f, 0.0f};
    TDictionary<uint32_t, CEffect*> m_tracked;
    uint32_t m_updateFlags = 0;
    unsigned m_walkDepth = 0;
    bool m_hasCamera = false;
    bool m_effectLod = true;
    uint32_t m_made[EFFECT_DEF_TYPES] = {};
};

// The calling thread's context (null before the slot is registered).
CContext* EffectClientContextGet();
// Registers the slot (start-up).
void EffectClientStartup();

}  // namespace EffectClient
