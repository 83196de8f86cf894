#pragma once
// The interface of every agent view and the registry that files each view
// under the agent id of its agent.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Engine/Agent/AgPath.h"

class IAgent;

namespace AgentView {

class CAvCharacter;
class CAvGadget;
class CAvAttackTarget;
class CAvItem;
class IAvModel;
class IAvSoundScript;

// Agent types as the views' agents give them; AV_AGENT_TYPES_ANY matches
// every view in a search.
enum : uint32_t {
    AV_AGENT_TYPE_CHAR = 0,
    AV_AGENT_TYPE_GADGET = 10,
    AV_AGENT_TYPE_GADGET_ATTACK_TARGET = 11,
    AV_AGENT_TYPE_ITEM = 15,
    AV_AGENT_TYPES_ANY = 19,
};

class IAvAgent {
public:
    virtual ~IAvAgent() = default;
    virtual CAvCharacter* AsCharacter() { return nullptr; }
    virtual CAvGadget* AsGadget() { return nullptr; }
    virtual CAvAttackTarget* AsAttackTarget() { return nullptr; }
    virtual CAvItem* AsItem() { return nullptr; }
    virtual IAgent* GetAgent() const = 0;
    // The id of GetAgent's agent; views whose objects name their agent by id
    // answer it themselves.
    virtual uint32_t GetAgentId() const;
    virtual const char16_t* GetName() const = 0;
    virtual void GetMotionPosition(SectionPoint* out) const { GetPosition(out); }
    virtual void GetFacing(float out[3]) const = 0;
    virtual float GetYaw() const = 0;
    virtual void GetVelocity(float out[3]) const = 0;
    virtual void GetAttachPosition(SectionPoint* out) const { GetPosition(out); }
    virtual void GetPosition(SectionPoint* out) const = 0;
    virtual void Advance(float dt, const float cameraPoint[3]) = 0;
    virtual void GetTransform(Matrix43* out, float scale) const = 0;
    // GetType of the view's agent.
    virtual uint32_t GetKind() const = 0;
    // The view's model with one reference added, or null.
    virtual IAvModel* GetModel() const = 0;
    // Appends the view's model with one reference when it has one.
    virtual void CollectModels(TArray<IAvModel*>* out) const;
    // The sound of an effect the agent set off (a cast's model, say): the
    // view makes it sound as the agent's own. A character's view gives it
    // the character's identity (kind, race, level and the rest); other
    // views leave it as it is. True when the view took it up.
    virtual bool TakeEffectSound(IAvSoundScript* sound) { return (void)sound, false; }
    // The view's sound priority flag: its agent's sounds come first. A
    // character's view reports it while its sound holds the character as
    // important (the controlled character, the selection's target, one whose
    // owner sounds, and for the hold after); other views never do. The
    // effects the agent sets off load and sound with it.
    virtual bool HasSoundPriority() { return false; }
    // The guild whose emblem the view's agent shows (all zero: the default
    // emblem); false when the view shows none. The effect models the agent
    // sets off show it too.
    virtual bool GetEmblem(Guid* out) {
        (void)out;
        return false;
    }
    // Words the game server addresses to the agent's view (operations 33
    // to 35: the gadget messages 608 to 610); views that use them keep them.
    virtual void OnServerWords(uint32_t operation, const uint32_t* words, unsigned count) {
        (void)operation, (void)words, (void)count;
    }

    uint32_t ClearViewFlags(uint32_t mask) {
        m_viewFlags &= ~mask;
        return ~mask;
    }
    uint32_t GetViewFlags() const { return m_viewFlags; }
    uint32_t SetViewFlags(uint32_t mask) {
        m_viewFlags |= mask;
        return mask;
    }

private:
    uint32_t m_viewFlags = 0;
};

class CAvManager {
public:
    CAvManager() = default;
    ~CAvManager() { DestroyAll(); }
    CAvManager(const CAvManager&) = delete;
    CAvManager& operator=(const CAvManager&) = delete;

    // Files the view by its agent id; false (a logged data check, the view
    // left unfiled) for an id at or past AGENT_ID_COUNT or one already filed.
    bool Add(IAvAgent* view);
    void Remove(IAvAgent* view);
    IAvAgent* Get(const IAgent* agent) const;
    IAvAgent* GetById(uint32_t agentId) const { return agentId < m_agents.Count() ? m_agents[agentId] : nullptr; }
    // The next view after previous (the first when null) of the type.
    IAvAgent* FindNext(uint32_t type, const IAvAgent* previous) const;
    // Every view's step with the camera position ((0, 0, 0) without one).
    void Advance(float dt);
    void DestroyAll();
    unsigned GetCount() const { return m_agents.Count(); }

private:
    TArray<IAvAgent*> m_agents;
};

}  // namespace AgentView
