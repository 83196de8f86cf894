#pragma once
// The missile client: the client's copy of every missile (projectile) the
// game server announces through its module 33 (MslCliMsg.h): its owner, the
// skill that fired it, where it was made, its flight once launched (a
// CMissileMotion) and the effects that play on it. One context per client
// context thread, in property slot 51 (MissileClientContext); nothing here
// takes locks.
//
// A missile is made (779) unlaunched and unseen, launched (782) once or
// more, and destroyed (780, or when the connection goes). Only launched
// missiles are told to the context's listeners, once when first launched
// (before the flight is set up, so that the missile's view may place the
// launch point) and once when removed. Each missile is the record the
// missile views (Vara/AgentView/AvMissile.h) follow; their notifications
// are the per-missile ones.
//
// Missile ids and records come from the server: an id that is not there or
// is there twice, a missing skill or effect record, a speed that is not
// above 0 or a motion kind outside 0..4 is dropped with a data-check line.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/AgentView/AvMissile.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Missile/MslCliMotion.h"
#include "Vara/World/Mission/MsCliContext.h"

constexpr unsigned PROP_SLOT_MISSILE_CLIENT = 51;

namespace MissileClient {

class CMissile;

// The context's listeners.
class IContextNotify {
public:
    virtual void OnMissileLaunched(CMissile* missile) { (void)missile; }
    virtual void OnMissileRemoved(CMissile* missile) { (void)missile; }

protected:
    ~IContextNotify() = default;
};

// Launch types the server names (the view's launch point kinds); a missile
// not yet launched has the last.
constexpr uint32_t MISSILE_LAUNCH_TYPE_UNSET = 3;
// Creation flag: the missile starts where it was made.
constexpr uint32_t MISSILE_CREATE_FLAG_AT_CREATION = 0x1;
// The target word of an effect start: a missile id in the low bits.
constexpr uint32_t MISSILE_TARGET_IS_MISSILE = 0x80000000u;
// The distance a straight missile launched from its view's launch point
// aims at along its line to the target.
constexpr float MISSILE_EXTRAPOLATE_DISTANCE = 1000.0f;
// The most effect entries a skill record lists (one for each slot).
constexpr uint32_t MISSILE_SKILL_EFFECTS_MAX = 20;

struct MissileCreate {
    uint32_t missileId = 0;
    uint32_t ownerAgentId = 0;
    const void* skillDef = nullptr;  // content type 47, never null
    const void* itemDef = nullptr;   // content type 49, or null
    uint32_t skillId = 0;
    SectionPoint position{};
    uint32_t motionByte = 0;
    uint32_t flags = 0;
};

struct MissileLaunch {
    uint32_t kind = MISSILE_MOTION_NONE;
    uint32_t targetAgentId = 0;  // 0, or an agent that is not there: fly at the point
    SectionPoint targetPoint{};
    float speed = 0.0f;
    uint32_t flags = 0;
    uint64_t launchPointName = 0;
    uint32_t launchType = 0;
    uint32_t startOffsetMs = 0;
    float radius = 0.0f;
};

class CMissile final : public AgentView::IAvMissileSource, private IMissileMotionOwner {
public:
    explicit CMissile(const MissileCreate& create);
    ~CMissile();
    CMissile(const CMissile&) = delete;
    CMissile& operator=(const CMissile&) = delete;

    uint64_t GetLaunchPointName() const { return m_launchPointName; }
    uint32_t GetId() const { return m_id; }
    // The unit vector of the velocity; (0, 0, 0) when it is too short.
    Coord3f GetMissileDirection() const;
    Coord3f GetMissileVelocity() const;
    // The flight's current step, from the point of the last step to the
    // next (zero before the launch): the stretch an impact is looked for on.
    Coord3f GetMissileStep() const;
    SectionPoint GetMissilePositionAt(float seconds) const;
    SectionPoint GetMissilePosition() const { return GetMissilePositionAt(0.0f); }
    const void* GetSkillDef() const { return m_skillDef; }
    IAgent* GetOwnerAgent() const;
    const void* GetItemDef() const { return m_itemDef; }
    uint32_t GetCreationFlags() const { return m_creationFlags; }
    // Whether the missile starts where it was made: no launch point then.
    bool UsesCreationPoint() const;
    // Only before the first launch.
    void SetLaunchPoint(const SectionPoint& point);
    bool HasLaunchPoint() const { return m_hasLaunchPoint; }
    bool IsLaunched() const { return m_motion.GetMotion() != MISSILE_MOTION_NONE; }
    // Whether the listeners heard of its first launch (and so will hear of
    // its removal), even where that launch was refused.
    bool IsAnnounced() const { return m_announced; }
    const CMissileMotion& GetMotion() const { return m_motion; }
    float GetElapsed() const { return m_elapsed; }
    void AddElapsed(float seconds) { m_elapsed += seconds; }
    unsigned GetNotifyCount() const { return m_notify.Count(); }

    // The message handlers' operations; false: refused (nothing changed
    // but the launch point name and type).
    bool Launch(const MissileLaunch& launch, bool extrapolate, TWorldListeners<IContextNotify>& listeners);
    void NotifyEffectStart(AgentView::AvEffectDef def, uint32_t number, uint32_t targetMissileId,
                           uint32_t targetAgentId, uint64_t targetPoint);
    void NotifyEffectEnd(uint32_t number);
    void NotifyImpact();
    void NotifyDestroyed();

    // The views' record.
    uint32_t GetMissileId() override { return m_id; }
    const AgentView::AvSkillDef* GetSkill() override { return &m_viewSkill; }
    uint32_t GetSourceAgentId() override { return m_ownerAgentId; }
    bool HasExplicitStart() override { return UsesCreationPoint(); }
    uint64_t GetLaunchToken() override { return m_launchPointName; }
    uint32_t GetLaunchType() override { return m_launchType; }
    void GetPosition(SectionPoint* out) override { *out = GetMissilePosition(); }
    void GetPositionAhead(float dt, SectionPoint* out) override { *out = GetMissilePositionAt(dt); }
    Coord3f GetVelocity() override { return GetMissileVelocity(); }
    Coord3f GetDirection() override { return GetMissileDirection(); }
    Coord3f GetStep() override { return GetMissileStep(); }
    void SetStartPosition(const SectionPoint& start) override { SetLaunchPoint(start); }
    void RegisterNotify(AgentView::IAvMissileNotify* notify) override;
    void UnregisterNotify(AgentView::IAvMissileNotify* notify) override;

private:
    void ReadSkillEffects(const void* skillRecord);
    void OnMotionStep() override { m_elapsed = 0.0f; }
    void OnMotionArrival() override {}
    bool LaunchMotion(CMissileMotion& motion, const MissileLaunch& launch, uint32_t offsetMs, float radius);
    bool LaunchExtrapolated(const MissileLaunch& launch);

    TArray<AgentView::IAvMissileNotify*> m_notify;
    uint32_t m_creationFlags;
    uint64_t m_launchPointName = 0;
    uint32_t m_launchType = MISSILE_LAUNCH_TYPE_UNSET;
    uint32_t m_id;
    uint32_t m_ownerAgentId;
    bool m_hasLaunchPoint = false;
    SectionPoint m_launchPoint{};
    const void* m_skillDef;
    const void* m_itemDef;
    AgentView::AvSkillDef m_viewSkill;
    TArray<AgentView::AvSkillEffectEntry> m_viewEntries;  // the skill record's effect entries
    CMissileMotion m_motion;
    float m_elapsed = 0.0f;
    bool m_announced = false;
};

class CContext final : private MissionClient::IMissionClientNotify {
public:
    enum : uint32_t { FLAG_EXTRAPOLATE = 0x1 };

    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Every launched missile's time since its motion's last step, seconds.
    void Advance(float seconds);
    // The game connection came up, or went (every missile goes with it).
    void OnConnect();
    void OnDisconnect();
    void AddNotify(IContextNotify* notify);
    void RemoveNotify(IContextNotify* notify);

    // The message handlers' operations, in message order (777-782); each
    // judges the ids and records it is given.
    void EffectStart(uint32_t missileId, uint32_t effectId, uint32_t number, uint32_t target, uint64_t targetPoint);
    void EffectEnd(uint32_t missileId, uint32_t number);
    void Create(const MissileCreate& create);
    void Destroy(uint32_t missileId);
    void Impact(uint32_t missileId);
    void Launch(uint32_t missileId, const MissileLaunch& launch);

    CMissile* MissileFind(uint32_t missileId) const;
    unsigned GetMissileCount() const { return m_missiles.Count(); }
    // The missile at the index, in id order.
    CMissile* GetMissileAt(unsigned index) const;
    uint32_t GetFlags() const { return m_flags; }

private:
    void OnClientValuesChanged() override;
    void DestroyMissile(CMissile* missile);

    uint32_t m_flags = 0;
    mutable TSortedArray<CMissile*> m_missiles;
    TWorldListeners<IContextNotify> m_notify;
    bool m_connected = false;
};

// Where the context writes one line for each message as it arrives (the
// play road prints them); null, the default, writes nothing.
using MissileReceivedSink = void (*)(const char* line);
void MissileSetReceivedSink(MissileReceivedSink sink);

CContext* MissileClientContext();

}  // namespace MissileClient

// Registers the slot's creator and destroyer; once, during start-up.
void MslCliContextStartup();
